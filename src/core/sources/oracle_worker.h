#pragma once
// Oracle behind OracleBackend. Templates carry ":0", ":1", … markers (OracleQueryAdapter); values are
// always bound. A worker made for the 32-bit client never connects: that client is an outside
// program used only by the connection test.

#include "app_shell/source_settings.h"
#include "sources/abstract_db_worker.h"
#include "sources/oracle_backend.h"

#include <memory>

namespace korval {

class OracleWorker : public AbstractDBWorker {
public:
    OracleWorker(OracleSettings settings, int timeout, bool use_32bit = false,
                 std::unique_ptr<OracleBackend> backend = nullptr);
    ~OracleWorker() override;

    bool uses_32bit() const { return m_use_32bit; }
    bool is_open() const override { return m_backend && m_backend->is_connected(); }
    void commit() override;
    void rollback() override;

protected:
    void connect() override;
    void disconnect() override;
    DbResult run_statement(const std::string& sql, const BindValues* values) override;
    void run_batch(const std::string& sql, const std::vector<BindValues>& rows) override;

private:
    OracleBackend& connected();

    OracleSettings m_settings;
    int m_timeout;
    bool m_use_32bit;
    std::unique_ptr<OracleBackend> m_backend;
};

}  // namespace korval
