/*
 * Loads the installation file with the Fernet settings key and the initial settings password, or
 * creates it on the first start. The secrets and the hash of the initial password are cached per
 * path behind one mutex. Creation writes a temporary file and renames it; a start that loses the
 * race reads the winner's file instead.
 */
#include "app_shell/installation.h"

#include "common/json_document.h"

#include "app_shell/crypto.h"
#include "app_shell/start_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

namespace korval {

namespace {

constexpr const char* KEY_FIELD = "settings_key";
constexpr const char* PASSWORD_FIELD = "initial_settings_password";

std::string describe(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

[[noreturn]] void fail(const QString& path, const std::string& reason) {
    throw InstallationError("Файл установки " + describe(path) + " не может быть использован: " + reason +
                            ". Восстановите файл из резервной копии: без него сохраненные в настройках пароли "
                            "не расшифровать.");
}

InstallationSecrets parse(const QString& path, const QByteArray& text) {
    // Nesting depth is checked before nlohmann parses the text, so a deeply nested document is
    // refused up front.
    if (!json_depth_within(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))))
        fail(path, "содержимое не является объектом JSON");
    // allow_exceptions false makes bad JSON come back as a discarded value instead of throwing.
    const auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) fail(path, "содержимое не является объектом JSON");
    const auto key = document.find(KEY_FIELD);
    if (key == document.end() || !key->is_string()) fail(path, "нет ключа \"settings_key\"");
    InstallationSecrets secrets;
    secrets.settings_key = key->get<std::string>();
    try {
        // Built only as a check: the Fernet constructor throws std::invalid_argument for anything
        // that is not a 44-character URL-safe Base64 key.
        Fernet check(secrets.settings_key);
    } catch (const std::invalid_argument&) {
        fail(path, "ключ \"settings_key\" не является ключом Fernet");
    }
    const auto password = document.find(PASSWORD_FIELD);
    // A missing password field is accepted and leaves the empty initial password; a field that is
    // present must be a string.
    if (password != document.end()) {
        if (!password->is_string()) fail(path, "значение \"initial_settings_password\" не является текстом");
        secrets.initial_settings_password = password->get<std::string>();
    }
    return secrets;
}

// Writes a new file next to its final place and moves it there only if no file has appeared in the
// meantime, so two first starts cannot end up with different keys.
bool create(const QString& path, const InstallationSecrets& secrets) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) fail(path, "не удалось создать папку " + describe(info.absolutePath()));
    // The hidden temporary name is in the target folder, so the final rename stays within one file
    // system.
    QTemporaryFile file(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    if (!file.open()) fail(path, "не удалось создать файл: " + file.errorString().toStdString());
    // QTemporaryFile already creates the file for its owner only; say so explicitly all the same.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    nlohmann::ordered_json document;
    document[KEY_FIELD] = secrets.settings_key;
    document[PASSWORD_FIELD] = secrets.initial_settings_password;
    const std::string text = document.dump(4) + "\n";
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.flush())
        fail(path, "не удалось записать файл: " + file.errorString().toStdString());
    // A rename that fails while the target exists means another start created the file first;
    // returning false sends the caller to read that file.
    if (!file.rename(path)) {
        if (QFileInfo::exists(path)) return false;  // another start created it first
        fail(path, "не удалось записать файл: " + file.errorString().toStdString());
    }
    // Auto-removal is turned off only after a successful rename; on every throw before this point
    // the temporary file is deleted with the object.
    file.setAutoRemove(false);
    return true;
}

std::mutex g_mutex;
std::map<QString, InstallationSecrets> g_cache;
std::map<QString, std::string> g_initial_hashes;

}  // namespace

InstallationSecrets load_or_create_installation_secrets(const QString& path) {
    if (path.isEmpty()) throw InstallationError("Не задан путь к файлу установки (переменная KORVAL_INSTALLATION_PATH).");
    if (!QFileInfo::exists(path)) {
        InstallationSecrets fresh{Fernet::generate_key(), ""};
        // When create returns false, control falls through and reads the other start's file, so
        // both starts share one key.
        if (create(path, fresh)) return fresh;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, "файл не читается: " + file.errorString().toStdString());
    return parse(path, file.readAll());
}

InstallationSecrets installation_secrets() {
    const QString path = installation_path();
    std::lock_guard lock(g_mutex);
    const auto found = g_cache.find(path);
    // A bad file throws before emplace, so failures are never cached and the next call tries
    // again.
    if (found != g_cache.end()) return found->second;
    InstallationSecrets secrets = load_or_create_installation_secrets(path);
    g_cache.emplace(path, secrets);
    return secrets;
}

std::string initial_settings_password_hash() {
    const QString path = installation_path();
    // Loading the secrets first makes a bad installation file throw before any hash is computed.
    const InstallationSecrets secrets = installation_secrets();
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_initial_hashes.find(path);
        if (found != g_initial_hashes.end()) return found->second;
    }
    // Hashing takes a noticeable moment: done outside the lock, the first result wins.
    std::string hash = hash_password(secrets.initial_settings_password);
    std::lock_guard lock(g_mutex);
    // emplace keeps an existing entry, so when two threads hash at once, both return the hash
    // stored first.
    return g_initial_hashes.emplace(path, std::move(hash)).first->second;
}

}  // namespace korval
