#pragma once
// The ODBC calls the Oracle back-end uses, as a table of function pointers filled from the driver
// manager loaded at run time, so that a machine without ODBC still runs everything else and is told
// what to install when it asks for Oracle. Text crosses in UTF-16 (the "W" calls): the driver
// manager's narrow calls would depend on the process locale.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>

namespace korval {

struct OdbcApi {
    decltype(&SQLAllocHandle) alloc_handle;
    decltype(&SQLFreeHandle) free_handle;
    decltype(&SQLSetEnvAttr) set_env_attr;
    decltype(&SQLSetConnectAttrW) set_connect_attr;
    decltype(&SQLDriverConnectW) driver_connect;
    decltype(&SQLDisconnect) disconnect;
    decltype(&SQLEndTran) end_tran;
    decltype(&SQLExecDirectW) exec_direct;
    decltype(&SQLPrepareW) prepare;
    decltype(&SQLExecute) execute;
    decltype(&SQLBindParameter) bind_parameter;
    decltype(&SQLNumResultCols) num_result_cols;
    decltype(&SQLDescribeColW) describe_col;
    decltype(&SQLFetch) fetch;
    decltype(&SQLGetData) get_data;
    decltype(&SQLFreeStmt) free_stmt;
    decltype(&SQLGetDiagRecW) get_diag_rec;

    // The system's driver manager (libodbc.so.2), loaded once; null when it is missing (`why` says
    // why, in the user's words).
    static const OdbcApi* system(std::string* why = nullptr);
    // Loads a driver manager from `library`; it stays loaded for the life of the process.
    static const OdbcApi* load(const std::string& library, std::string* why = nullptr);
};

}  // namespace korval
