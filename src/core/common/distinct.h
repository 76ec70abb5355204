#pragma once
// Duplicates removed, first occurrence kept, order otherwise unchanged.

#include <QSet>
#include <QStringList>

namespace korval {

inline QStringList distinct_in_order(const QStringList& values) {
    QSet<QString> seen;
    QStringList out;
    out.reserve(values.size());
    for (const QString& value : values)
        if (!seen.contains(value)) {
            seen.insert(value);
            out.push_back(value);
        }
    return out;
}

}  // namespace korval
