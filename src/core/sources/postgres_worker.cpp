/*
 * Runs statements on PostgreSQL through libpq: connect opens one connection with ISO dates and
 * UTF-8, and each statement or batch first sends BEGIN when the server reports idle, so work
 * accumulates until commit or rollback. Templates pass through postgres_numbered_markers, values
 * go as text tagged with type numbers chosen from their JSON type, and text answers become typed
 * cells in postgres_cell by each column's type number.
 */
#include "sources/postgres_worker.h"

#include "common/number_text.h"

#include <postgresql/libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace korval {

namespace {

// Type numbers of the server's built-in types (pg_type).
enum : Oid {
    // postgres_cell compares each column's PQftype against these, and parameter tags values with
    // some of them.
    BOOL_OID = 16,
    BYTEA_OID = 17,
    INT8_OID = 20,
    INT2_OID = 21,
    INT4_OID = 23,
    OID_OID = 26,
    FLOAT4_OID = 700,
    FLOAT8_OID = 701,
    DATE_OID = 1082,
    TIMESTAMP_OID = 1114,
    TIMESTAMPTZ_OID = 1184,
    NUMERIC_OID = 1700,
};

// Lets Result own a PGresult so PQclear runs on every exit, including when check throws.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A null connection means libpq could not even allocate one, hence the fixed text; trailing line
// breaks and blanks are trimmed so the message is one line.
std::string connection_error(PGconn* connection) {
    std::string message = connection ? PQerrorMessage(connection) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

// Fails with the server's text unless the result is one of the good states.
void check(PGconn* connection, const Result& result) {
    // A null result counts as a fatal error, its text then taken from the connection.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return;
    std::string message = result ? PQresultErrorMessage(result.get()) : connection_error(connection);
    if (message.empty()) message = connection_error(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw DbError(message);
}

// One value as libpq takes it: its text and its type (0 lets the server infer it, as for a quoted
// literal).
struct Parameter {
    std::string text;
    Oid type = 0;
};

// Integers are tagged int8 and unsigned numbers numeric, which holds values above the int8 range;
// doubles use the server's spellings NaN, Infinity and -Infinity. Strings, and arrays or objects
// as JSON text, go untagged so the server types them from their place in the statement.
Parameter parameter(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return {value.get<std::string>(), 0};
    case nlohmann::json::value_t::number_integer:
        return {std::to_string(value.get<std::int64_t>()), INT8_OID};
    case nlohmann::json::value_t::number_unsigned:
        return {std::to_string(value.get<std::uint64_t>()), NUMERIC_OID};
    case nlohmann::json::value_t::number_float: {
        const double number = value.get<double>();
        if (std::isnan(number)) return {"NaN", FLOAT8_OID};
        if (std::isinf(number)) return {number > 0 ? "Infinity" : "-Infinity", FLOAT8_OID};
        return {number_to_text(number), FLOAT8_OID};
    }
    case nlohmann::json::value_t::boolean:
        return {value.get<bool>() ? "true" : "false", BOOL_OID};
    case nlohmann::json::value_t::null:
        return {"", 0};
    default:
        return {value.dump(), 0};
    }
}

class Parameters {
public:
    // The c_str pointers are taken only after m_values is fully built, since a growing vector may
    // move its strings; the object must outlive the libpq call that reads texts() and types().
    explicit Parameters(const BindValues& values) {
        m_values.reserve(values.size());
        for (const auto& value : values) m_values.push_back(parameter(value));
        for (const auto& value : m_values) {
            m_texts.push_back(value.text.c_str());
            m_types.push_back(value.type);
        }
    }
    int count() const { return static_cast<int>(m_values.size()); }
    const char* const* texts() const { return m_texts.data(); }
    const Oid* types() const { return m_types.data(); }

private:
    std::vector<Parameter> m_values;
    std::vector<const char*> m_texts;
    std::vector<Oid> m_types;
};

template <typename Number>
bool read_number(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// Exactly ten characters, so a five-digit year or a suffix such as " BC" fails and the caller
// keeps the text.
bool read_date(std::string_view text, DbDate& date) {
    // ISO form "YYYY-MM-DD"; "infinity" and dates before the common era stay text.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && read_number(text.substr(0, 4), date.year) &&
           read_number(text.substr(5, 2), date.month) && read_number(text.substr(8, 2), date.day);
}

// A fraction of up to six digits is padded on the right to microseconds, so ".25" reads as 250000;
// an offset "+03" gives 180 minutes and "-05:30" gives -330.
bool read_time(std::string_view text, DbDateTime& time) {
    // "hh:mm:ss[.ffffff][+hh[:mm[:ss]]]"
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return false;
    if (!read_number(text.substr(0, 2), time.hour) || !read_number(text.substr(3, 2), time.minute) ||
        !read_number(text.substr(6, 2), time.second))
        return false;
    std::size_t at = 8;
    if (at < text.size() && text[at] == '.') {
        std::size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        std::string digits(text.substr(at + 1, end - at - 1));
        if (digits.empty() || digits.size() > 6) return false;
        digits.resize(6, '0');
        if (!read_number(std::string_view(digits), time.microsecond)) return false;
        at = end;
    }
    if (at == text.size()) return true;
    if (text[at] != '+' && text[at] != '-') return false;
    const int sign = text[at] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (text.size() < at + 3 || !read_number(text.substr(at + 1, 2), hours)) return false;
    at += 3;
    if (at < text.size()) {
        if (text[at] != ':' || text.size() < at + 3 || !read_number(text.substr(at + 1, 2), minutes)) return false;
        at += 3;
    }
    // Offsets with seconds are historical curiosities: the minutes are what a reader needs.
    time.utc_offset_minutes = sign * (hours * 60 + minutes);
    return true;
}

}  // namespace

// Reads one text-format value by the column's type number; any value its reader rejects falls
// through to plain text, keeping its content without a type.
DbValue postgres_cell(unsigned type_oid, const char* text, int length) {
    const std::string_view value(text, static_cast<std::size_t>(length));
    switch (type_oid) {
    case BOOL_OID:
        return value == "t";
    case INT2_OID:
    case INT4_OID:
    case INT8_OID:
    case OID_OID: {
        std::int64_t number = 0;
        if (read_number(value, number)) return number;
        break;
    }
    case FLOAT4_OID:
    case FLOAT8_OID: {
        if (value == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (value == "Infinity") return std::numeric_limits<double>::infinity();
        if (value == "-Infinity") return -std::numeric_limits<double>::infinity();
        double number = 0;
        if (read_number(value, number)) return number;
        break;
    }
    case DATE_OID: {
        DbDate date;
        if (read_date(value, date)) return date;
        break;
    }
    case TIMESTAMP_OID:
    // A timestamp is split at the blank after the ten-character date. A timestamp without zone
    // that carries an offset stays text; one with zone keeps its offset in utc_offset_minutes.
    case TIMESTAMPTZ_OID: {
        DbDate date;
        DbDateTime time;
        if (value.size() > 11 && value[10] == ' ' && read_date(value.substr(0, 10), date) &&
            read_time(value.substr(11), time)) {
            time.year = date.year;
            time.month = date.month;
            time.day = date.day;
            if (type_oid == TIMESTAMP_OID && time.utc_offset_minutes) break;
            return time;
        }
        break;
    }
    case BYTEA_OID: {
        std::size_t size = 0;
        // PQunescapeBytea decodes the text form into new memory, which is copied into the cell and
        // then freed with PQfreemem; a failure leaves the text.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!bytes) break;
        DbBytes result{std::vector<unsigned char>(bytes, bytes + size)};
        PQfreemem(bytes);
        return result;
    }
    default:
        break;
    }
    // numeric keeps its exact digits as text; every other type is its text form.
    return std::string(value);
}

PostgresWorker::PostgresWorker(PostgresSettings settings, int timeout)
    : AbstractDBWorker("Postgres", std::make_unique<PostgresQueryAdapter>()),
      m_settings(std::move(settings)),
      m_timeout(timeout) {}

PostgresWorker::~PostgresWorker() {
    if (m_connection) close(true);
}

// The port is what follows the last colon, taken only when it is all digits: "db.local:5433" gives
// ("db.local", "5433"), while "db.local:" or "db:abc" keep the whole text as host with no port.
std::pair<std::string, std::string> PostgresWorker::split_address(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos) return {address, ""};
    const std::string port = address.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return {address, ""};
    return {address.substr(0, colon), port};
}

void PostgresWorker::connect() {
    const auto [host, port] = split_address(m_settings.server_address);
    const std::string timeout = std::to_string(m_timeout > 0 ? m_timeout : 0);
    // keys and values are parallel arrays ended by nullptr, with the port added only when given;
    // the expand flag 0 keeps dbname a plain name, not a connection string.
    std::vector<const char*> keys = {"host", "dbname", "user", "password", "connect_timeout", "options",
                                     "client_encoding"};
    // Dates in ISO form whatever the server's default, so they are read back as dates.
    std::vector<const char*> values = {host.c_str(), m_settings.db_name.c_str(), m_settings.username.c_str(),
                                       m_settings.password.c_str(), timeout.c_str(), "-c DateStyle=ISO",
                                       "UTF8"};
    if (!port.empty()) {
        keys.push_back("port");
        values.push_back(port.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* connection = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        const std::string message = connection_error(connection);
        if (connection) PQfinish(connection);
        throw DbError(message);
    }
    m_connection = connection;
    m_in_transaction = false;
}

void PostgresWorker::disconnect() {
    if (!m_connection) return;
    PQfinish(m_connection);
    m_connection = nullptr;
    m_in_transaction = false;
}

// Starts a transaction only when the server reports idle, so every statement until commit or
// rollback joins the same one; any other status, an already failed transaction included, sends
// nothing.
void PostgresWorker::begin_if_idle() {
    if (!m_connection) throw DbError("connection already closed");
    if (PQtransactionStatus(m_connection) != PQTRANS_IDLE) return;
    check(m_connection, Result(PQexec(m_connection, "BEGIN")));
    m_in_transaction = true;
}

void PostgresWorker::commit() {
    // Nothing is sent when no transaction is open, so commit or rollback on a fresh or closed
    // connection does nothing.
    if (!m_connection || PQtransactionStatus(m_connection) == PQTRANS_IDLE) return;
    check(m_connection, Result(PQexec(m_connection, "COMMIT")));
}

void PostgresWorker::rollback() {
    if (!m_connection || PQtransactionStatus(m_connection) == PQTRANS_IDLE) return;
    check(m_connection, Result(PQexec(m_connection, "ROLLBACK")));
}

DbResult PostgresWorker::run_statement(const std::string& sql, const BindValues* values) {
    begin_if_idle();
    const std::string numbered = postgres_numbered_markers(sql);
    const Parameters parameters(values ? *values : BindValues{});
    // Texts with their type numbers, no lengths or formats needed for text, and 0 asking for text
    // answers that postgres_cell reads.
    Result result(PQexecParams(m_connection, numbered.c_str(), parameters.count(), parameters.types(),
                               parameters.texts(), nullptr, nullptr, 0));
    check(m_connection, result);
    DbResult answer;
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) return answer;
    const int columns = PQnfields(result.get());
    answer.has_columns = true;
    std::vector<Oid> types;
    for (int column = 0; column < columns; ++column) {
        answer.columns.emplace_back(PQfname(result.get(), column));
        types.push_back(PQftype(result.get(), column));
    }
    const int rows = PQntuples(result.get());
    answer.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<DbValue> cells;
        cells.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            // PQgetvalue gives an empty string for NULL, so only PQgetisnull tells it from ''.
            if (PQgetisnull(result.get(), row, column)) {
                cells.emplace_back(DbNull{});
                continue;
            }
            cells.push_back(postgres_cell(types[static_cast<std::size_t>(column)], PQgetvalue(result.get(), row, column),
                                          PQgetlength(result.get(), row, column)));
        }
        answer.rows.push_back(std::move(cells));
    }
    return answer;
}

void PostgresWorker::run_batch(const std::string& sql, const std::vector<BindValues>& rows) {
    // An empty batch returns before BEGIN, leaving the transaction state untouched.
    if (rows.empty()) return;
    begin_if_idle();
    const std::string numbered = postgres_numbered_markers(sql);
    // Prepared once with the types of the first row; the server plans it once for every row.
    const Parameters first(rows.front());
    // The unnamed statement "" is replaced by each PQprepare. Its parameter types come from the
    // first row, so later rows' values are sent as text for those types: a first integer fixes
    // int8 for that marker.
    check(m_connection, Result(PQprepare(m_connection, "", numbered.c_str(), first.count(), first.types())));
    for (const BindValues& row : rows) {
        const Parameters parameters(row);
        check(m_connection, Result(PQexecPrepared(m_connection, "", parameters.count(), parameters.texts(), nullptr,
                                                  nullptr, 0)));
    }
}

}  // namespace korval
