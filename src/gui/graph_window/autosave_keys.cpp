/*
 * Hands out autosave names temp_1.json, temp_2.json and so on in the graph temp folder, taking the
 * lowest number that no live window here holds and no file on disk already uses; one mutex guards
 * the set of held names.
 */
#include "graph_window/autosave_keys.h"

#include "app_shell/start_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace korval {

namespace {
std::mutex g_mutex;
QSet<QString> g_live_keys;
}  // namespace

QString graph_temp_folder() {
    const QString published = temp_path();
    return published.isEmpty() ? QDir::tempPath() : published;
}

QString take_autosave_key() {
    const QDir folder(graph_temp_folder());
    std::lock_guard lock(g_mutex);
    for (int number = 1;; ++number) {
        const QString key = folder.filePath(QStringLiteral("temp_%1.json").arg(number));
        if (g_live_keys.contains(key) || QFileInfo::exists(key)) continue;
        g_live_keys.insert(key);
        return key;
    }
}

void release_autosave_key(const QString& key) {
    std::lock_guard lock(g_mutex);
    g_live_keys.remove(key);
}

}  // namespace korval
