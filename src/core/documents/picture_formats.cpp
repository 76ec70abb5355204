#include "documents/picture_formats.h"

namespace korval {

const QStringList& picture_formats() {
    static const QStringList formats = {QStringLiteral(".png"), QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                        QStringLiteral(".bmp"), QStringLiteral(".tiff"), QStringLiteral(".tif"),
                                        QStringLiteral(".gif")};
    return formats;
}

bool is_picture_path(const QString& path) {
    for (const QString& ending : picture_formats())
        if (path.endsWith(ending, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace korval
