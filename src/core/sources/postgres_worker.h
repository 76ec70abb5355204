#pragma once
// PostgreSQL through libpq. Templates carry "%s" markers, numbered "$n" at the driver; values travel
// as text with their own type (numbers as numbers, truth values as bool), and answers are typed by
// their column types, so dates and timestamps reach the executors as dates.

#include "app_shell/source_settings.h"
#include "sources/abstract_db_worker.h"

#include <string>

struct pg_conn;

namespace korval {

class PostgresWorker : public AbstractDBWorker {
public:
    PostgresWorker(PostgresSettings settings, int timeout);
    ~PostgresWorker() override;

    // "host[:port]" → (host, port); the port is empty when the address names none.
    static std::pair<std::string, std::string> split_address(const std::string& address);

    bool is_open() const override { return m_connection != nullptr; }
    void commit() override;
    void rollback() override;

protected:
    void connect() override;
    void disconnect() override;
    DbResult run_statement(const std::string& sql, const BindValues* values) override;
    void run_batch(const std::string& sql, const std::vector<BindValues>& rows) override;

private:
    // The transaction of the scope starts with its first statement.
    void begin_if_idle();

    PostgresSettings m_settings;
    int m_timeout;
    pg_conn* m_connection = nullptr;
    bool m_in_transaction = false;
};

// The answer cell of a column of type `type_oid`, read from the server's text form.
DbValue postgres_cell(unsigned type_oid, const char* text, int length);

}  // namespace korval
