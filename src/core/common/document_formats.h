#pragma once
// The document formats the program reads: the settings file lists them, the readers serve them.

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

}  // namespace korval
