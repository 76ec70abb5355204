#include "sources/odbc_api.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace korval {

namespace {

struct ManagerLoad {
    OdbcApi api{};
    bool loaded = false;
    std::string why;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

ManagerLoad load_manager(const std::string& library) {
    ManagerLoad result;
    const std::string install =
        "Установите диспетчер ODBC (пакет unixodbc) и ODBC-драйвер Oracle (Oracle Instant Client ODBC).";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.why = "Клиент Oracle недоступен: не найдена библиотека ODBC " + library + ". " + install;
        return result;
    }
    OdbcApi& api = result.api;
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
        dlclose(handle);
        result.why = "Клиент Oracle недоступен: библиотека " + library + " не является диспетчером ODBC. " + install;
        return result;
    }
    result.loaded = true;
    return result;
}

}  // namespace

const OdbcApi* OdbcApi::load(const std::string& library, std::string* why) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<ManagerLoad>> loads;
    const std::lock_guard guard(lock);
    auto& load = loads[library];
    if (!load) load = std::make_unique<ManagerLoad>(load_manager(library));
    if (!load->loaded) {
        if (why) *why = load->why;
        return nullptr;
    }
    return &load->api;
}

const OdbcApi* OdbcApi::system(std::string* why) { return load("libodbc.so.2", why); }

}  // namespace korval
