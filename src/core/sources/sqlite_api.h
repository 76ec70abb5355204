#pragma once
// The SQLite calls the workers use, as a table of function pointers. The plain engine is linked in;
// the SQLCipher build exports the same names, so it is loaded at run time into its own symbol scope
// and reached only through its own table: both engines then live in one process.

#include <sqlite3.h>

#include <string>

namespace korval {

struct SqliteApi {
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close_v2) close_v2;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_get_autocommit) get_autocommit;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_stmt_readonly) stmt_readonly;
    decltype(&sqlite3_bind_parameter_count) bind_parameter_count;
    decltype(&sqlite3_bind_text) bind_text;
    decltype(&sqlite3_bind_int64) bind_int64;
    decltype(&sqlite3_bind_double) bind_double;
    decltype(&sqlite3_bind_null) bind_null;
    decltype(&sqlite3_column_count) column_count;
    decltype(&sqlite3_column_name) column_name;
    decltype(&sqlite3_column_type) column_type;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_column_double) column_double;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_blob) column_blob;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_create_function_v2) create_function_v2;
    decltype(&sqlite3_user_data) user_data;
    decltype(&sqlite3_value_type) value_type;
    decltype(&sqlite3_value_text) value_text;
    decltype(&sqlite3_value_bytes) value_bytes;
    decltype(&sqlite3_result_text) result_text;
    decltype(&sqlite3_result_null) result_null;
    decltype(&sqlite3_result_error) result_error;
    decltype(&sqlite3_backup_init) backup_init;
    decltype(&sqlite3_backup_step) backup_step;
    decltype(&sqlite3_backup_finish) backup_finish;
    decltype(&sqlite3_libversion) libversion;
    decltype(&sqlite3_free) free_memory;
    decltype(&sqlite3_changes) changes;

    // The linked engine.
    static const SqliteApi& plain();
    // The SQLCipher engine, loaded once; null when its library cannot be loaded (`why` says why).
    static const SqliteApi* cipher(std::string* why = nullptr);
    // Loads an engine from `library` into its own symbol scope; null when it cannot (`why` says why).
    // The library stays loaded for the life of the process.
    static const SqliteApi* load(const std::string& library, std::string* why = nullptr);
};

}  // namespace korval
