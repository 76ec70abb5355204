/*
 * Loads an ODBC driver manager at run time and fills an OdbcApi table from it by symbol name.
 * OdbcApi::load hands the library name and load_manager to load_library_once, and system is load
 * with the fixed library name. On failure the result keeps loaded false and carries a message for
 * the user in why.
 */
#include "sources/odbc_api.h"

#include "sources/library_load.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace korval {

namespace {

using ManagerLoad = LibraryLoad<OdbcApi>;

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    // dlsym gives an untyped pointer, which is cast to the exact pointer type of the table field;
    // a null result means the symbol is absent.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

ManagerLoad load_manager(const std::string& library) {
    ManagerLoad result;
    const std::string install =
        "Установите диспетчер ODBC (пакет unixodbc) и ODBC-драйвер Oracle (Oracle Instant Client ODBC).";
    // RTLD_NOW resolves every symbol of the library at once, so a broken library fails here and
    // not at its first call. RTLD_LOCAL keeps its symbols out of the process's global namespace.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.why = "Клиент Oracle недоступен: не найдена библиотека ODBC " + library + ". " + install;
        return result;
    }
    OdbcApi& api = result.api;
    // && stops at the first missing symbol, so the fields after it stay unset; that does no harm
    // because loaded then stays false.
    const bool complete =
        resolve(handle, "SQLAllocHandle", api.alloc_handle) && resolve(handle, "SQLFreeHandle", api.free_handle) &&
        resolve(handle, "SQLSetEnvAttr", api.set_env_attr) &&
        resolve(handle, "SQLSetConnectAttrW", api.set_connect_attr) &&
        resolve(handle, "SQLDriverConnectW", api.driver_connect) && resolve(handle, "SQLDisconnect", api.disconnect) &&
        resolve(handle, "SQLEndTran", api.end_tran) && resolve(handle, "SQLExecDirectW", api.exec_direct) &&
        resolve(handle, "SQLPrepareW", api.prepare) && resolve(handle, "SQLExecute", api.execute) &&
        resolve(handle, "SQLBindParameter", api.bind_parameter) &&
        resolve(handle, "SQLNumResultCols", api.num_result_cols) &&
        resolve(handle, "SQLDescribeColW", api.describe_col) && resolve(handle, "SQLFetch", api.fetch) &&
        resolve(handle, "SQLGetData", api.get_data) && resolve(handle, "SQLFreeStmt", api.free_stmt) &&
        resolve(handle, "SQLGetDiagRecW", api.get_diag_rec);
    if (!complete) {
        // A library that opens but lacks any one of these calls is closed again and reported as
        // not being a driver manager.
        dlclose(handle);
        result.why = "Клиент Oracle недоступен: библиотека " + library + " не является диспетчером ODBC. " + install;
        return result;
    }
    result.loaded = true;
    return result;
}

}  // namespace

const OdbcApi* OdbcApi::load(const std::string& library, std::string* why) {
    return load_library_once<OdbcApi>(library, load_manager, why);
}

const OdbcApi* OdbcApi::system(std::string* why) { return load("libodbc.so.2", why); }

}  // namespace korval
