/*
 * Derives Qt-string lists and lookups from the constexpr OBJECT_TYPES table, each list built once
 * on first use.
 */
#include "common/object_types.h"

#include <QSet>

namespace korval {

const QStringList& fields_names() {
    static const QStringList names = [] {
        QStringList out;
        for (const std::string_view name : FIELDS_NAMES)
            out.push_back(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        return out;
    }();
    return names;
}

const ObjectTypeInfo* builtin_type_info(std::string_view name) {
    // A linear scan of the rows; the pointer refers into the constexpr table and stays valid, and
    // an unknown name gives nullptr.
    for (const ObjectTypeInfo& type : OBJECT_TYPES)
        if (type.name == name) return &type;
    return nullptr;
}

const QStringList& cleaned_types() {
    static const QStringList names = [] {
        QStringList out;
        for (const ObjectTypeInfo& type : OBJECT_TYPES)
            if (type.cleaned) out.push_back(QString::fromUtf8(type.name.data(), static_cast<int>(type.name.size())));
        return out;
    }();
    return names;
}

bool is_builtin_type(const QString& name) {
    // The set is built from fields_names on the first call, so only the built-in names, including
    // the user-defined placeholder type, are counted.
    static const QSet<QString> names(fields_names().begin(), fields_names().end());
    return names.contains(name);
}

}  // namespace korval
