/*
 * Splits a path into its final name and lower-cased extension, and maps picture spellings onto
 * AVAILABLE_FORMATS entries.
 */
#include "documents/document_format.h"

#include "common/path_text.h"

namespace korval {

QString file_name_of(const QString& path)
{
    return path.mid(last_path_separator(path) + 1);
}

QString filter_format_of(const QString& extension)
{
    if (extension == QLatin1String(".tif"))
        return QStringLiteral(".tiff");
    if (extension == QLatin1String(".jpeg"))
        return QStringLiteral(".jpg");
    return extension;
}

QString format_of(const QString& path)
{
    const QString name = file_name_of(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Searching the name only keeps "a.b/file" from giving ".b/file".
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

}  // namespace korval
