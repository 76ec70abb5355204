#pragma once
// A database worker is one short-lived connection for one piece of work. Every use is a scope
// (DbScope): open, run statements, then commit, or roll back when the scope ends by a failure, and
// close. A worker is never shared between threads.

#include "sources/db_errors.h"
#include "sources/db_value.h"
#include "sources/query_adapter.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace korval {

// What a statement answered: its columns (none for a statement that returns no rows) and its rows,
// one value per column, nulls included.
struct DbResult {
    bool has_columns = false;
    std::vector<std::string> columns;
    std::vector<std::vector<DbValue>> rows;
};

class AbstractDBWorker {
public:
    AbstractDBWorker(std::string display_name, std::unique_ptr<QueryAdapter> adapter);
    virtual ~AbstractDBWorker();
    AbstractDBWorker(const AbstractDBWorker&) = delete;
    AbstractDBWorker& operator=(const AbstractDBWorker&) = delete;

    const std::string& display_name() const { return m_display_name; }
    QueryAdapter& adapter() { return *m_adapter; }

    // Connects. A failure is logged and raised as DbConnectionError "Failed to open database: <name>"
    // (a missing client library as DbModuleMissingError).
    void open();
    // Commits, or rolls back when `failed`, then closes. A failed commit is raised after closing.
    void close(bool failed);
    virtual bool is_open() const = 0;

    // The template's placeholders become the adapter's markers and the values are bound in their
    // place; no values (absent or empty) runs the statement without binding.
    virtual DbResult execute(const std::string& query, const nlohmann::ordered_json& values = nullptr);
    // The template adapted once, then each row mapping bound in turn.
    virtual void executemany(const std::string& query, const std::vector<nlohmann::ordered_json>& rows);
    // Rows as column → value, null cells left out; a "$NAME" column stores its value for later
    // queries (never in the process environment).
    virtual DbRows run_query(const std::string& query, const nlohmann::ordered_json& values = nullptr);

    virtual void commit() = 0;
    virtual void rollback() = 0;

protected:
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    // Runs one statement with its markers already in the engine's form.
    virtual DbResult run_statement(const std::string& sql, const BindValues* values) = 0;
    // Runs one statement once per set of values (engines with a prepared form override this).
    virtual void run_batch(const std::string& sql, const std::vector<BindValues>& rows);
    // The failure text of a connection that could not be opened.
    virtual std::string open_failure_name() const { return m_display_name; }

private:
    std::string m_display_name;
    std::unique_ptr<QueryAdapter> m_adapter;
};

// Stores the "$" columns of answer rows and leaves out their null cells.
DbRows rows_from_result(const DbResult& result);

// The text of a cell as it is stored for "$" names and shown in logs of values.
std::string db_value_text(const DbValue& value);

// One piece of work on a worker: opens on construction; at the end of the scope commits and closes,
// or rolls back and closes when the scope is left by an exception. A failed commit is thrown from
// the end of the scope (never while another exception is in flight).
class DbScope {
public:
    explicit DbScope(AbstractDBWorker& worker);
    ~DbScope() noexcept(false);
    DbScope(const DbScope&) = delete;
    DbScope& operator=(const DbScope&) = delete;

    AbstractDBWorker& worker() { return m_worker; }
    AbstractDBWorker* operator->() { return &m_worker; }

private:
    AbstractDBWorker& m_worker;
    int m_exceptions;
};

}  // namespace korval
