#pragma once
// The local SQLite database: the program's own store (imported tables, the register) and a source of
// queries. Opened by file URI with a busy time-out, so several workers can share one file.

#include "app_shell/source_settings.h"
#include "sources/abstract_db_worker.h"

#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korval {

struct SqliteApi;

// Whether a table import reached the database; `error` holds the engine's text when it did not.
struct ImportStatus {
    bool ok = true;
    std::string error;
};

using TableColumns = std::vector<std::pair<std::string, std::vector<std::string>>>;

class SQLiteWorker : public AbstractDBWorker {
public:
    // `uri` replaces the settings' file when given.
    SQLiteWorker(SQLiteSettings settings, int timeout, std::string uri = {});
    ~SQLiteWorker() override;

    // "file:///abs/path" for a path; a text that already begins with "file" is kept as it is.
    // "%", "?" and "#" of a file name are escaped, so they stay part of the name.
    static std::string file_uri(const std::string& path);
    // `uri` with its "mode" query parameter set to `mode` (other parameters kept).
    static std::string with_mode(const std::string& uri, const std::string& mode);
    // A quoted SQL identifier: double quotes, inner ones doubled.
    static std::string quoted_identifier(const std::string& name);
    // The text between two `quote` characters, inner ones doubled (SQL identifiers and literals).
    static std::string quoted(const std::string& text, char quote);

    const std::string& uri() const { return m_uri; }
    const SQLiteSettings& settings() const { return m_settings; }
    bool is_open() const override { return m_db != nullptr; }
    void commit() override;
    void rollback() override;

    // Whether the file opens read-write as a database (never creates it); a failure is logged.
    bool check_connect();

    // Table → column names, in the database's order.
    TableColumns get_all_table_columns();
    std::vector<std::string> get_table_columns(const std::string& table);

    // Replaces the table "БД_<table>" ("." → "_") by `rows` in one transaction; empty headers are
    // named by their position. A failure is rolled back, logged and returned.
    ImportStatus run_query_multi_insert(const std::string& table, const std::vector<std::string>& headers,
                                        const std::vector<BindValues>& rows);

    // Copies the open database into a new file at `path` (written beside it, then renamed into place).
    virtual void backup(const std::string& path);

protected:
    SQLiteWorker(SQLiteSettings settings, int timeout, std::string uri, const SqliteApi* api);

    void connect() override;
    void disconnect() override;
    DbResult run_statement(const std::string& sql, const BindValues* values) override;
    void run_batch(const std::string& sql, const std::vector<BindValues>& rows) override;

    // Called on every new connection before it is used (the encrypted form sets its key here).
    virtual void prepare_connection(sqlite3* db);
    // The engine the worker talks to; throws DbModuleMissingError when it could not be loaded.
    const SqliteApi& api() const;

    // Runs statements without results; throws DbError with the engine's text (never the statement).
    void exec(sqlite3* db, const std::string& sql) const;
    sqlite3* db() const { return m_db; }
    int timeout() const { return m_timeout; }
    // A new file beside `path`, renamed over it once complete.
    static std::string part_path(const std::string& path);
    static void finish_part(const std::string& part, const std::string& path);

    const SqliteApi* m_api;
    // Why the engine is missing, when `m_api` is null.
    std::string m_missing_engine;

private:
    sqlite3* open_connection(const std::string& uri, int flags);
    // Starts the implicit transaction before a statement that writes, as the scope commits it.
    void begin_if_writing(sqlite3_stmt* statement);

    SQLiteSettings m_settings;
    int m_timeout;
    std::string m_uri;
    sqlite3* m_db = nullptr;
};

}  // namespace korval
