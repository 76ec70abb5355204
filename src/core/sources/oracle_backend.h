#pragma once
// What the Oracle worker needs from a client: connect within a time limit, run statements written
// with Oracle's positional markers (":0", ":1", …) and bind values, answer typed rows with large
// objects already read into their content, and end the transaction. The worker stays the same
// whichever client library serves it.

#include "app_shell/source_settings.h"
#include "sources/abstract_db_worker.h"

#include <memory>
#include <string>
#include <vector>

namespace korval {

class OracleBackend {
public:
    virtual ~OracleBackend() = default;

    // Fails with DbModuleMissingError when the client is not installed, DbError otherwise.
    virtual void connect(const OracleSettings& settings, int timeout) = 0;
    virtual bool is_connected() const = 0;
    // `values[n]` is bound at the marker ":n"; no values runs the text as it stands.
    virtual DbResult execute(const std::string& sql, const BindValues* values) = 0;
    // The statement prepared once and run once per set of values.
    virtual void execute_batch(const std::string& sql, const std::vector<BindValues>& rows) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void close() = 0;
};

// The client this build has: ODBC through the driver manager loaded at run time.
std::unique_ptr<OracleBackend> make_default_oracle_backend();

}  // namespace korval
