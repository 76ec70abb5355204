#pragma once
// The picture formats the program treats as pictures (node icons, dropped images), in one list.

#include <QString>
#include <QStringList>

namespace korval {

// Endings in lower case, with the dot.
const QStringList& picture_formats();

// True when the path ends in one of the picture endings, whatever the case (".JPG" is a picture).
bool is_picture_path(const QString& path);

}  // namespace korval
