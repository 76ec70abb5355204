#pragma once
// The encrypted local database (SQLCipher). The key is set on every connection as a quoted literal
// and never logged. Encrypting and decrypting write whole copies of the database.

#include "sources/sqlite_worker.h"

namespace korval {

class SQLiteCipherWorker : public SQLiteWorker {
public:
    SQLiteCipherWorker(SQLiteSettings settings, int timeout, std::string uri = {});

    // Whether the SQLCipher engine can be loaded here; `why` says why not.
    static bool available(std::string* why = nullptr);
    // An SQL string literal: single quotes, inner ones doubled.
    static std::string quoted_literal(const std::string& text);

    // Writes an encrypted copy of the plain database to `path` with the section's password. Refuses
    // a path holding "'" and an empty password; a failure is logged and answered false.
    bool encrypt(const std::string& path);
    // Inside an open scope: writes a plain copy of the encrypted database to `path`.
    void decrypt(const std::string& path);
    // The copy is encrypted with the same key.
    void backup(const std::string& path) override;

protected:
    void prepare_connection(sqlite3* db) override;
    std::string open_failure_name() const override { return uri(); }

private:
    // Copies the open database into a new file at `path` under `key` ("" writes a plain file).
    void export_copy(sqlite3* db, const std::string& path, const std::string& key);
};

}  // namespace korval
