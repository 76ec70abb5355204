/*
 * Sorts a drop's local paths into one folder or a list of files, letting the first path decide;
 * the file test can be passed in, so tests need no real files.
 */
#include "app_shell/dropped_paths.h"

#include <QFileInfo>

namespace korval {

DroppedPaths classify_dropped_paths(const QStringList& local_paths,
                                    const std::function<bool(const QString&)>& is_file) {
    DroppedPaths dropped;
    // An empty first path, which stands for a non-local item, yields PathKind::None with no folder
    // and no files.
    if (local_paths.isEmpty() || local_paths.front().isEmpty()) return dropped;
    if (!is_file(local_paths.front())) {
        dropped.kind = PathKind::Folder;
        dropped.folder = local_paths.front();
        return dropped;
    }
    dropped.kind = PathKind::Files;
    for (const QString& path : local_paths)
        if (!path.isEmpty() && is_file(path)) dropped.files << path;
    return dropped;
}

DroppedPaths classify_dropped_paths(const QStringList& local_paths) {
    return classify_dropped_paths(local_paths, [](const QString& path) { return QFileInfo(path).isFile(); });
}

}  // namespace korval
