#pragma once
// A reader of Windows shell links (".lnk" shortcuts): the header, the target's ID list (skipped), the
// link information and the string data. The bytes come from outside: every read is bounds-checked
// and a malformed link fails with ShellLinkError, never reads past the end.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace korval {

class ShellLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ShellLink {
    std::optional<QString> name;
    std::optional<QString> relative_path;
    std::optional<QString> working_dir;
    std::optional<QString> arguments;
    std::optional<QString> icon_location;
    // From the link information: the local base path with the common path suffix appended.
    std::optional<QString> local_path;
};

ShellLink read_shell_link(const QByteArray& bytes);

// The path a shortcut points to: its working directory joined with its relative path (an absolute
// relative path stands alone; without a working directory it is taken from `link_folder`, where the
// shortcut lies), otherwise the local path of its link information. Windows separators become "/".
// Fails with ShellLinkError when the link names no target.
QString shell_link_target(const ShellLink& link, const QString& link_folder = {});

}  // namespace korval
