/*
 * Tells picture files from other documents by matching the path's ending, in any case, against
 * PICTURE_FORMATS.
 */
#include "documents/picture_formats.h"

namespace korval {

bool is_picture_path(const QString& path) {
    for (const QString& ending : PICTURE_FORMATS)
        if (path.endsWith(ending, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace korval
