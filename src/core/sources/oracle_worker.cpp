/*
 * Runs Oracle work through an OracleBackend, made on first connect when none was given; a worker
 * flagged for the 32-bit client never connects. Statements pass through connected(), which fails
 * instead of touching a missing or closed backend, while commit and rollback do nothing when
 * closed.
 */
#include "sources/oracle_worker.h"

namespace korval {

OracleWorker::OracleWorker(OracleSettings settings, int timeout, bool use_32bit, std::unique_ptr<OracleBackend> backend)
    : AbstractDBWorker("Oracle", std::make_unique<OracleQueryAdapter>()),
      m_settings(std::move(settings)),
      m_timeout(timeout),
      m_use_32bit(use_32bit),
      m_backend(std::move(backend)) {}

OracleWorker::~OracleWorker() {
    if (is_open()) close(true);
}

void OracleWorker::connect() {
    // The 32-bit client is an outside program; this process never loads it.
    if (m_use_32bit) return;
    // A given backend is kept; the build's default is made only when none was.
    if (!m_backend) m_backend = make_default_oracle_backend();
    m_backend->connect(m_settings, m_timeout);
}

void OracleWorker::disconnect() {
    if (m_backend) m_backend->close();
}

OracleBackend& OracleWorker::connected() {
    if (m_use_32bit) throw DbError("The 32-bit Oracle client runs only the connection test");
    if (!is_open()) throw DbError("connection already closed");
    return *m_backend;
}

void OracleWorker::commit() {
    if (is_open()) m_backend->commit();
}

void OracleWorker::rollback() {
    if (is_open()) m_backend->rollback();
}

DbResult OracleWorker::run_statement(const std::string& sql, const BindValues* values) {
    return connected().execute(sql, values);
}

void OracleWorker::run_batch(const std::string& sql, const std::vector<BindValues>& rows) {
    // An empty batch returns before connected(), so it cannot fail even when closed.
    if (rows.empty()) return;
    connected().execute_batch(sql, rows);
}

}  // namespace korval
