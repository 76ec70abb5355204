#include "search/folder_walk.h"

#include "app_shell/logger.h"
#include "documents/document_format.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace korval {

namespace {

bool format_enabled(const nlohmann::ordered_json& formats, const QString& extension) {
    const std::string key = extension.toStdString();
    if (formats.contains(key)) return formats[key].is_boolean() && formats[key].get<bool>();
    const std::string other = OTHER_TEXT_FORMATS.toStdString();
    return formats.contains(other) && formats[other].is_boolean() && formats[other].get<bool>();
}

void walk(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders, QStringList& out,
          QSet<QString>& seen, const std::function<void(const QString&)>& on_error) {
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        log().error(percent_format("Error parse directory path %s: %s",
                                   {folder.toStdString(), "the folder cannot be read"}));
        if (on_error) on_error("Ошибка при парсинге " + folder);
        return;
    }
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                           QDir::Name | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (read_subfolders) walk(entry.filePath(), formats, read_subfolders, out, seen, on_error);
            continue;
        }
        const QString extension = format_of(entry.fileName());
        if (extension.isEmpty() || !format_enabled(formats, extension)) continue;
        QString path = entry.filePath();
        path.replace('\\', '/');
        if (!seen.contains(path)) {
            seen.insert(path);
            out.push_back(path);
        }
    }
}

}  // namespace

QStringList get_paths_from_directory(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders,
                                     const std::function<void(const QString&)>& on_error) {
    QStringList out;
    if (folder.isEmpty()) return out;
    QSet<QString> seen;
    walk(folder, formats, read_subfolders, out, seen, on_error);
    return out;
}

QString document_name(const QString& path) {
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

QStringList get_names_from_paths(const QStringList& paths, bool known_file) {
    QStringList names;
    for (const QString& path : paths) {
        const QString name = document_name(path);
        if (name.isEmpty()) continue;
        bool known = false;
        for (const QString& format : AVAILABLE_FORMATS) {
            if (name.endsWith(format, Qt::CaseInsensitive)) {
                known = true;
                break;
            }
        }
        if (known || !known_file) names.push_back(name);
    }
    return names;
}

}  // namespace korval
