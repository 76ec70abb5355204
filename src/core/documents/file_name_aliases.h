#pragma once
// File names that are not text. On Linux a name is bytes; Qt turns them into text with the system's
// encoding and cannot turn an invalid sequence back, so such a file cannot be opened by a text path.
// It is read through a symbolic link with a valid name, made in a folder of its own inside the
// program's temporary folder, and is reported under its real name with each undecodable byte shown
// as "\xNN".

#include <QByteArray>
#include <QString>

#include <optional>

namespace korval {

// The text of a native name or path: valid UTF-8 decoded, every other byte as "\xNN".
QString shown_name(const QByteArray& bytes);

// Whether Qt names `bytes` exactly: its text path encodes back to the same bytes.
bool qt_can_name(const QByteArray& bytes);

// A path Qt can open that leads to the file at `native` (an absolute native path), remembered as an
// alias of `shown`. Nullopt with `error` set when no such link can be made.
std::optional<QString> readable_alias(const QByteArray& native, const QString& shown, QString& error);

// The real path (in its shown form) of an alias; any other path is returned unchanged.
QString shown_path(const QString& path);

// A command-line argument: its text, or, when it is an existing path whose bytes are not text, an
// alias leading to it (a file manager passes names as the file system holds them).
QString path_argument(const QByteArray& argument);

}  // namespace korval
