#pragma once
// OrientDB through its HTTP interface (libcurl, Basic authentication, http or https). Neither of its
// wire forms carries bind values, so a template's placeholders are filled with string literals in
// OrientDB's own escaping: a value stays one literal whatever it holds.

#include "app_shell/source_settings.h"
#include "sources/abstract_db_worker.h"

#include <string>

namespace korval {

class OrientDBQueryAdapter : public QueryAdapter {
public:
    // The template with each "{name}" replaced by the value as a literal: text quoted, numbers and
    // truth values as they are, a missing value as ''.
    std::string fill(const std::string& query, const nlohmann::ordered_json& values);
    // 'text' with backslash, quote and control characters escaped.
    static std::string literal(const std::string& text);
};

class OrientDBWorker : public AbstractDBWorker {
public:
    OrientDBWorker(OrientDBSettings settings, int timeout);
    ~OrientDBWorker() override;

    // "scheme://host:port" from the server address: the host is the text before the first ":", the
    // port the number after the last one (2424 without one); an "http://" or "https://" prefix
    // chooses the scheme (http by default).
    static std::string base_url(const std::string& server_address);

    bool is_open() const override { return m_connected; }
    void commit() override {}
    void rollback() override {}

    DbResult execute(const std::string& query, const nlohmann::ordered_json& values = nullptr) override;
    void executemany(const std::string& query, const std::vector<nlohmann::ordered_json>& rows) override;
    // The answer's "result" rows; nothing for a statement that does not begin with SELECT.
    DbRows run_query(const std::string& query, const nlohmann::ordered_json& values = nullptr) override;

protected:
    void connect() override;
    void disconnect() override { m_connected = false; }
    DbResult run_statement(const std::string& sql, const BindValues* values) override;

private:
    // GET `path` below the base address; the body of a 2xx answer, else DbError.
    std::string get(const std::string& path) const;

    OrientDBSettings m_settings;
    int m_timeout;
    bool m_connected = false;
};

}  // namespace korval
