#pragma once
// The program's own folder inside the configured temporary folder. The configured folder may be
// shared with other programs or other runs of this one, so the program never empties it: it works in
// a subfolder it created and marked, removes that subfolder when it ends, and removes the marked
// subfolders of earlier runs that ended without cleaning up. Nothing else in the configured folder
// is ever touched.

#include <QString>

#include <cstdint>
#include <memory>

namespace korval {

// Name of the marker file that makes a subfolder the program's own.
inline constexpr const char* TEMP_SESSION_MARKER = ".korval-temp-session";

class TempSession {
public:
    TempSession(const TempSession&) = delete;
    TempSession& operator=(const TempSession&) = delete;
    ~TempSession();

    // Creates a marked subfolder of `configured` (which must exist) and removes the marked subfolders
    // of runs that are no longer alive. Fails with std::runtime_error when the subfolder cannot be made.
    static std::unique_ptr<TempSession> open(const QString& configured);

    const QString& folder() const { return m_folder; }

    // Removes the subfolder with everything in it (links are removed, never followed). Safe to call twice.
    void close();

private:
    TempSession(QString folder, std::intptr_t lock_handle);
    QString m_folder;
    std::intptr_t m_lock_handle = -1;
};

// True when `folder` is a subfolder this program made (it holds the marker). Only such a folder is
// ever removed as a whole.
bool is_temp_session_folder(const QString& folder);

// Removes the marked subfolders of `configured` whose run has ended; returns how many were removed.
int remove_stale_temp_sessions(const QString& configured);

}  // namespace korval
