/*
 * Finds the last folder separator and turns separators into "/", counting "\" as one only on
 * Windows builds.
 */
#include "common/path_text.h"

#include <algorithm>

namespace korval {

int last_path_separator(const QString& path) {
#ifdef _WIN32
    // Either search gives -1 when absent, so the maximum is -1 only when neither occurs.
    return static_cast<int>(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
#else
    return static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
#endif
}

QString with_forward_slashes(QString path) {
#ifdef _WIN32
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return path;
}

}  // namespace korval
