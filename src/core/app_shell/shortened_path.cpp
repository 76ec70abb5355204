#include "app_shell/shortened_path.h"

#include <QRegularExpression>

namespace korval {

QString shortened_path(const QString& path) {
    if (path.split('/').size() <= 3) return path;
    static const QRegularExpression head(QStringLiteral("^/?[^/]+/[^/]+/"));
    static const QRegularExpression tail(QStringLiteral("/[^/]+/[^/]+$"));
    const QRegularExpressionMatch first = head.match(path);
    const QRegularExpressionMatch last = tail.match(path);
    // Empty components ("a//b/c/d", a trailing "/") leave nothing sensible to cut: show it whole.
    if (!first.hasMatch() || !last.hasMatch()) return path;
    return first.captured() + QStringLiteral("...") + last.captured();
}

}  // namespace korval
