#pragma once
// Which files of a folder a search reads, and the document names taken from their paths. Every
// reader of a user's folder (searches, lists, dropped folders, files added to a graph) walks it here.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

namespace korval {

struct WalkProblem {
    QString path;    // as the file system names it (undecodable bytes as "\xNN")
    QString reason;
    bool folder = false;  // a folder that could not be read
};

struct FolderListing {
    QStringList paths;                  // the files to read, in a form Qt opens
    std::vector<WalkProblem> skipped;   // devices, FIFOs and sockets: never read
    std::vector<WalkProblem> failed;    // folders, links and files that could not be looked at
};

// The files of `folder` whose extension the format filter enables (an extension missing from the
// filter is taken when "Прочие текстовые форматы" is enabled), walking subfolders when
// `read_subfolders`. Each real folder is read once, however many links lead to it: links to folders
// are followed after the folder's own tree, and one that leads to a folder already read is left out.
// Only regular files are taken. A file whose name is not text is taken through an alias (see
// file_name_aliases.h). Paths use "/".
FolderListing walk_folder(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders);

// The paths of walk_folder. Each problem is logged; a folder that cannot be read is also reported
// through `on_error` with "Ошибка при парсинге {folder}".
QStringList get_paths_from_directory(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders,
                                     const std::function<void(const QString&)>& on_error = {});

// Logs the listing's problems and reports unreadable folders through `on_error`.
void report_walk_problems(const FolderListing& listing, const std::function<void(const QString&)>& on_error);

// The document name of each path: its final component. With `known_file`, only paths ending in an
// available format give a name. A path without a separator gives none.
QStringList get_names_from_paths(const QStringList& paths, bool known_file = false);
// The final component of a path; for an alias of a file whose name is not text, the real name.
QString document_name(const QString& path);

}  // namespace korval
