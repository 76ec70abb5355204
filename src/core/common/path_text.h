#pragma once
// Paths as text. "\" separates folders on Windows only; on Linux it is an ordinary character of a
// file name ("back\slash.txt" is one name there).

#include <QString>

namespace korval {

// Position of the last folder separator of `path`, -1 when it has none.
int last_path_separator(const QString& path);

// Windows: every "\" becomes "/"; elsewhere the path is returned unchanged.
QString with_forward_slashes(QString path);

}  // namespace korval
