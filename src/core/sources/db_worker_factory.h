#pragma once
// Workers are made from a source section: the kind names the section ("SQLite", "Postgres", "Oracle",
// "OrientDB") and the section is read through its typed view.

#include "app_shell/source_settings.h"
#include "sources/abstract_db_worker.h"
#include "sources/sqlite_worker.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace korval {

class SQLiteFactory {
public:
    // The encrypted form when the section asks for encryption, else the plain one.
    static std::unique_ptr<SQLiteWorker> create_worker(const SQLiteSettings& settings, int timeout,
                                                       const std::string& uri = {});
};

class DBWorkerFactory {
public:
    // Fails with "Unsupported DBMS type: <kind>" for any other kind.
    static std::unique_ptr<AbstractDBWorker> create(const std::string& kind, const nlohmann::ordered_json& settings,
                                                    int timeout);
};

}  // namespace korval
