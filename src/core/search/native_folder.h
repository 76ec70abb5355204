#pragma once
// A folder's entries as the file system holds them. On Linux a name is any bytes but "/" and NUL, not
// necessarily text, and a link may lead to a folder already read or to a device that never ends; the
// walk needs the bytes, what each entry leads to, and the identity of each real folder.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

enum class EntryKind {
    File,     // a regular file
    Folder,
    Special,  // a device, a FIFO or a socket: never read
    Broken,   // a link that leads nowhere, or an entry that cannot be looked at
};

struct NativeEntry {
    QByteArray name;
    EntryKind kind = EntryKind::Broken;
    bool link = false;      // a symbolic link; `kind` tells what it leads to
    QByteArray folder_id;   // folders: the identity of the real folder (the same through every link)
    QString problem;        // Special: what it is; Broken: why it cannot be read
};

// The file system's form of a path (bytes on Linux).
QByteArray native_path(const QString& path);

// The entries of `folder` but "." and "..", sorted by name. False with `error` set when the folder
// cannot be read (then `entries` holds what was read before the failure).
bool read_native_folder(const QByteArray& folder, std::vector<NativeEntry>& entries, QString& error);

// The identity of the real folder at `folder` (links followed); nullopt with `error` when it is not one.
std::optional<QByteArray> native_folder_id(const QByteArray& folder, QString& error);

// Why the file at `path` (links followed) is not one to read: a folder, a device, a FIFO or a socket.
// Nullopt for a regular file, and for a path that does not exist (its reader says so).
std::optional<QString> not_regular_file(const QString& path);

}  // namespace korval
