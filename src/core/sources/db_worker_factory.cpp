/*
 * Maps a source kind name to a concrete database worker, reading the JSON section through that
 * kind's typed settings before the worker is constructed; for SQLite it also chooses between the
 * plain and the encrypted worker.
 */
#include "sources/db_worker_factory.h"

#include "sources/oracle_worker.h"
#include "sources/orientdb_worker.h"
#include "sources/postgres_worker.h"
#include "sources/sqlite_cipher_worker.h"

#include <stdexcept>

namespace korval {

std::unique_ptr<SQLiteWorker> SQLiteFactory::create_worker(const SQLiteSettings& settings, int timeout,
                                                           const std::string& uri) {
    // The encrypted worker is returned through a SQLiteWorker pointer, so callers see one type
    // either way; uri is passed to both unchanged.
    if (settings.use_encryption) return std::make_unique<SQLiteCipherWorker>(settings, timeout, uri);
    return std::make_unique<SQLiteWorker>(settings, timeout, uri);
}

std::unique_ptr<AbstractDBWorker> DBWorkerFactory::create(const std::string& kind, const nlohmann::ordered_json& settings,
                                                          int timeout) {
    // Kind names are compared exactly, so "sqlite" in lowercase reaches the exception below.
    if (kind == "SQLite") return SQLiteFactory::create_worker(SQLiteSettings::from_json(settings), timeout);
    if (kind == "Postgres") return std::make_unique<PostgresWorker>(PostgresSettings::from_json(settings), timeout);
    if (kind == "OrientDB") return std::make_unique<OrientDBWorker>(OrientDBSettings::from_json(settings), timeout);
    // The query path always uses the client in this process; the 32-bit client is for the
    // connection test alone.
    if (kind == "Oracle") return std::make_unique<OracleWorker>(OracleSettings::from_json(settings), timeout);
    throw std::invalid_argument("Unsupported DBMS type: " + kind);
}

}  // namespace korval
