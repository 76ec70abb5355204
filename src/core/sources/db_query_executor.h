#pragma once
// Database templates: one worker, and so one connection, per node. A connection that cannot be
// opened is raised (DbConnectionError) for the caller to report for that node; a statement that
// fails gives the node one error row.

#include "sources/abstract_db_worker.h"
#include "sources/query_executor.h"

#include <memory>
#include <string>

namespace korval {

class DBQueryExecutor : public AbstractQueryExecutor {
public:
    // `kind`: "SQLite", "Postgres", "Oracle" or "OrientDB".
    DBQueryExecutor(std::string kind, nlohmann::ordered_json settings, double timeout,
                    ExecutorEnvironment environment = {});

    AnswerRows execute(const QueryNode& node, const QueryParams& params) override;

    const std::string& kind() const { return m_kind; }

    // Cells made displayable: dates "%d.%m.%Y", date-times "%Y-%m-%d %H:%M:%S" (fraction and zone
    // dropped), bytes as text when they are UTF-8, else as "0x" and hexadecimal digits.
    static AnswerRows answer_rows(const DbRows& rows);

protected:
    // The worker for one node; opened by the caller.
    virtual std::unique_ptr<AbstractDBWorker> make_worker();
    // The rows before they are made displayable (Oracle turns image bytes into files here).
    virtual void prepare_rows(DbRows& rows);

private:
    std::string m_kind;
};

class SQLiteQueryExecutor : public DBQueryExecutor {
public:
    SQLiteQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {})
        : DBQueryExecutor("SQLite", std::move(settings), timeout, std::move(environment)) {}
};

class PostgresQueryExecutor : public DBQueryExecutor {
public:
    PostgresQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {})
        : DBQueryExecutor("Postgres", std::move(settings), timeout, std::move(environment)) {}
};

class OrientDBQueryExecutor : public DBQueryExecutor {
public:
    OrientDBQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {})
        : DBQueryExecutor("OrientDB", std::move(settings), timeout, std::move(environment)) {}
    AnswerRows execute(const QueryNode& node, const QueryParams& params) override;
};

class OracleQueryExecutor : public DBQueryExecutor {
public:
    OracleQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {})
        : DBQueryExecutor("Oracle", std::move(settings), timeout, std::move(environment)) {}

    // Every "ICON" cell that holds bytes: each distinct content written once to "<uuid>.jpeg" in
    // `folder`, the cell replaced by that file's path. Returns the number of files written.
    static std::size_t write_icon_files(DbRows& rows, const std::string& folder);

protected:
    void prepare_rows(DbRows& rows) override;
};

}  // namespace korval
