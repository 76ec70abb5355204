#pragma once
// Oracle through ODBC: the driver manager is loaded at run time and the driver is named by the
// section's "ODBC-драйвер" (a name registered with the driver manager or the path of the driver
// library; "Oracle" when the key is absent). Oracle's ":n" markers become ODBC's "?" and every value
// is bound with SQLBindParameter; answers are typed by their SQL types.

#include "sources/oracle_backend.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korval {

struct OdbcApi;

// A statement with "?" markers and, for each, the index n of the ":n" it replaced.
struct OdbcStatement {
    std::string sql;
    std::vector<std::size_t> order;
};

// ":n" outside quoted text, quoted names and comments becomes "?"; "::" and names like "a:1" stay.
OdbcStatement odbc_positional_markers(const std::string& sql);

// The connection attributes for the section's driver: Oracle's form (DBQ=host[:port]/service) or,
// for PostgreSQL's psqlODBC driver, Server, Port and Database. A value holding ";", "=" or a brace
// is braced, so a password cannot add attributes.
std::string odbc_connection_string(const OracleSettings& settings);

// An attribute value as written in a connection string: in braces with its closing braces doubled
// when it holds a separator, a brace or outer blanks.
std::string odbc_braced(const std::string& value);

class OdbcOracleBackend : public OracleBackend {
public:
    explicit OdbcOracleBackend(std::string manager_library = "libodbc.so.2");
    ~OdbcOracleBackend() override;

    void connect(const OracleSettings& settings, int timeout) override;
    bool is_connected() const override { return m_connection != nullptr; }
    DbResult execute(const std::string& sql, const BindValues* values) override;
    void execute_batch(const std::string& sql, const std::vector<BindValues>& rows) override;
    void commit() override;
    void rollback() override;
    void close() override;

private:
    void end_transaction(short completion);

    std::string m_manager_library;
    const OdbcApi* m_api = nullptr;
    void* m_environment = nullptr;
    void* m_connection = nullptr;
};

}  // namespace korval
