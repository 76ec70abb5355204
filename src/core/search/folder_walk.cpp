/*
 * Lists the files of a folder tree that a search should read, together with the folders and files
 * it could not look at. A Walk keeps a stack of real folders, which it reads depth-first, and a
 * queue of links to folders that it drains only once the stack is empty. A set of native folder
 * ids keeps any folder from being read twice. Each Place carries the raw path bytes next to a
 * shown path, so names Qt cannot decode still reach their file through an alias.
 */
#include "search/folder_walk.h"

#include "app_shell/logger.h"
#include "common/path_text.h"
#include "documents/document_format.h"
#include "documents/file_name_aliases.h"
#include "search/native_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <deque>

namespace korval {

namespace {

// The extension's filter format is the key. When the filter has that key, only a boolean true
// enables the extension, so any other value disables it. The OTHER_TEXT_FORMATS entry decides only
// when the key is absent, under the same rule. A filter with neither key takes nothing.
bool format_enabled(const nlohmann::ordered_json& formats, const QString& extension) {
    const std::string key = filter_format_of(extension).toStdString();
    if (formats.contains(key)) return formats[key].is_boolean() && formats[key].get<bool>();
    const std::string other = OTHER_TEXT_FORMATS.toStdString();
    return formats.contains(other) && formats[other].is_boolean() && formats[other].get<bool>();
}

// A folder or file on the way: its bytes, its path as shown, and whether Qt can open that path.
struct Place {
    QByteArray native;
    QString shown;
    bool named = true;

    // Once a folder cannot be named by Qt, none of its descendants can either, since child_named
    // needs the parent's flag. The native path always joins raw bytes, while the shown path uses
    // the decoded name or shown_name. A parent ending in '/', such as a root "/", gets no second
    // separator.
    Place child(const QByteArray& name) const {
        const bool child_named = named && qt_can_name(name);
        const QString text = child_named ? QFile::decodeName(name) : shown_name(name);
        return {native.endsWith('/') ? native + name : native + '/' + name,
                shown.endsWith('/') ? shown + text : shown + '/' + text, child_named};
    }
};

// The folder as given, without trailing separators; absolute natively, so that an alias's link leads
// to the right file wherever it lives.
Place root_place(const QString& folder) {
    // For example, "docs//" becomes "docs", while a lone "/" is kept. Only the native path is made
    // absolute; the shown path stays as the caller gave it.
    QString shown = with_forward_slashes(folder);
    while (shown.size() > 1 && shown.endsWith('/')) shown.chop(1);
    const QString absolute = QFileInfo(shown).absoluteFilePath();
    return {native_path(absolute), shown, true};
}

class Walk {
public:
    Walk(const nlohmann::ordered_json& formats, bool read_subfolders)
        : m_formats(formats), m_read_subfolders(read_subfolders) {}

    // The root's id is marked visited before the loop, so a link leading back to the root is
    // skipped. Real folders are popped from the back of the stack, and links wait until the stack
    // is empty. The listing is moved out, so one Walk serves one run.
    FolderListing run(const QString& folder) {
        const Place root = root_place(folder);
        QString error;
        const auto id = native_folder_id(root.native, error);
        if (!id) {
            m_out.failed.push_back({root.shown, error, true});
            return std::move(m_out);
        }
        m_visited.insert(*id);
        m_folders.push_back(root);
        while (!m_folders.empty() || !m_links.empty()) {
            if (m_folders.empty()) {
                follow_link(m_links.front());
                m_links.pop_front();
                continue;
            }
            const Place place = m_folders.back();
            m_folders.pop_back();
            read_folder(place);
        }
        return std::move(m_out);
    }

private:
    // A link to a folder is followed only after every real folder found so far: files are then named
    // by their real folders, and a link that leads back into the tree is seen as one.
    void follow_link(const Place& link) {
        QString error;
        const auto id = native_folder_id(link.native, error);
        if (!id) {
            m_out.failed.push_back({link.shown, error, true});
        } else if (m_visited.contains(*id)) {
            log().info(percent_format("Folder link %s leads to a folder already read: skipped", {link.shown.toStdString()}));
        } else {
            m_visited.insert(*id);
            m_folders.push_back(link);
        }
    }

    void read_folder(const Place& place) {
        std::vector<NativeEntry> entries;
        QString error;
        // A folder that cannot be read is recorded, and the loop still goes over whatever entries
        // were returned.
        if (!read_native_folder(place.native, entries, error)) m_out.failed.push_back({place.shown, error, true});
        std::vector<Place> subfolders;
        for (const NativeEntry& entry : entries) {
            const Place child = place.child(entry.name);
            if (entry.kind == EntryKind::Folder) {
                if (!m_read_subfolders) continue;
                if (entry.link) {
                    m_links.push_back(child);
                } else if (!m_visited.contains(entry.folder_id)) {
                    // Real folders are marked visited when found rather than when read, so a later
                    // entry with the same folder id is dropped.
                    m_visited.insert(entry.folder_id);
                    subfolders.push_back(child);
                }
                continue;
            }
            const QString extension = format_of(child.shown);
            // The extension filter comes before the kind checks, so special or broken files of a
            // disabled format appear neither in skipped nor in failed.
            if (extension.isEmpty() || !format_enabled(m_formats, extension)) continue;
            if (entry.kind == EntryKind::Special) {
                m_out.skipped.push_back({child.shown, entry.problem});
            } else if (entry.kind == EntryKind::Broken) {
                m_out.failed.push_back({child.shown, entry.problem});
            } else if (child.named) {
                m_out.paths.push_back(child.shown);
            } else if (const auto alias = readable_alias(child.native, child.shown, error)) {
                m_out.paths.push_back(*alias);
            } else {
                m_out.failed.push_back({child.shown, error});
            }
        }
        // Files of a folder first, then its subfolders in name order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) m_folders.push_back(*it);
    }

    const nlohmann::ordered_json& m_formats;
    const bool m_read_subfolders;
    FolderListing m_out;
    QSet<QByteArray> m_visited;
    std::vector<Place> m_folders;
    std::deque<Place> m_links;
};

}  // namespace

FolderListing walk_folder(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders) {
    // An empty folder argument gives an empty listing with no problems.
    if (folder.isEmpty()) return {};
    return Walk(formats, read_subfolders).run(folder);
}

// Skipped entries only produce warnings and failed files are logged as errors. Failed folders are
// logged and also passed to on_error.
void report_walk_problems(const FolderListing& listing, const std::function<void(const QString&)>& on_error) {
    for (const WalkProblem& problem : listing.skipped)
        log().warning(percent_format("Skipped %s: %s", {problem.path.toStdString(), problem.reason.toStdString()}));
    for (const WalkProblem& problem : listing.failed) {
        if (problem.folder) {
            log().error(percent_format("Error parse directory path %s: %s",
                                       {problem.path.toStdString(), problem.reason.toStdString()}));
            if (on_error) on_error("Ошибка при парсинге " + problem.path);
        } else {
            log().error(percent_format("Cannot read %s: %s", {problem.path.toStdString(), problem.reason.toStdString()}));
        }
    }
}

QStringList get_paths_from_directory(const QString& folder, const nlohmann::ordered_json& formats, bool read_subfolders,
                                     const std::function<void(const QString&)>& on_error) {
    FolderListing listing = walk_folder(folder, formats, read_subfolders);
    report_walk_problems(listing, on_error);
    return std::move(listing.paths);
}

QString document_name(const QString& path) {
    const QString shown = shown_path(path);
    const int slash = last_path_separator(shown);
    // A path with no separator gives an empty name, which get_names_from_paths drops.
    return slash < 0 ? QString() : shown.mid(slash + 1);
}

QStringList get_names_from_paths(const QStringList& paths, bool known_file) {
    QStringList names;
    for (const QString& path : paths) {
        const QString name = document_name(path);
        if (name.isEmpty()) continue;
        bool known = false;
        for (const QString& format : AVAILABLE_FORMATS) {
            // The name must end with one of AVAILABLE_FORMATS, compared case-insensitively. With
            // known_file false, every non-empty name is kept, duplicates included.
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
