#pragma once
// The document formats the program reads and how a path's format is found.

#include <QString>
#include <QStringList>

namespace korval {

// Files of any extension not listed before it are read as text.
inline const QString OTHER_TEXT_FORMATS = QStringLiteral("Прочие текстовые форматы");

inline const QStringList AVAILABLE_FORMATS = {
    QStringLiteral(".docx"), QStringLiteral(".txt"), QStringLiteral(".xls"),  QStringLiteral(".xlsx"),
    QStringLiteral(".rtf"),  QStringLiteral(".pdf"), QStringLiteral(".csv"),  QStringLiteral(".doc"),
    QStringLiteral(".png"),  QStringLiteral(".jpg"), QStringLiteral(".tiff"), QStringLiteral(".bmp"),
    OTHER_TEXT_FORMATS,
};

// The entry of AVAILABLE_FORMATS that stands for an extension: the other spellings of a picture
// format (".tif", ".jpeg") go by ".tiff" and ".jpg"; any other extension stands for itself.
QString filter_format_of(const QString& extension);

// The final path component: what follows the last "/" (or "\" on Windows; the whole path when there is none).
QString file_name_of(const QString& path);

// The extension of the final path component: its last "." and what follows, lower-cased; empty when
// the component has no ".". A bare name counts as its own final component.
QString format_of(const QString& path);

}  // namespace korval
