#pragma once
// The prompter of the modes without windows (text export, the batch mode, the shell): nobody could
// answer a box there, so messages go to standard error and the log, and questions take their safe
// answer ("Нет", cancel) at once.

#include "app_shell/prompter.h"

#include <ostream>

namespace korval {

class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::ostream& out);

    void show_message(MessageKind kind, const QString& title, const QString& text,
                      const QString& informative = {}) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<QString> ask_multiline_text(const QString& title, const QString& label) override;
    bool show_fatal_error(const QString& traceback) override;

private:
    std::ostream& m_out;
};

}  // namespace korval
