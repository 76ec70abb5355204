#pragma once
// The program's own SQL functions, registered on every local-database connection: regexp, concat,
// uppercase, initcap and the object cleaners (clean_itn_fl, clean_companies, ...).

#include "sources/sqlite_api.h"

#include <string>
#include <vector>

namespace korval {

// Registers every function on `db` through `api`; false when the engine refused one.
bool register_sqlite_functions(const SqliteApi& api, sqlite3* db);

// The names, in the order they are registered.
const std::vector<std::string>& sqlite_function_names();

}  // namespace korval
