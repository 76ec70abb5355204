/*
 * Maps each query kind to the text that the settings and menus use, and back, and tells the
 * database kinds apart. The lookup by text scans ALL_QUERY_TYPES, so a kind added to the enum
 * needs both a case in query_type_text and a place in that array.
 */
#include "sources/query_types.h"

#include <algorithm>

namespace korval {

std::string_view query_type_text(QueryTypes type) {
    switch (type) {
    case QueryTypes::ORACLE: return "Oracle";
    case QueryTypes::POSTGRES: return "Postgres";
    case QueryTypes::SQLITE: return "SQLite";
    case QueryTypes::ORIENT_DB: return "OrientDB";
    case QueryTypes::API: return "API";
    case QueryTypes::SCRIPTS: return "Сценарии";
    case QueryTypes::CHECKS: return "Проверки";
    case QueryTypes::SPECIAL: return "Встроенные";
    case QueryTypes::APP: return "App";
    case QueryTypes::TYPES: return "Типы";
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<QueryTypes> query_type_of(std::string_view text) {
    for (const QueryTypes type : ALL_QUERY_TYPES)
        if (query_type_text(type) == text) return type;
    return std::nullopt;
}

const std::array<QueryTypes, 4>& get_dbms_types() {
    static constexpr std::array<QueryTypes, 4> types{QueryTypes::ORACLE, QueryTypes::POSTGRES, QueryTypes::SQLITE,
                                                     QueryTypes::ORIENT_DB};
    return types;
}

bool is_dbms_type(QueryTypes type) {
    const auto& types = get_dbms_types();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool is_dbms_type(std::string_view text) {
    const auto type = query_type_of(text);
    // "API" resolves to a kind that is not a database kind, so it gives false, as does unknown
    // text.
    return type && is_dbms_type(*type);
}

}  // namespace korval
