#pragma once
// Autosave files of the live graph windows: "temp_<n>.json" in the temporary folder, n unique among
// the windows alive in this process and not naming a file that is there already (another process
// may share the folder).

#include <QString>

namespace korval {

// The temporary folder: KORVAL_TEMP_PATH, else the system's temporary folder.
QString graph_temp_folder();
// Takes a fresh key for a new window.
QString take_autosave_key();
// The window is gone: its number may be used again.
void release_autosave_key(const QString& key);

}  // namespace korval
