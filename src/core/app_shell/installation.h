#pragma once
// The installation's own secrets: the key under which the settings file keeps passwords, and the
// settings password a new settings file starts with. They live in a small file of their own (never
// in the settings file, never in the log), created on the first start.

#include <QString>

#include <stdexcept>
#include <string>

namespace korval {

struct InstallationSecrets {
    std::string settings_key;               // Fernet key, 44 characters of URL-safe Base64
    std::string initial_settings_password;  // plain text; "" unless the installation set another
};

// The installation file cannot be used. Its text is meant for the user.
class InstallationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file at `path`; when there is none, creates it (owner-only permissions) with a fresh key
// and the empty initial password. A file that exists but cannot be read or parsed, or holds no valid
// key, throws InstallationError: making a new key would leave every stored password unreadable.
InstallationSecrets load_or_create_installation_secrets(const QString& path);

// The secrets of the file named by KORVAL_INSTALLATION_PATH, loaded once per path and cached; safe
// to call from any thread. Throws InstallationError when the variable is not set or the file is bad.
InstallationSecrets installation_secrets();

// The PBKDF2 hash of the initial settings password, computed once per installation file.
std::string initial_settings_password_hash();

}  // namespace korval
