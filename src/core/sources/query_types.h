#pragma once
// The kinds of runnable functions: the four databases, HTTP APIs, programs, scripts, checks, the
// built-in functions of the quick-access panel and the type buttons. Each kind has the text under
// which the settings file and the menus name it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korval {

enum class QueryTypes { ORACLE, POSTGRES, SQLITE, ORIENT_DB, API, SCRIPTS, CHECKS, SPECIAL, APP, TYPES };

inline constexpr std::array<QueryTypes, 10> ALL_QUERY_TYPES{
    QueryTypes::ORACLE, QueryTypes::POSTGRES, QueryTypes::SQLITE, QueryTypes::ORIENT_DB, QueryTypes::API,
    QueryTypes::SCRIPTS, QueryTypes::CHECKS, QueryTypes::SPECIAL, QueryTypes::APP, QueryTypes::TYPES};

std::string_view query_type_text(QueryTypes type);
// The member whose text is `text` exactly; nothing for any other text.
std::optional<QueryTypes> query_type_of(std::string_view text);

// The database kinds, in the order Oracle, Postgres, SQLite, OrientDB.
const std::array<QueryTypes, 4>& get_dbms_types();
bool is_dbms_type(QueryTypes type);
// True for the text of a database kind.
bool is_dbms_type(std::string_view text);

}  // namespace korval
