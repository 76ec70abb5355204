/*
 * Builds the tables of SQLite entry points that the rest of the code calls through. One list macro
 * names every call once, as a pair of table member and engine symbol. It is expanded twice: once
 * to take the addresses of the linked functions for the plain table, and once to look each symbol
 * up in a library opened at run time. Loaded tables are requested through load_library_once, with
 * load_engine as the loader.
 */
#include "sources/sqlite_api.h"

#include "sources/library_load.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace korval {

// Each X(member, symbol) pair ties a SqliteApi field to the engine function of that name. A field
// added to the struct must also be listed here, or the plain table, which is value-initialized,
// leaves it null.
#define KORVAL_SQLITE_CALLS(X)                                                                              \
    X(open_v2, sqlite3_open_v2) X(close_v2, sqlite3_close_v2) X(errmsg, sqlite3_errmsg) X(exec, sqlite3_exec) \
    X(busy_timeout, sqlite3_busy_timeout) X(get_autocommit, sqlite3_get_autocommit)                          \
    X(prepare_v2, sqlite3_prepare_v2) X(step, sqlite3_step) X(reset, sqlite3_reset)                           \
    X(finalize, sqlite3_finalize) X(stmt_readonly, sqlite3_stmt_readonly)                                     \
    X(bind_parameter_count, sqlite3_bind_parameter_count) X(bind_text, sqlite3_bind_text)                     \
    X(bind_int64, sqlite3_bind_int64) X(bind_double, sqlite3_bind_double) X(bind_null, sqlite3_bind_null)     \
    X(column_count, sqlite3_column_count) X(column_name, sqlite3_column_name)                                 \
    X(column_type, sqlite3_column_type) X(column_int64, sqlite3_column_int64)                                 \
    X(column_double, sqlite3_column_double) X(column_text, sqlite3_column_text)                               \
    X(column_blob, sqlite3_column_blob) X(column_bytes, sqlite3_column_bytes)                                 \
    X(create_function_v2, sqlite3_create_function_v2) X(value_type, sqlite3_value_type) X(user_data, sqlite3_user_data)                       \
    X(value_text, sqlite3_value_text) X(value_bytes, sqlite3_value_bytes) X(result_text, sqlite3_result_text) \
    X(result_null, sqlite3_result_null) X(result_error, sqlite3_result_error)                                 \
    X(backup_init, sqlite3_backup_init) X(backup_step, sqlite3_backup_step)                                   \
    X(backup_finish, sqlite3_backup_finish) X(libversion, sqlite3_libversion) X(free_memory, sqlite3_free) X(changes, sqlite3_changes)

const SqliteApi& SqliteApi::plain() {
    // A function-local static is built on the first call, under the language's thread-safe
    // initialization, and afterwards is only read.
    static const SqliteApi api = [] {
        SqliteApi table{};
// Takes the address of each linked function, so the linker resolves these entries to the plain
// engine.
#define KORVAL_LINKED(member, symbol) table.member = &symbol;
        KORVAL_SQLITE_CALLS(KORVAL_LINKED)
#undef KORVAL_LINKED
        return table;
    }();
    return api;
}

namespace {

using EngineLoad = LibraryLoad<SqliteApi>;

// The reason for any failure goes into `why`, and the function returns at once; `loaded` is set
// only after every symbol has been found.
EngineLoad load_engine(const std::string& library) {
    EngineLoad result;
#ifdef KORVAL_INSTRUMENTED
    // The sanitizers' runtime ends the process on a RTLD_DEEPBIND load; without it the library's
    // calls would land in the linked plain engine. Instrumented builds go without encryption.
    result.why = "SQLCipher is not loaded in an instrumented (sanitizer) build: " + library;
    return result;
#endif
    // Its own symbol scope first (DEEPBIND) and nothing exported to the process (LOCAL): the library's
    // calls to sqlite3_* stay inside it instead of landing in the linked plain engine.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!handle) {
        const char* error = dlerror();
        // The dynamic loader's own message is preferred; the library name stands in when dlerror
        // has none.
        result.why = "SQLCipher library is not installed: " + std::string(error ? error : library.c_str());
        return result;
    }
// Looks each symbol up by its C name, spelled with #symbol. The first symbol that is missing ends
// the load and is named in `why`.
#define KORVAL_LOADED(member, symbol)                                                          \
    result.api.member = reinterpret_cast<decltype(result.api.member)>(dlsym(handle, #symbol)); \
    if (!result.api.member) {                                                                  \
        result.why = library + " lacks " #symbol;                                              \
        return result;                                                                         \
    }
    KORVAL_SQLITE_CALLS(KORVAL_LOADED)
#undef KORVAL_LOADED
    result.loaded = true;
    return result;
}

}  // namespace

const SqliteApi* SqliteApi::load(const std::string& library, std::string* why) {
    // Passes load_engine as the loader, so the opening logic lives in one place for every library.
    return load_library_once<SqliteApi>(library, load_engine, why);
}

// The SQLCipher shared library is requested by its fixed soname.
const SqliteApi* SqliteApi::cipher(std::string* why) { return load("libsqlcipher.so.0", why); }

}  // namespace korval
