/*
 * Sends OrientDB statements as HTTP GET requests through libcurl: connect checks the database at
 * /connect, and run_query fills a template's placeholders with literals, sends it to /query and
 * turns the JSON answer's "result" records into rows. No value is ever bound, so fill and literal
 * keep each value one quoted literal. The only connection state is the m_connected flag.
 */
#include "sources/orientdb_worker.h"

#include "app_shell/error_report.h"
#include "app_shell/logger.h"
#include "common/number_text.h"
#include "sources/value_store.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

namespace korval {

namespace {

// Numbers go unquoted, booleans as words, strings through literal, null as the empty literal '',
// and arrays or objects as their JSON text quoted, so [1,2] becomes '[1,2]'.
std::string value_literal(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return value.dump();
    case nlohmann::json::value_t::number_float:
        return number_to_text(value.get<double>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string:
        return OrientDBQueryAdapter::literal(value.get<std::string>());
    case nlohmann::json::value_t::null:
        return "''";
    default:
        return OrientDBQueryAdapter::literal(value.dump());
    }
}

// An unsigned number above INT64_MAX, an array or an object stays as its JSON text; other JSON
// types map to the matching cell type.
DbValue json_cell(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return DbNull{};
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(number);
        return value.dump();
    }
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    default:
        return value.dump();
    }
}

// Skips leading blanks and compares only six letters in any case, so "SELECT*" also counts.
bool is_select(const std::string& query) {
    std::size_t at = 0;
    while (at < query.size() && std::isspace(static_cast<unsigned char>(query[at]))) ++at;
    static const std::string word = "select";
    if (query.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(query[at + i])) != word[i]) return false;
    }
    return true;
}

// libcurl's write callback: appends each chunk to the string given as WRITEDATA and reports every
// byte taken, else curl aborts the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

}  // namespace

// For example O'Neil becomes 'O\'Neil', and a line break becomes the two characters \n.
std::string OrientDBQueryAdapter::literal(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '\'': quoted += "\\'"; break;
        case '"': quoted += "\\\""; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default: quoted += c;
        }
    }
    return quoted + "'";
}

std::string OrientDBQueryAdapter::fill(const std::string& query, const nlohmann::ordered_json& values) {
    // The same placeholders the markers of the SQL engines replace: "{", one or more characters other
    // than "}", "}".
    adapt_query(query);
    // A null set of values is read as an empty object, leaving every placeholder ''.
    const BindValues bound = adapt_params(values.is_null() ? nlohmann::ordered_json::object() : values);
    std::string filled;
    filled.reserve(query.size() + 16);
    std::size_t at = 0;
    std::size_t index = 0;
    // Placeholders are filled in order, not by name: the n-th gets bound[n], so "a = {x} and b =
    // {y}" with 1 and "q" gives "a = 1 and b = 'q'". An empty "{}" is copied and takes no value;
    // an unclosed "{" ends the scan.
    while (at < query.size()) {
        const std::size_t open = query.find('{', at);
        const std::size_t close = open == std::string::npos ? open : query.find('}', open + 1);
        if (open == std::string::npos || close == std::string::npos) break;
        if (close == open + 1) {
            filled.append(query, at, close + 1 - at);
            at = close + 1;
            continue;
        }
        filled.append(query, at, open - at);
        // Placeholders beyond the bound values become ''.
        filled += index < bound.size() ? value_literal(bound[index]) : "''";
        ++index;
        at = close + 1;
    }
    filled.append(query, at, std::string::npos);
    return filled;
}

OrientDBWorker::OrientDBWorker(OrientDBSettings settings, int timeout)
    : AbstractDBWorker("OrientDB", std::make_unique<OrientDBQueryAdapter>()),
      m_settings(std::move(settings)),
      m_timeout(timeout) {}

OrientDBWorker::~OrientDBWorker() = default;

std::string OrientDBWorker::base_url(const std::string& server_address) {
    std::string scheme = "http";
    std::string address = server_address;
    for (const char* prefix : {"http://", "https://"}) {
        const std::string text = prefix;
        if (address.rfind(text, 0) == 0) {
            scheme = text.substr(0, text.size() - 3);
            address = address.substr(text.size());
        }
    }
    while (!address.empty() && address.back() == '/') address.pop_back();
    const std::size_t first = address.find(':');
    if (first == std::string::npos) return scheme + "://" + address + ":2424";
    const std::string port = address.substr(address.rfind(':') + 1);
    return scheme + "://" + address.substr(0, first) + ":" + port;
}

std::string OrientDBWorker::get(const std::string& path) const {
    // curl_global_init runs once per process; each call uses its own easy handle, freed by the
    // unique_ptr even when a throw leaves early.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw DbError("curl_easy_init failed");
    const std::string url = base_url(m_settings.server_address) + path;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_USERNAME, m_settings.username.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, m_settings.password.c_str());
    // A timeout of zero or less becomes 0, which libcurl reads as no limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(m_timeout > 0 ? m_timeout : 0));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Credentials go to the configured server only: no redirects, and https is verified.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) throw DbError(error[0] ? error : curl_easy_strerror(code));
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Any answer outside 2xx fails with its status and at most 300 characters of its body.
    if (status < 200 || status >= 300)
        throw DbError("OrientDB answered " + std::to_string(status) + ": " + body.substr(0, 300));
    return body;
}

// The /connect request proves the address, credentials and database name; m_connected is set only
// after it returns without throwing.
void OrientDBWorker::connect() {
    if (!m_settings.use_http)
        throw DbModuleMissingError("OrientDB binary protocol is not supported: turn on \"HTTP-соединение\"");
    get("/connect/" + percent_quote(m_settings.db_name, {}));
    m_connected = true;
}

DbRows OrientDBWorker::run_query(const std::string& query, const nlohmann::ordered_json& values) {
    if (!m_connected) throw DbError("Cannot operate on a closed database.");
    auto& adapter = static_cast<OrientDBQueryAdapter&>(this->adapter());
    const std::string sql = adapter.fill(query, values);
    const std::string body = get("/query/" + percent_quote(m_settings.db_name, {}) + "/sql/" + percent_quote(sql, {}));
    // The SELECT test reads the template, not the filled text; any other statement returns no
    // rows, whatever the body holds.
    if (!is_select(query)) return {};
    const auto answer = nlohmann::ordered_json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) throw DbError("OrientDB answer is not a JSON object");
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_array()) return {};
    DbRows rows;
    // Records that are not objects are skipped; each other becomes a one-row result converted
    // alone by rows_from_result, its columns in the key order the answer gave, so records may
    // differ in their columns.
    for (const auto& record : *result) {
        if (!record.is_object()) continue;
        DbResult one;
        one.has_columns = true;
        std::vector<DbValue> cells;
        for (const auto& [name, value] : record.items()) {
            one.columns.push_back(name);
            cells.push_back(json_cell(value));
        }
        one.rows.push_back(std::move(cells));
        DbRows converted = rows_from_result(one);
        rows.push_back(std::move(converted.front()));
    }
    return rows;
}

DbResult OrientDBWorker::execute(const std::string& query, const nlohmann::ordered_json& values) {
    run_query(query, values);
    log().info("Execute query complete");
    return {};
}

// One request per row; the first failure stops the rest, and earlier rows stay done.
void OrientDBWorker::executemany(const std::string& query, const std::vector<nlohmann::ordered_json>& rows) {
    for (const auto& row : rows) execute(query, row);
}

// Bind values are ignored: the text goes out with a null set of values, so any placeholder in it
// becomes ''.
DbResult OrientDBWorker::run_statement(const std::string& sql, const BindValues*) {
    run_query(sql);
    return {};
}

}  // namespace korval
