/*
 * Reads and writes JSON documents keyed by file path. The base class builds save_text, contains
 * and move only on load, save and clear, so any storage gets them. FileStorage overrides those
 * three with direct file operations. Read and write failures, including the atomic writer's
 * settings-file errors, surface as StorageError.
 */
#include "app_shell/storage.h"

#include "app_shell/settings_file.h"
#include "common/json_document.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <system_error>

namespace korval {

using nlohmann::ordered_json;

ordered_json FileStorage::load(const std::string& key) {
    const QString path = QString::fromStdString(key);
    QFile file(path);
    // A missing or unreadable file throws here, which is how the base contains detects absence.
    if (!file.open(QIODevice::ReadOnly)) throw StorageError("Cannot read " + key + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // Graph files hold an object with a key per node: parsed in linear time.
    std::string error;
    auto data = parse_ordered_json(
        drop_invalid_utf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))), &error);
    // The parser reports failure through is_discarded rather than an exception, so its error text
    // is copied into the message.
    if (data.is_discarded()) throw StorageError("Not a JSON file: " + key + " (" + error + ")");
    return data;
}

void FileStorage::save(const ordered_json& data, const std::string& key) {
    try {
        write_file_atomically(QString::fromStdString(key), dump_ascii(data));
    } catch (const SettingsFileError& error) {
        throw StorageError(error.what());
    }
}

void FileStorage::save_text(const std::string& text, const std::string& key) {
    try {
        write_file_atomically(QString::fromStdString(key), text);
    } catch (const SettingsFileError& error) {
        throw StorageError(error.what());
    }
}

void AbstractStorage::save_text(const std::string& text, const std::string& key) {
    std::string error;
    // The text is parsed and stored as a document, so text that is not JSON throws instead of
    // being written.
    const ordered_json data = parse_ordered_json(text, &error);
    if (data.is_discarded()) throw StorageError("Not a JSON document for " + key + " (" + error + ")");
    save(data, key);
}

bool AbstractStorage::contains(const std::string& key) {
    // Presence here means "loadable": an entry that exists but cannot be read counts as absent.
    try {
        load(key);
        return true;
    } catch (const StorageError&) {
        return false;
    }
}

void AbstractStorage::move(const std::string& from, const std::string& to) {
    // Copy first, then clear: if save throws, the source stays in place.
    save(load(from), to);
    clear(from);
}

bool FileStorage::contains(const std::string& key) { return QFileInfo(QString::fromStdString(key)).isFile(); }

void FileStorage::move(const std::string& from, const std::string& to) {
    // std::filesystem::rename replaces an existing target (MoveFileEx with replacing on Windows).
    const auto path = [](const std::string& key) {
        // The key's UTF-8 bytes are taken as char8_t so the path is built from UTF-8 rather than
        // from the platform's narrow encoding.
        return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(key.data()), key.size()));
    };
    std::error_code error;
    std::filesystem::rename(path(from), path(to), error);
    if (error) throw StorageError("Cannot move " + from + " to " + to + ": " + error.message());
}

void FileStorage::clear(const std::string& key) {
    const QString path = QString::fromStdString(key);
    // A missing file is not an error.
    if (QFileInfo(path).isFile()) QFile::remove(path);
}

}  // namespace korval
