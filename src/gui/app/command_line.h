#pragma once
// Arguments answered on the terminal before anything else starts: "--help" / "-h" print how to start
// the program, and an option the program does not know ends it with a message.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>

namespace korval {

inline constexpr int EXIT_BAD_ARGUMENTS = 2;

// How to start the program: the start codes, the windowless search and the command shell.
QString command_line_help();

// The exit code when the program should end at once (help printed on `out`, or an unknown option
// named on `err`); absent when the start goes on. `arguments` exclude the executable; the windowless
// search answers its own options. An argument that names an existing path is never an option.
std::optional<int> answer_terminal_arguments(const QStringList& arguments, std::ostream& out, std::ostream& err,
                                             const std::function<bool(const QString&)>& exists);

}  // namespace korval
