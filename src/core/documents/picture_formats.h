#pragma once
// Which files are pictures: they become picture documents (shown as themselves, their text
// recognised) instead of ordinary documents.

#include <QString>
#include <QStringList>

namespace korval {

// Lower-case endings; a path matches whatever the case of its own ending.
inline const QStringList PICTURE_FORMATS = {
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".gif"),
    QStringLiteral(".bmp"), QStringLiteral(".tif"),  QStringLiteral(".tiff"),
};

bool is_picture_path(const QString& path);

}  // namespace korval
