// The canvas's questions: without a window nobody answers them.

#include "app_shell/prompter.h"

#include "app_shell/path_parameters.h"

namespace korval {

std::optional<PathParameters> Prompter::ask_path_parameters(const QStringList&) { return std::nullopt; }

}  // namespace korval
