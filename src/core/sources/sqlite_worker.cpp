/*
 * Runs the local database through a SqliteApi table, so one worker class serves the plain engine
 * and, through its subclass, the cipher engine. connect opens the file URI built from the settings
 * and lets prepare_connection add engine-specific setup. It then proves the file readable and
 * registers the SQL functions; statements afterwards run on m_db. Writing statements open a
 * transaction in begin_if_writing, and commit and rollback end it only when one is open. Imports
 * run inside a savepoint, and backups are written to a .part file that is renamed into place only
 * when complete.
 */
#include "sources/sqlite_worker.h"

#include "app_shell/logger.h"
#include "common/path_text.h"
#include "sources/sqlite_api.h"
#include "sources/sqlite_functions.h"

#include <cctype>
#include <chrono>
#include <thread>
#include <filesystem>
#include <system_error>

namespace korval {

namespace fs = std::filesystem;

namespace {

// A prepared statement finalized at the end of its scope.
class Statement {
public:
    // The SQL length is passed explicitly, and `tail` is set just past the first statement.
    Statement(const SqliteApi& api, sqlite3* db, const std::string& sql) : m_api(api) {
        const char* tail = nullptr;
        if (api.prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_statement, &tail) != SQLITE_OK)
            throw DbError(api.errmsg(db));
        // One statement a call: what follows the first may only be blanks and semicolons.
        for (const char* rest = tail; rest && *rest; ++rest) {
            // For example, "SELECT 1; ;" passes, but "SELECT 1; SELECT 2" is refused.
            if (!std::isspace(static_cast<unsigned char>(*rest)) && *rest != ';')
                throw DbError("You can only execute one statement at a time.");
        }
    }
    ~Statement() {
        // The pointer stays null when preparing failed, or when the engine found no statement in
        // the text.
        if (m_statement) m_api.finalize(m_statement);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }

private:
    const SqliteApi& m_api;
    sqlite3_stmt* m_statement = nullptr;
};

// Binds one value per marker. Texts are bound without copying: `values` outlives the step.
void bind_values(const SqliteApi& api, sqlite3* db, sqlite3_stmt* statement, const BindValues& values) {
    // The count must match exactly, so a statement without markers accepts only an empty list.
    const int count = api.bind_parameter_count(statement);
    if (count != static_cast<int>(values.size()))
        throw DbError("Incorrect number of bindings supplied. The current statement uses " + std::to_string(count) +
                      ", and there are " + std::to_string(values.size()) + " supplied.");
    for (int index = 0; index < count; ++index) {
        const nlohmann::ordered_json& value = values[static_cast<std::size_t>(index)];
        int result = SQLITE_OK;
        switch (value.type()) {
        case nlohmann::json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            result = api.bind_text(statement, index + 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        case nlohmann::json::value_t::number_integer:
            result = api.bind_int64(statement, index + 1, value.get<std::int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // Values above INT64_MAX are bound as their decimal text, so 18446744073709551615
            // becomes the text "18446744073709551615", copied because the string is local.
            if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
                result = api.bind_int64(statement, index + 1, static_cast<std::int64_t>(number));
            } else {
                const std::string text = std::to_string(number);
                result = api.bind_text(statement, index + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case nlohmann::json::value_t::number_float:
            result = api.bind_double(statement, index + 1, value.get<double>());
            break;
        case nlohmann::json::value_t::boolean:
            result = api.bind_int64(statement, index + 1, value.get<bool>() ? 1 : 0);
            break;
        case nlohmann::json::value_t::null:
            // JSON null is bound as empty text, not as SQL NULL.
            result = api.bind_text(statement, index + 1, "", 0, SQLITE_STATIC);
            break;
        default: {
            // Arrays and objects are bound as their JSON text, so [1,2] becomes "[1,2]".
            const std::string text = value.dump();
            result = api.bind_text(statement, index + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        }
        if (result != SQLITE_OK) throw DbError(api.errmsg(db));
    }
}

DbValue column_value(const SqliteApi& api, sqlite3_stmt* statement, int column) {
    // The branch follows the storage class of this particular cell, not the column's declared
    // type.
    switch (api.column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(api.column_int64(statement, column));
    case SQLITE_FLOAT:
        return api.column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(api.column_text(statement, column));
        // The length comes from column_bytes, so text holding NUL bytes is kept whole.
        return std::string(text, static_cast<std::size_t>(api.column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const unsigned char*>(api.column_blob(statement, column));
        const int size = api.column_bytes(statement, column);
        return DbBytes{std::vector<unsigned char>(data, data + size)};
    }
    default:
        return DbNull{};
    }
}

// rfind at position 0 is a prefix test, so "file:a.db" is passed through unchanged.
bool starts_with_file(const std::string& text) { return text.rfind("file", 0) == 0; }

}  // namespace

SQLiteWorker::SQLiteWorker(SQLiteSettings settings, int timeout, std::string uri)
    : SQLiteWorker(std::move(settings), timeout, std::move(uri), &SqliteApi::plain()) {}

// An empty uri falls back to the settings' db_path, and either form goes through file_uri.
SQLiteWorker::SQLiteWorker(SQLiteSettings settings, int timeout, std::string uri, const SqliteApi* api)
    : AbstractDBWorker("SQLite", std::make_unique<SQLiteQueryAdapter>()),
      m_api(api),
      m_settings(std::move(settings)),
      m_timeout(timeout),
      m_uri(file_uri(uri.empty() ? m_settings.db_path : uri)) {}

SQLiteWorker::~SQLiteWorker() {
    // A worker left open by a caller is closed without committing.
    if (m_db) close(true);
}

std::string SQLiteWorker::file_uri(const std::string& path) {
    if (starts_with_file(path)) return path;
    std::error_code error;
    fs::path absolute = fs::absolute(utf8_path(path), error);
    // When the absolute path cannot be formed, the path is used as it was given.
    if (error) absolute = utf8_path(path);
    std::string text = generic_path_utf8(absolute.lexically_normal());
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '%') escaped += "%25";
        else if (c == '?') escaped += "%3F";
        else if (c == '#') escaped += "%23";
        else escaped += c;
    }
    return escaped.front() == '/' ? "file://" + escaped : "file:///" + escaped;
}

std::string SQLiteWorker::with_mode(const std::string& uri, const std::string& mode) {
    const std::size_t fragment = uri.find('#');
    const std::string head = uri.substr(0, fragment);
    const std::string tail = fragment == std::string::npos ? "" : uri.substr(fragment);
    const std::size_t query = head.find('?');
    std::string result = head.substr(0, query);
    std::string separator = "?";
    if (query != std::string::npos) {
        std::size_t at = query + 1;
        // Using <= lets the last parameter be read, and the empty pieces this produces are skipped
        // at the check below.
        while (at <= head.size()) {
            std::size_t end = head.find('&', at);
            if (end == std::string::npos) end = head.size();
            const std::string parameter = head.substr(at, end - at);
            if (!parameter.empty() && parameter.rfind("mode=", 0) != 0) {
                result += separator + parameter;
                separator = "&";
            }
            at = end + 1;
        }
    }
    return result + separator + "mode=" + mode + tail;
}

// Doubles each quote character, so quoted("it's", '\'') gives 'it''s'.
std::string SQLiteWorker::quoted(const std::string& text, char quote) {
    std::string result(1, quote);
    for (const char c : text) {
        if (c == quote) result += quote;
        result += c;
    }
    return result + quote;
}

std::string SQLiteWorker::quoted_identifier(const std::string& name) { return quoted(name, '"'); }

const SqliteApi& SQLiteWorker::api() const {
    // Every use of the engine goes through here, so a worker without its engine fails with the
    // stored reason instead of dereferencing null.
    if (!m_api) throw DbModuleMissingError(m_missing_engine);
    return *m_api;
}

sqlite3* SQLiteWorker::open_connection(const std::string& uri, int flags) {
    const SqliteApi& engine = api();
    sqlite3* db = nullptr;
    // SQLITE_OPEN_URI is always added, so the file: forms built above are parsed as URIs.
    const int result = engine.open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
    if (result != SQLITE_OK) {
        // The engine can return a handle even when opening fails, and that handle must still be
        // closed; a null handle means the engine could not allocate one.
        const std::string message = db ? engine.errmsg(db) : "out of memory";
        if (db) engine.close_v2(db);
        throw DbError(message);
    }
    try {
        // The time-out is held in seconds, and the engine takes milliseconds.
        engine.busy_timeout(db, m_timeout * 1000);
        prepare_connection(db);
        // Reading the schema proves the file is a database (and, encrypted, that the key fits).
        exec(db, "SELECT count(*) FROM sqlite_master;");
    } catch (...) {
        // Any failure in the setup closes the handle before rethrowing, so no half-prepared
        // connection escapes.
        engine.close_v2(db);
        throw;
    }
    return db;
}

void SQLiteWorker::prepare_connection(sqlite3*) {}

void SQLiteWorker::connect() {
    sqlite3* db = open_connection(m_uri, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // When registration fails, the connection is closed and m_db keeps its previous value; m_db is
    // set only at the end.
    if (!register_sqlite_functions(api(), db)) {
        const std::string message = api().errmsg(db);
        api().close_v2(db);
        throw DbError(message);
    }
    m_db = db;
}

void SQLiteWorker::disconnect() {
    if (!m_db) return;
    api().close_v2(m_db);
    m_db = nullptr;
}

void SQLiteWorker::exec(sqlite3* db, const std::string& sql) const {
    char* message = nullptr;
    if (api().exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message buffer from exec is preferred, with errmsg used when none was produced.
        std::string text = message ? message : api().errmsg(db);
        // The engine's buffer is released by the engine that made it.
        if (message) api().free_memory(message);
        throw DbError(text);
    }
}

void SQLiteWorker::begin_if_writing(sqlite3_stmt* statement) {
    // Only a statement that may write starts a transaction, and only while none is open. Its
    // changes therefore stay pending until commit or rollback.
    if (!api().stmt_readonly(statement) && api().get_autocommit(m_db)) exec(m_db, "BEGIN");
}

DbResult SQLiteWorker::run_statement(const std::string& sql, const BindValues* values) {
    if (!m_db) throw DbError("Cannot operate on a closed database.");
    const SqliteApi& engine = api();
    Statement statement(engine, m_db, sql);
    // With no values supplied, each marker present is bound to empty text, so such a statement
    // still runs.
    if (values) bind_values(engine, m_db, statement.get(), *values);
    else if (engine.bind_parameter_count(statement.get()) > 0)
        bind_values(engine, m_db, statement.get(), BindValues(engine.bind_parameter_count(statement.get()), ""));
    // BEGIN must come before the first step for the write to fall inside the transaction.
    begin_if_writing(statement.get());
    DbResult result;
    const int columns = engine.column_count(statement.get());
    // has_columns tells a statement whose columns produced no rows apart from one that returns no
    // columns at all.
    result.has_columns = columns > 0;
    for (int column = 0; column < columns; ++column) {
        const char* name = engine.column_name(statement.get(), column);
        result.columns.emplace_back(name ? name : "");
    }
    for (;;) {
        const int step = engine.step(statement.get());
        if (step == SQLITE_DONE) break;
        // On a step error the exception leaves, and the Statement destructor finalizes the
        // statement.
        if (step != SQLITE_ROW) throw DbError(engine.errmsg(m_db));
        std::vector<DbValue> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) row.push_back(column_value(engine, statement.get(), column));
        result.rows.push_back(std::move(row));
    }
    return result;
}

void SQLiteWorker::run_batch(const std::string& sql, const std::vector<BindValues>& rows) {
    if (!m_db) throw DbError("Cannot operate on a closed database.");
    const SqliteApi& engine = api();
    Statement statement(engine, m_db, sql);
    // One transaction check covers the whole batch, because every row runs the same statement.
    begin_if_writing(statement.get());
    for (const BindValues& row : rows) {
        bind_values(engine, m_db, statement.get(), row);
        int step = engine.step(statement.get());
        while (step == SQLITE_ROW) step = engine.step(statement.get());
        if (step != SQLITE_DONE) {
            const std::string message = engine.errmsg(m_db);
            engine.reset(statement.get());
            throw DbError(message);
        }
        // A reset is needed before the next row's values can be bound and stepped.
        engine.reset(statement.get());
    }
}

void SQLiteWorker::commit() {
    // Autocommit is off only while a transaction is open, so commit with nothing open does
    // nothing.
    if (m_db && !api().get_autocommit(m_db)) exec(m_db, "COMMIT");
}

void SQLiteWorker::rollback() {
    if (m_db && !api().get_autocommit(m_db)) exec(m_db, "ROLLBACK");
}

bool SQLiteWorker::check_connect() {
    try {
        // A separate connection opened with mode=rw makes a missing file fail instead of being
        // created, and m_db is left untouched.
        sqlite3* db = open_connection(with_mode(m_uri, "rw"), SQLITE_OPEN_READWRITE);
        api().close_v2(db);
        return true;
    } catch (const std::exception& error) {
        log().error(percent_format("Database connect checking error: %s", {error.what()}));
        return false;
    }
}

TableColumns SQLiteWorker::get_all_table_columns() {
    TableColumns tables;
    for (const DbRow& row : run_query("SELECT name FROM sqlite_master WHERE type = 'table';")) {
        if (row.empty()) continue;
        const std::string name = db_value_text(row.front().second);
        tables.emplace_back(name, get_table_columns(name));
    }
    return tables;
}

std::vector<std::string> SQLiteWorker::get_table_columns(const std::string& table) {
    // The name is an identifier, quoted: imported tables hold blanks, quotes and Cyrillic.
    const DbResult result = run_statement("PRAGMA table_info(" + quoted_identifier(table) + ");", nullptr);
    std::vector<std::string> columns;
    for (const auto& row : result.rows) {
        // Column 1 of table_info holds the column name.
        if (row.size() > 1) columns.push_back(db_value_text(row[1]));
    }
    return columns;
}

ImportStatus SQLiteWorker::run_query_multi_insert(const std::string& table, const std::vector<std::string>& headers,
                                                  const std::vector<BindValues>& rows) {
    std::string name = "БД_" + table;
    // Dots become underscores, so table "a.b" is imported as "БД_a_b".
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    std::string columns;
    std::string markers;
    for (std::size_t index = 0; index < headers.size(); ++index) {
        if (index) {
            columns += ", ";
            markers += ", ";
        }
        // An empty header takes its position as its name, so headers {"", "x"} give columns "0"
        // and "x".
        columns += quoted_identifier(headers[index].empty() ? std::to_string(index) : headers[index]);
        markers += "?";
    }
    const std::string quoted = quoted_identifier(name);
    try {
        if (!m_db) throw DbError("Cannot operate on a closed database.");
        // A savepoint is the transaction when none is open and nests inside the scope's own otherwise.
        exec(m_db, "SAVEPOINT korval_import");
        try {
            exec(m_db, "DROP TABLE IF EXISTS " + quoted + ";");
            exec(m_db, "CREATE TABLE " + quoted + " (" + columns + ");");
            run_batch("INSERT INTO " + quoted + " VALUES (" + markers + ");", rows);
            exec(m_db, "RELEASE korval_import");
        } catch (...) {
            try {
                // ROLLBACK TO undoes the drop, create and inserts, and RELEASE then removes the
                // savepoint. Errors here are ignored so that the original error is rethrown.
                exec(m_db, "ROLLBACK TO korval_import");
                exec(m_db, "RELEASE korval_import");
            } catch (...) {
            }
            throw;
        }
    } catch (const std::exception& error) {
        log().error(percent_format("Error export %s to dbms: %s", {table, error.what()}));
        // Failures are reported in the returned status with their message instead of being thrown.
        return {false, error.what()};
    }
    return {};
}

std::string SQLiteWorker::part_path(const std::string& path) {
    const std::string part = path + ".part";
    std::error_code error;
    // A stale part file left by an earlier attempt is removed first.
    fs::remove(utf8_path(part), error);
    return part;
}

void SQLiteWorker::finish_part(const std::string& part, const std::string& path) {
    std::error_code error;
    // When the rename fails, the part file is removed and the target path keeps whatever it held
    // before.
    fs::rename(utf8_path(part), utf8_path(path), error);
    if (error) {
        fs::remove(utf8_path(part), error);
        throw DbError("Cannot write the backup file " + path);
    }
}

void SQLiteWorker::backup(const std::string& path) {
    if (!m_db) throw DbError("Cannot operate on a closed database.");
    const SqliteApi& engine = api();
    const std::string part = part_path(path);
    sqlite3* target = nullptr;
    // The part file is opened by plain path without SQLITE_OPEN_URI, so it is created when it is
    // missing.
    if (engine.open_v2(part.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = target ? engine.errmsg(target) : "out of memory";
        if (target) engine.close_v2(target);
        throw DbError(message);
    }
    std::string failure;
    // The copy is opened as this worker opens its database: an encrypted one gets the same key.
    try {
        // The failure is recorded instead of thrown, so the single close below still runs.
        prepare_connection(target);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    sqlite3_backup* copy = nullptr;
    if (failure.empty()) {
        copy = engine.backup_init(target, "main", m_db, "main");
        if (!copy) failure = engine.errmsg(target);
    }
    if (copy) {
        // The whole file in one step: the same result as page by page, without re-reading the source.
        // A writer holding the file is waited for as long as the busy time-out allows.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(m_timeout);
        int step = SQLITE_OK;
        do {
            // A page count of -1 asks the engine to copy all remaining pages in one step.
            step = engine.backup_step(copy, -1);
            if ((step == SQLITE_BUSY || step == SQLITE_LOCKED) && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            else if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
                break;
        } while (step != SQLITE_DONE && (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED));
        // backup_finish is always called, releasing the backup object even after a failure.
        const int finished = engine.backup_finish(copy);
        if (step != SQLITE_DONE || finished != SQLITE_OK)
            failure = step == SQLITE_BUSY || step == SQLITE_LOCKED ? "database is locked" : engine.errmsg(target);
    }
    engine.close_v2(target);
    if (!failure.empty()) {
        std::error_code error;
        // A failed copy removes its part file, so a partial backup never replaces the target.
        fs::remove(utf8_path(part), error);
        throw DbError(failure);
    }
    finish_part(part, path);
}

}  // namespace korval
