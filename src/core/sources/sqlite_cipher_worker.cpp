/*
 * Extends the SQLite worker to the SQLCipher engine. The constructor takes the loaded cipher
 * table, or a null one; in that case the reason is kept in m_missing_engine, and api() reports it
 * on first use. Each connection receives its key through prepare_connection before anything else
 * reads the file. Encrypting, decrypting and the fallback backup all go through export_copy. It
 * attaches a new part file under a given key, runs sqlcipher_export into it, and then moves the
 * finished file over the target path.
 */
#include "sources/sqlite_cipher_worker.h"

#include "app_shell/logger.h"
#include "common/path_text.h"
#include "sources/sqlite_api.h"

#include <filesystem>

namespace korval {

namespace {

void refuse_quote(const std::string& path) {
    // Paths are spliced into ATTACH statements as SQL literals, and this check refuses any that
    // hold a single quote before SQL is built.
    if (path.find('\'') != std::string::npos) throw DbError("Path must not contains \"'\".");
}

}  // namespace

SQLiteCipherWorker::SQLiteCipherWorker(SQLiteSettings settings, int timeout, std::string uri)
    : SQLiteWorker(std::move(settings), timeout, std::move(uri), SqliteApi::cipher()) {
    // The engine was already requested in the initializer; this second call only fills in the
    // reason it is missing.
    if (!m_api) SqliteApi::cipher(&m_missing_engine);
}

bool SQLiteCipherWorker::available(std::string* why) { return SqliteApi::cipher(why) != nullptr; }

std::string SQLiteCipherWorker::quoted_literal(const std::string& text) { return quoted(text, '\''); }

void SQLiteCipherWorker::prepare_connection(sqlite3* db) {
    // Runs before any other statement on the connection, so the schema read in open_connection
    // already happens under the key.
    exec(db, "PRAGMA key = " + quoted_literal(settings().password) + ";");
}

void SQLiteCipherWorker::export_copy(sqlite3* db, const std::string& path, const std::string& key) {
    const std::string part = part_path(path);
    refuse_quote(part);
    // An empty key makes the attached file plain, which is how decrypt writes an unencrypted copy.
    exec(db, "ATTACH DATABASE " + quoted_literal(part) + " AS korval_copy KEY " + quoted_literal(key) + ";");
    try {
        exec(db, "SELECT sqlcipher_export('korval_copy');");
    } catch (...) {
        try {
            exec(db, "DETACH DATABASE korval_copy;");
        } catch (...) {
        }
        std::error_code error;
        std::filesystem::remove(utf8_path(part), error);
        throw;
    }
    exec(db, "DETACH DATABASE korval_copy;");
    finish_part(part, path);
}

bool SQLiteCipherWorker::encrypt(const std::string& path) {
    refuse_quote(path);
    if (settings().password.empty()) throw DbError("Encryption password must not be empty.");
    sqlite3* plain = nullptr;
    try {
        const SqliteApi& engine = api();
        // The database itself must exist ("mode=rw"); the attached copy takes the connection's flags,
        // which allow creating it.
        const std::string existing = with_mode(uri(), "rw");
        // This is a separate connection with no key set, because the source being encrypted is the
        // plain database and m_db is not used.
        if (engine.open_v2(existing.c_str(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                           nullptr) != SQLITE_OK)
            throw DbError(plain ? engine.errmsg(plain) : "out of memory");
        engine.busy_timeout(plain, timeout() * 1000);
        export_copy(plain, path, settings().password);
        engine.close_v2(plain);
    } catch (const DbModuleMissingError&) {
        throw;
    } catch (const std::exception& error) {
        log().error(percent_format("Encryption database error: %s", {error.what()}));
        // The successful path closed the connection already; this closes it when the open or the
        // export failed.
        if (plain) api().close_v2(plain);
        return false;
    }
    log().info("Encryption database complete");
    return true;
}

void SQLiteCipherWorker::decrypt(const std::string& path) {
    refuse_quote(path);
    if (!db()) throw DbError("Cannot operate on a closed database.");
    export_copy(db(), path, "");
}

void SQLiteCipherWorker::backup(const std::string& path) {
    if (!db()) throw DbError("Cannot operate on a closed database.");
    // Pages are copied under the same key, without rebuilding the tables as an export does. The engine
    // copies pages only between files of one page layout; should it refuse, or the copy fail, the
    // export writes the copy row by row.
    try {
        // The base backup calls prepare_connection on the target, so the page copy gets the same
        // key.
        SQLiteWorker::backup(path);
        return;
    } catch (const DbError& error) {
        log().warning(percent_format("Encrypted backup page by page failed, exporting instead: %s", {error.what()}));
    }
    export_copy(db(), path, settings().password);
}

}  // namespace korval
