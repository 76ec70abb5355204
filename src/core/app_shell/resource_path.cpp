/*
 * Locates the resource folder and builds paths inside it. resource_path looks up the folder again
 * on every call, so the folder checks repeat for each path.
 */
#include "app_shell/resource_path.h"

#include "app_shell/start_paths.h"

#include <QDir>
#include <QRegularExpression>

namespace korval {

QString resource_folder() {
    const QString beside = program_folder() + "/resources";
    if (QDir(beside).exists()) return beside;
    const QString checkout = QDir::current().filePath("resources");
    if (QDir(checkout).exists()) return checkout;
    return QDir::currentPath();
}

QString resource_path(const QString& relative) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString path = resource_folder();
    // Empty parts are skipped, so both "a//b\c" and "/a/b/c" give the folder followed by "/a/b/c".
    for (const QString& part : relative.split(separators, Qt::SkipEmptyParts)) path += '/' + part;
    return path;
}

}  // namespace korval
