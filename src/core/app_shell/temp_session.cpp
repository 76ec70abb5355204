/*
 * Gives each run a private subfolder of the configured temporary folder and removes both its own
 * subfolder and those left by ended runs. A folder counts as the program's only when it is a real
 * directory that holds a real marker file. While a run lives it keeps that marker open under an
 * exclusive lock, so a sweep tells live folders from stale ones by trying the same lock. open
 * sweeps first, then creates and locks a new folder; close, also run by the destructor, unlocks it
 * and deletes it.
 */
#include "app_shell/temp_session.h"

#include "app_shell/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace korval {

namespace {

// The marker stays open and locked while the run lives; a marker nobody holds belongs to a run that ended.
#ifdef _WIN32
std::intptr_t lock_marker(const QString& path, bool create) {
    // Share mode 0 makes every other open of the marker fail while this handle exists; that is the
    // lock on Windows.
    const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                                      GENERIC_READ | GENERIC_WRITE, 0 /* no sharing: the lock */, nullptr,
                                      create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // -1 is the failure value on both platforms, which is what callers test.
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}
void unlock_marker(std::intptr_t handle) {
    if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
}
#else
std::intptr_t lock_marker(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a marker that is a link, and O_CLOEXEC keeps child processes from
    // inheriting the descriptor and with it the lock.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    // LOCK_NB makes a held lock fail at once instead of waiting, so a sweep never blocks on a live
    // run.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
void unlock_marker(std::intptr_t fd) {
    if (fd >= 0) ::close(static_cast<int>(fd));
}
#endif

bool remove_marked_folder(const QString& folder) {
    // The marker check gates every whole-folder deletion, so an unmarked folder is never removed.
    if (!is_temp_session_folder(folder)) return false;
    // removeRecursively deletes links themselves and never descends into what they point at.
    return QDir(folder).removeRecursively();
}

}  // namespace

bool is_temp_session_folder(const QString& folder) {
    const QFileInfo info(folder);
    // A link to a directory is rejected, so only real directories of the configured folder are
    // considered.
    if (!info.isDir() || info.isSymLink()) return false;
    const QFileInfo marker(QDir(folder).filePath(TEMP_SESSION_MARKER));
    return marker.isFile() && !marker.isSymLink();
}

int remove_stale_temp_sessions(const QString& configured) {
    int removed = 0;
    const QDir dir(configured);
    // Only entries named like the folders open creates are looked at, hidden ones included.
    const auto entries = dir.entryInfoList({QStringLiteral("korval-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !is_temp_session_folder(entry.absoluteFilePath())) continue;
        const std::intptr_t lock = lock_marker(QDir(entry.absoluteFilePath()).filePath(TEMP_SESSION_MARKER), false);
        if (lock == -1) continue;  // a live run holds it (or it cannot be opened): leave it alone
        // The lock was only a probe; it is released before the folder, marker included, is
        // deleted.
        unlock_marker(lock);
        if (remove_marked_folder(entry.absoluteFilePath())) {
            ++removed;
            log().info("Removed the temporary folder of an earlier run: " + entry.absoluteFilePath().toStdString());
        }
    }
    return removed;
}

TempSession::TempSession(QString folder, std::intptr_t lock_handle) : m_folder(std::move(folder)), m_lock_handle(lock_handle) {}

TempSession::~TempSession() { close(); }

std::unique_ptr<TempSession> TempSession::open(const QString& configured) {
    remove_stale_temp_sessions(configured);
    // QTemporaryDir replaces XXXXXX with a unique suffix, so the name matches the sweep's korval-*
    // pattern.
    QTemporaryDir made(QDir(configured).filePath(QStringLiteral("korval-XXXXXX")));
    if (!made.isValid())
        throw std::runtime_error("cannot create a temporary folder in " + configured.toStdString() + ": " +
                                 made.errorString().toStdString());
    // The folder must outlive this local object; its removal is left to close.
    made.setAutoRemove(false);
    const QString folder = QDir::cleanPath(made.path());
    const std::intptr_t lock = lock_marker(QDir(folder).filePath(TEMP_SESSION_MARKER), true);
    // Without a held marker the folder would look stale to other runs, so it is removed and open
    // fails.
    if (lock == -1) {
        QDir(folder).removeRecursively();
        throw std::runtime_error("cannot mark the temporary folder " + folder.toStdString());
    }
    return std::unique_ptr<TempSession>(new TempSession(folder, lock));
}

void TempSession::close() {
    // An empty folder marks a closed session, so a second call does nothing.
    if (m_folder.isEmpty()) return;
    // The marker is removed last by removeRecursively; unlock first so that Windows lets it go.
    unlock_marker(m_lock_handle);
    m_lock_handle = -1;
    remove_marked_folder(m_folder);
    m_folder.clear();
}

}  // namespace korval
