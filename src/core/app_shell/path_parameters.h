#pragma once

#include <QHash>
#include <QString>

namespace korval {

// The answer of the path-search dialog.
struct PathParameters {
    int exit_code = 0;
    int depth = 3;
    QString search_type;
    int paths = 10;
    QHash<QString, bool> types;
};

}  // namespace korval
