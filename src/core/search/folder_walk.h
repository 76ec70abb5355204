#pragma once
// Which files of a folder a search reads, and the document names taken from their paths.

#include <QString>
#include <QStringList>

#include <functional>

#include <nlohmann/json.hpp>

namespace korval {

// The files of `folder` whose extension the format filter enables (an extension missing from the
// filter is taken when "Прочие текстовые форматы" is enabled), walking subfolders when
// `read_subfolders`. Paths use "/"; duplicates removed. A folder that cannot be read is logged,
// reported through `on_error` with "Ошибка при парсинге {folder}", and what was found is returned.
QStringList get_paths_from_directory(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders,
                                     const std::function<void(const QString&)>& on_error = {});

// The document name of each path: its final component. With `known_file`, only paths ending in an
// available format give a name. A path without a separator gives none.
QStringList get_names_from_paths(const QStringList& paths, bool known_file = false);
QString document_name(const QString& path);

}  // namespace korval
