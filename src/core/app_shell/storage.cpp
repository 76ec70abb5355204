#include "app_shell/storage.h"

#include "app_shell/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace korval {

using nlohmann::ordered_json;

ordered_json FileStorage::load(const std::string& key) {
    const QString path = QString::fromStdString(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw StorageError("Cannot read " + key + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    auto data = ordered_json::parse(drop_invalid_utf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
                                    nullptr, false);
    if (data.is_discarded()) throw StorageError("Not a JSON file: " + key);
    return data;
}

void FileStorage::save(const ordered_json& data, const std::string& key) {
    try {
        write_file_atomically(QString::fromStdString(key), data.dump(-1, ' ', true, ordered_json::error_handler_t::ignore));
    } catch (const SettingsFileError& error) {
        throw StorageError(error.what());
    }
}

void FileStorage::clear(const std::string& key) {
    const QString path = QString::fromStdString(key);
    if (QFileInfo(path).isFile()) QFile::remove(path);
}

}  // namespace korval
