/*
 * Lists a folder's entries through the platform's own calls, keeping each raw name, what the entry
 * leads to, and for folders an identity that comes out the same through every link. On POSIX the
 * folder is opened once as a descriptor, and each entry is looked at relative to it with fstatat:
 * first without following a link, then, for a link, following it, so that classify sees the
 * target. A folder's identity is "device:inode" on POSIX and its lower-cased canonical path on
 * Windows, and native_folder_id produces the same form for a path. Both platforms sort the result
 * by name before returning.
 */
#include "search/native_folder.h"

#include <QFile>

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#include <QDir>
#include <QFileInfo>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korval {

namespace {

// QByteArray compares byte by byte, so the order depends on neither the locale nor the order the
// system lists entries in.
void sort_by_name(std::vector<NativeEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const NativeEntry& a, const NativeEntry& b) { return a.name < b.name; });
}

}  // namespace

QByteArray native_path(const QString& path) { return QFile::encodeName(path); }

#ifndef _WIN32

namespace {

// errno values are turned into the system's own message text.
QString error_text(int code) { return QString::fromStdString(std::system_category().message(code)); }

// Device and inode together pick out one file on a system, so two links to the same folder give
// the same text, e.g. device 2049 and inode 131 give "2049:131".
QByteArray folder_identity(const struct stat& status) {
    return QByteArray::number(static_cast<qulonglong>(status.st_dev)) + ':' +
           QByteArray::number(static_cast<qulonglong>(status.st_ino));
}

// What a non-regular, non-folder entry is.
QString special_kind(mode_t mode) {
    // Character and block devices share one description.
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device, not a regular file");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket, not a regular file");
    return QStringLiteral("not a regular file");
}

// Only folders get an identity and only special entries get a problem text; classify always sets
// the kind, so Broken remains only where it is never called.
void classify(const struct stat& status, NativeEntry& entry) {
    if (S_ISREG(status.st_mode)) {
        entry.kind = EntryKind::File;
    } else if (S_ISDIR(status.st_mode)) {
        entry.kind = EntryKind::Folder;
        entry.folder_id = folder_identity(status);
    } else {
        entry.kind = EntryKind::Special;
        entry.problem = special_kind(status.st_mode);
    }
}

}  // namespace

bool read_native_folder(const QByteArray& folder, std::vector<NativeEntry>& entries, QString& error) {
    // O_DIRECTORY makes the open fail for anything but a folder, O_CLOEXEC keeps the descriptor
    // out of child processes, and the descriptor is then the base for every fstatat below.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = error_text(errno);
        return false;
    }
    // On success the DIR stream owns the descriptor and closedir closes it; on failure it is still
    // ours and is closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        error = error_text(errno);
        ::close(fd);
        return false;
    }
    // Turns false only when readdir itself reports an error; the entries read up to then are kept.
    bool complete = true;
    while (true) {
        // readdir returns null both at the end and on an error, and only a nonzero errno tells
        // them apart, so errno must be cleared before each call.
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) {
            if (errno != 0) {
                error = error_text(errno);
                complete = false;
            }
            break;
        }
        // The name is copied as bytes without decoding, so names that are not valid text survive.
        const QByteArray name(item->d_name);
        if (name == "." || name == "..") continue;
        NativeEntry entry;
        entry.name = name;
        // Only status calls: nothing is opened, so a FIFO cannot block the walk.
        struct stat own {};
        // AT_SYMLINK_NOFOLLOW gives the status of the entry itself; when even this fails the entry
        // keeps the Broken kind, with the error as its problem.
        if (::fstatat(fd, item->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.problem = error_text(errno);
        } else if (S_ISLNK(own.st_mode)) {
            entry.link = true;
            struct stat target {};
            // This call follows the whole chain of links; a missing target or a loop leaves the
            // entry Broken with the reason, and link stays true.
            if (::fstatat(fd, item->d_name, &target, 0) == 0)
                classify(target, entry);
            else
                entry.problem = QStringLiteral("a link that leads nowhere: ") + error_text(errno);
        } else {
            classify(own, entry);
        }
        // Entries are appended, so whatever `entries` held before the call stays and is sorted
        // along with them.
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // The list is sorted even after a read error, so the partial result is ordered too.
    sort_by_name(entries);
    return complete;
}

std::optional<QByteArray> native_folder_id(const QByteArray& folder, QString& error) {
    struct stat status {};
    // stat follows links, so a link to a folder gives its target's identity, as classify does for
    // linked folders.
    if (::stat(folder.constData(), &status) != 0) {
        error = error_text(errno);
        return std::nullopt;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = QStringLiteral("not a folder");
        return std::nullopt;
    }
    return folder_identity(status);
}

std::optional<QString> not_regular_file(const QString& path) {
    struct stat status {};
    // A path that cannot be looked at gives nullopt, just as a regular file does.
    if (::stat(native_path(path).constData(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
    if (S_ISDIR(status.st_mode)) return QStringLiteral("a folder, not a file");
    return special_kind(status.st_mode);
}

#else

// Windows names are UTF-16 and Qt keeps them whole; devices and FIFOs do not live in folders there.
// A folder is known by its canonical path (a junction and its target give the same one).
namespace {

// canonicalFilePath resolves links and junctions; lower-casing makes two spellings that differ
// only in case give one identity.
QByteArray canonical_identity(const QFileInfo& info) { return info.canonicalFilePath().toLower().toUtf8(); }

}  // namespace

bool read_native_folder(const QByteArray& folder, std::vector<NativeEntry>& entries, QString& error) {
    const QDir dir(QFile::decodeName(folder));
    // Here a folder that cannot be read gives one general message, with no system error text.
    if (!dir.exists() || !dir.isReadable()) {
        error = QStringLiteral("the folder cannot be read");
        return false;
    }
    // Hidden and system entries are included so nothing is skipped for its attributes.
    const auto infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : infos) {
        NativeEntry entry;
        entry.name = QFile::encodeName(info.fileName());
        entry.link = info.isSymLink() || info.isJunction();
        // isDir and isFile follow links, so a link to a folder is classed as a Folder.
        if (info.isDir()) {
            entry.kind = EntryKind::Folder;
            entry.folder_id = canonical_identity(info);
        } else if (info.isFile()) {
            entry.kind = EntryKind::File;
        } else if (entry.link && !info.exists()) {
            entry.problem = QStringLiteral("a link that leads nowhere");
        } else {
            entry.kind = EntryKind::Special;
            entry.problem = QStringLiteral("not a regular file");
        }
        entries.push_back(std::move(entry));
    }
    sort_by_name(entries);
    // Once the listing is done this branch always reports success.
    return true;
}

std::optional<QByteArray> native_folder_id(const QByteArray& folder, QString& error) {
    const QFileInfo info(QFile::decodeName(folder));
    if (!info.isDir()) {
        error = QStringLiteral("not a folder");
        return std::nullopt;
    }
    return canonical_identity(info);
}

std::optional<QString> not_regular_file(const QString& path) {
    const QFileInfo info(path);
    // A missing path gives nullopt, as on POSIX.
    if (!info.exists() || info.isFile()) return std::nullopt;
    return info.isDir() ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file");
}

#endif

}  // namespace korval
