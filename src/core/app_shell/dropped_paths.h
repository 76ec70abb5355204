#pragma once
// What a drop on an entry window hands over: a folder alone, or a list of files.

#include "app_shell/start_codes.h"

#include <QStringList>

#include <functional>

namespace korval {

struct DroppedPaths {
    PathKind kind = PathKind::None;
    QString folder;
    QStringList files;
};

// `local_paths`: the dropped items' local paths in drop order (empty for items that are not local
// files). The first item decides: a file starts a list of it and every further item that is a file;
// anything else is taken as a folder, alone.
DroppedPaths classify_dropped_paths(const QStringList& local_paths,
                                    const std::function<bool(const QString&)>& is_file);
DroppedPaths classify_dropped_paths(const QStringList& local_paths);

}  // namespace korval
