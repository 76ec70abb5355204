/*
 * Runs SQL through ODBC on a connection to Oracle, or to a PostgreSQL driver when one is named.
 * connect loads the driver manager, allocates the environment and connection handles, connects
 * with a connection string built from the settings, and turns autocommit off. execute and
 * execute_batch each work on their own Statement: they rewrite ":N" markers to "?", bind
 * Parameters, run the SQL, and read any result into a DbResult, column by column. commit and
 * rollback end the transaction, and close rolls back and frees the handles. The members m_api,
 * m_environment and m_connection are shared by all these calls, and connect must run before any
 * execute.
 */
#include "sources/odbc_oracle_backend.h"

#include "sources/odbc_api.h"
#include "sources/postgres_worker.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

namespace korval {

// The casts between SQLWCHAR and char16_t in this file rely on the two types having the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide text is UTF-16 here");

namespace {

// Used both when the driver setting is empty and in the message about a missing driver.
const char* const DEFAULT_DRIVER = "Oracle";

std::u16string utf16(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdU16String(); }

std::string utf8(const char16_t* text, std::size_t size) {
    return QString::fromUtf16(text, static_cast<int>(size)).toStdString();
}

// Points into the string's own buffer, so it is valid only while that string lives and is not
// resized.
SQLWCHAR* wide(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

bool succeeded(SQLRETURN code) { return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO; }

struct Diagnostic {
    std::string states;  // the SQLSTATEs, blank-separated
    std::string message;
};

// Reads diagnostic records from 1 up to 15 and stops at the first call that fails, which is how
// the end of the list shows. Two records give states "HY000 08001" and the message "[HY000] a;
// [08001] b". A null handle, or a handle with no records, gives the generic message.
Diagnostic diagnose(const OdbcApi& api, SQLSMALLINT kind, SQLHANDLE handle) {
    Diagnostic result;
    if (!handle) return result;
    for (SQLSMALLINT record = 1; record < 16; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN code = api.get_diag_rec(kind, handle, record, state, &native, text,
                                                static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!succeeded(code)) break;
        // The reported length counts characters and can be larger than the buffer when the text
        // was cut. It is clamped to 1023 so that only written text is read, and a negative length
        // becomes 0.
        const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                       std::size(text) - 1);
        // An SQLSTATE always has five characters; the sixth slot holds the terminator.
        const std::string state_text = utf8(reinterpret_cast<const char16_t*>(state), 5);
        if (!result.states.empty()) result.states += ' ';
        result.states += state_text;
        if (!result.message.empty()) result.message += "; ";
        result.message += "[" + state_text + "] " + utf8(reinterpret_cast<const char16_t*>(text), size);
    }
    if (result.message.empty()) result.message = "ODBC call failed";
    return result;
}

[[noreturn]] void fail(const OdbcApi& api, SQLSMALLINT kind, SQLHANDLE handle) {
    throw DbError(diagnose(api, kind, handle).message);
}

// A statement handle for one call, freed on every path.
class Statement {
public:
    Statement(const OdbcApi& api, SQLHDBC connection) : m_api(api) {
        // When allocation fails, the diagnostics sit on the connection handle, because no
        // statement handle exists yet.
        if (!succeeded(api.alloc_handle(SQL_HANDLE_STMT, connection, &m_handle))) {
            m_handle = nullptr;
            fail(api, SQL_HANDLE_DBC, connection);
        }
    }
    ~Statement() { m_api.free_handle(SQL_HANDLE_STMT, m_handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return m_handle; }
    // SQL_NO_DATA is a statement that touched no rows, not a failure.
    void check(SQLRETURN code) const {
        if (!succeeded(code) && code != SQL_NO_DATA) fail(m_api, SQL_HANDLE_STMT, m_handle);
    }

private:
    const OdbcApi& m_api;
    SQLHSTMT m_handle = nullptr;
};

// Bytes of 0x80 and above count as name characters, so a UTF-8 letter just before ":1" keeps that
// text from being read as a marker.
bool identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One bound value and the buffers the driver reads it from; they stay in place until the statement
// has run.
struct Parameter {
    // Text is the default kind; fill switches these fields for numbers and truth values.
    SQLSMALLINT c_type = SQL_C_WCHAR;
    SQLSMALLINT sql_type = SQL_WVARCHAR;
    SQLULEN size = 0;
    std::u16string text;
    // Holds unsigned values above INT64_MAX as decimal text.
    std::string digits;
    SQLBIGINT integer = 0;
    double real = 0;
    unsigned char bit = 0;
    // The byte length of a text value. The driver reads it through a pointer when the statement
    // runs, not when it is bound.
    SQLLEN length = 0;

    // Returns the field that matches c_type. For text it is the string's data, so the string must
    // not change after bind.
    SQLPOINTER buffer() {
        switch (c_type) {
        case SQL_C_SBIGINT:
            return &integer;
        case SQL_C_DOUBLE:
            return &real;
        case SQL_C_BIT:
            return &bit;
        case SQL_C_CHAR:
            return digits.data();
        default:
            return text.data();
        }
    }
};

// "abc" gives length 6, counted in bytes of UTF-16, and size 3, counted in characters. Text of
// more than 2000 characters is sent as SQL_WLONGVARCHAR.
void set_text(Parameter& parameter, const std::string& value) {
    parameter.text = utf16(value);
    parameter.length = static_cast<SQLLEN>(parameter.text.size() * sizeof(char16_t));
    // Long text goes as a large object; the empty text still declares one character.
    parameter.sql_type = parameter.text.size() > 2000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    parameter.size = std::max<SQLULEN>(parameter.text.size(), 1);
}

// The JSON type chooses the C type and the SQL type. For example, 18446744073709551615 is above
// INT64_MAX, so it goes as 20 decimal digits with the type SQL_DECIMAL.
void fill(Parameter& parameter, const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        parameter.c_type = SQL_C_SBIGINT;
        parameter.sql_type = SQL_BIGINT;
        parameter.integer = value.get<std::int64_t>();
        return;
    case nlohmann::json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
            parameter.c_type = SQL_C_SBIGINT;
            parameter.sql_type = SQL_BIGINT;
            parameter.integer = static_cast<SQLBIGINT>(number);
            return;
        }
        parameter.c_type = SQL_C_CHAR;
        parameter.sql_type = SQL_DECIMAL;
        parameter.digits = std::to_string(number);
        parameter.size = parameter.digits.size();
        parameter.length = static_cast<SQLLEN>(parameter.digits.size());
        return;
    }
    case nlohmann::json::value_t::number_float:
        parameter.c_type = SQL_C_DOUBLE;
        parameter.sql_type = SQL_DOUBLE;
        parameter.real = value.get<double>();
        parameter.size = 15;
        return;
    case nlohmann::json::value_t::boolean:
        parameter.c_type = SQL_C_BIT;
        parameter.sql_type = SQL_BIT;
        parameter.bit = value.get<bool>() ? 1 : 0;
        parameter.size = 1;
        return;
    case nlohmann::json::value_t::string:
        set_text(parameter, value.get<std::string>());
        return;
    case nlohmann::json::value_t::null:
        // Every marker is bound: a missing value is empty text, never NULL.
        set_text(parameter, "");
        return;
    // Arrays and objects are bound as their JSON text.
    default:
        set_text(parameter, value.dump());
        return;
    }
}

class Parameters {
public:
    // order lists the value index for each "?", in order, and an index may repeat: "a = :0 or b =
    // :0" gives {0, 0}, so two parameters are filled from one value. An index past the end throws
    // before anything is bound.
    Parameters(const BindValues& values, const std::vector<std::size_t>& order) {
        // The vector is sized once and never grows again, so the buffer pointers handed to the
        // driver stay valid until the statement runs.
        m_parameters.resize(order.size());
        for (std::size_t at = 0; at < order.size(); ++at) {
            if (order[at] >= values.size())
                throw DbError("No value for the bind marker :" + std::to_string(order[at]));
            fill(m_parameters[at], values[order[at]]);
        }
    }

    void bind(const OdbcApi& api, const Statement& statement) {
        for (std::size_t at = 0; at < m_parameters.size(); ++at) {
            Parameter& parameter = m_parameters[at];
            // A buffer length is passed only for character data; fixed-size types pass 0.
            // Parameter numbers start at 1.
            const SQLLEN capacity = parameter.c_type == SQL_C_WCHAR || parameter.c_type == SQL_C_CHAR ? parameter.length : 0;
            statement.check(api.bind_parameter(statement.handle(), static_cast<SQLUSMALLINT>(at + 1), SQL_PARAM_INPUT,
                                               parameter.c_type, parameter.sql_type, parameter.size, 0,
                                               parameter.buffer(), capacity, &parameter.length));
        }
    }

private:
    std::vector<Parameter> m_parameters;
};

struct Column {
    std::string name;
    SQLSMALLINT type = 0;
    SQLSMALLINT scale = 0;
};

// Each name is first read into 256 characters. If the reported length does not leave room for the
// terminator, the call is repeated with length + 1. A 300-character name reports 300, which is not
// below 256, so it is read again into 301.
std::vector<Column> describe(const OdbcApi& api, const Statement& statement, SQLSMALLINT count) {
    std::vector<Column> columns;
    for (SQLUSMALLINT number = 1; number <= static_cast<SQLUSMALLINT>(count); ++number) {
        std::u16string name(256, u'\0');
        SQLSMALLINT length = 0;
        Column column;
        SQLULEN size = 0;
        SQLSMALLINT nullable = 0;
        statement.check(api.describe_col(statement.handle(), number, wide(name), static_cast<SQLSMALLINT>(name.size()),
                                         &length, &column.type, &size, &column.scale, &nullable));
        if (length >= static_cast<SQLSMALLINT>(name.size())) {
            name.assign(static_cast<std::size_t>(length) + 1, u'\0');
            statement.check(api.describe_col(statement.handle(), number, wide(name),
                                             static_cast<SQLSMALLINT>(name.size()), &length, &column.type, &size,
                                             &column.scale, &nullable));
        }
        column.name = utf8(name.data(), static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
        columns.push_back(std::move(column));
    }
    return columns;
}

// Long values (CLOB, BLOB, long text) come in pieces: SQLGetData is called until the driver reports
// the last one.
std::optional<std::u16string> read_text(const OdbcApi& api, const Statement& statement, SQLUSMALLINT number) {
    std::u16string value;
    SQLWCHAR piece[4096];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN code = api.get_data(statement.handle(), number, SQL_C_WCHAR, piece, sizeof piece, &length);
        // SQL_NO_DATA ends the loop when an earlier call has already returned everything.
        if (code == SQL_NO_DATA) break;
        statement.check(code);
        if (length == SQL_NULL_DATA) return std::nullopt;
        // A piece is the last one when the driver reports a total that fits in the buffer minus
        // its terminator. Otherwise 4095 units are kept and the loop asks for the rest. A value of
        // 10000 units gives 4095, then 4095, then the last 1810.
        const bool last = length != SQL_NO_TOTAL && length <= static_cast<SQLLEN>(sizeof piece - sizeof(SQLWCHAR));
        const std::size_t units = last ? static_cast<std::size_t>(length) / sizeof(SQLWCHAR) : std::size(piece) - 1;
        value.append(reinterpret_cast<const char16_t*>(piece), units);
        if (last) break;
    }
    return value;
}

std::optional<DbBytes> read_bytes(const OdbcApi& api, const Statement& statement, SQLUSMALLINT number) {
    DbBytes value;
    unsigned char piece[16384];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN code = api.get_data(statement.handle(), number, SQL_C_BINARY, piece, sizeof piece, &length);
        if (code == SQL_NO_DATA) break;
        statement.check(code);
        if (length == SQL_NULL_DATA) return std::nullopt;
        // Binary data has no terminator, so a full piece keeps all 16384 bytes.
        const bool last = length != SQL_NO_TOTAL && length <= static_cast<SQLLEN>(sizeof piece);
        const std::size_t size = last ? static_cast<std::size_t>(length) : sizeof piece;
        value.bytes.insert(value.bytes.end(), piece, piece + size);
        if (last) break;
    }
    return value;
}

template <typename Value>
bool read_fixed(const OdbcApi& api, const Statement& statement, SQLUSMALLINT number, SQLSMALLINT c_type, Value& value) {
    // Makes one call. The length indicator tells a SQL NULL apart from a real value.
    SQLLEN length = 0;
    statement.check(api.get_data(statement.handle(), number, c_type, &value, sizeof value, &length));
    return length != SQL_NULL_DATA;
}

DbValue read_cell(const OdbcApi& api, const Statement& statement, SQLUSMALLINT number, const Column& column) {
    // Types not listed here, including character, NUMERIC and DECIMAL columns, fall through and
    // are read as text.
    switch (column.type) {
    case SQL_BIT: {
        unsigned char bit = 0;
        if (!read_fixed(api, statement, number, SQL_C_BIT, bit)) return DbNull{};
        return bit != 0;
    }
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        SQLBIGINT integer = 0;
        if (!read_fixed(api, statement, number, SQL_C_SBIGINT, integer)) return DbNull{};
        return static_cast<std::int64_t>(integer);
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double real = 0;
        if (!read_fixed(api, statement, number, SQL_C_DOUBLE, real)) return DbNull{};
        return real;
    }
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        SQL_DATE_STRUCT date{};
        if (!read_fixed(api, statement, number, SQL_C_TYPE_DATE, date)) return DbNull{};
        return DbDate{date.year, date.month, date.day};
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT stamp{};
        if (!read_fixed(api, statement, number, SQL_C_TYPE_TIMESTAMP, stamp)) return DbNull{};
        // ODBC gives the fraction in billionths of a second; dividing by 1000 gives millionths.
        return DbDateTime{stamp.year,   stamp.month,  stamp.day, stamp.hour, stamp.minute,
                          stamp.second, static_cast<int>(stamp.fraction / 1000), std::nullopt};
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        auto bytes = read_bytes(api, statement, number);
        if (!bytes) return DbNull{};
        return std::move(*bytes);
    }
    default:
        break;
    }
    const auto text = read_text(api, statement, number);
    if (!text) return DbNull{};
    std::string value = utf8(text->data(), text->size());
    if (column.type == SQL_NUMERIC || column.type == SQL_DECIMAL) {
        // Exact digits stay text; a whole number (Oracle's NUMBER(p) keys) that fits is a number.
        std::int64_t integer = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), integer);
        // "12345" with scale 0 becomes the integer 12345. "12.5", or a run of digits too large for
        // int64, stays text.
        if (column.scale == 0 && error == std::errc() && end == value.data() + value.size()) return integer;
    }
    return value;
}

// A statement without result columns, such as an update, gives has_columns false and no rows.
// Columns are described once, and each row's cells are read in ascending column order.
DbResult read_result(const OdbcApi& api, const Statement& statement) {
    DbResult result;
    SQLSMALLINT count = 0;
    statement.check(api.num_result_cols(statement.handle(), &count));
    if (count <= 0) return result;
    result.has_columns = true;
    const std::vector<Column> columns = describe(api, statement, count);
    for (const Column& column : columns) result.columns.push_back(column.name);
    for (;;) {
        const SQLRETURN code = api.fetch(statement.handle());
        if (code == SQL_NO_DATA) break;
        statement.check(code);
        std::vector<DbValue> cells;
        cells.reserve(columns.size());
        for (std::size_t at = 0; at < columns.size(); ++at)
            cells.push_back(read_cell(api, statement, static_cast<SQLUSMALLINT>(at + 1), columns[at]));
        result.rows.push_back(std::move(cells));
    }
    return result;
}

// Matches "psqlodbc" or "postgres" anywhere in the driver name or path, ignoring case.
bool is_postgres_driver(const std::string& driver) {
    std::string lower = driver;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("psqlodbc") != std::string::npos || lower.find("postgres") != std::string::npos;
}

std::string scrubbed(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    // The search resumes just past the inserted "***", so the replacement itself is not scanned
    // again.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

}  // namespace

// Copies the SQL and turns each ":N" marker into "?", recording N in order. Quoted text and
// comments are copied untouched. For example, "select :1, ':2' from t where a = :0" becomes
// "select ?, ':2' from t where a = ?" with order {1, 0}. An unclosed quote or comment runs to the
// end of the text.
OdbcStatement odbc_positional_markers(const std::string& sql) {
    OdbcStatement result;
    result.sql.reserve(sql.size());
    std::size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        if (c == '\'' || c == '"') {
            // Quoted text or a quoted name, its doubled quotes included.
            std::size_t end = at + 1;
            for (;;) {
                end = sql.find(c, end);
                if (end == std::string::npos) {
                    end = sql.size();
                    break;
                }
                // A doubled quote stands inside the quoted text and does not close it.
                if (end + 1 < sql.size() && sql[end + 1] == c) {
                    end += 2;
                    continue;
                }
                ++end;
                break;
            }
            result.sql.append(sql, at, end - at);
            at = end;
            continue;
        }
        if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
            // The newline itself is left out here and copied by the next pass of the loop.
            const std::size_t end = std::min(sql.find('\n', at), sql.size());
            result.sql.append(sql, at, end - at);
            at = end;
            continue;
        }
        if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
            const std::size_t close = sql.find("*/", at + 2);
            const std::size_t end = close == std::string::npos ? sql.size() : close + 2;
            result.sql.append(sql, at, end - at);
            at = end;
            continue;
        }
        // The colon is a marker only when a digit follows it and it does not follow another colon
        // or a name character. So "a::1" and "x:1" stay as they are.
        if (c == ':' && at + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at + 1])) &&
            (at == 0 || (sql[at - 1] != ':' && !identifier_char(sql[at - 1])))) {
            std::size_t end = at + 1;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
            std::size_t index = 0;
            const auto [stop, error] = std::from_chars(sql.data() + at + 1, sql.data() + end, index);
            // A digit run too long for size_t fails here; the colon is then copied as it is, and
            // the digits follow one by one.
            if (error == std::errc() && stop == sql.data() + end) {
                result.order.push_back(index);
                result.sql += '?';
                at = end;
                continue;
            }
        }
        result.sql += c;
        ++at;
    }
    return result;
}

// A value is wrapped in braces when it is empty, has leading or trailing blanks, or contains ";",
// "{", "}" or "=", and each "}" inside is doubled. For example, "pa}ss;" becomes "{pa}}ss;}" and
// "" becomes "{}".
std::string odbc_braced(const std::string& value) {
    // Plain values go as they are: some drivers keep the braces of a value that needs none.
    const bool plain = value.find_first_of(";{}=") == std::string::npos && !value.empty() && value.front() != ' ' &&
                       value.back() != ' ';
    if (plain) return value;
    std::string result = "{";
    for (const char c : value) {
        result += c;
        if (c == '}') result += '}';
    }
    return result + "}";
}

// With an empty driver setting, address "db:1521", name "ORCL", user "u" and password "p", the
// result is "DRIVER=Oracle;DBQ=db:1521/ORCL;UID=u;PWD=p;".
std::string odbc_connection_string(const OracleSettings& settings) {
    const std::string driver = settings.odbc_driver.empty() ? DEFAULT_DRIVER : settings.odbc_driver;
    std::string text = "DRIVER=" + odbc_braced(driver) + ";";
    if (is_postgres_driver(driver)) {
        const auto [host, port] = PostgresWorker::split_address(settings.server_address);
        text += "SERVER=" + odbc_braced(host) + ";";
        if (!port.empty()) text += "PORT=" + odbc_braced(port) + ";";
        text += "DATABASE=" + odbc_braced(settings.db_name) + ";";
        // Truth values as truth values, not as the characters "1" and "0".
        text += "BoolsAsChar=0;";
    } else {
        // Oracle's easy-connect form: host[:port]/service.
        text += "DBQ=" + odbc_braced(settings.server_address + "/" + settings.db_name) + ";";
    }
    return text + "UID=" + odbc_braced(settings.username) + ";PWD=" + odbc_braced(settings.password) + ";";
}

OdbcOracleBackend::OdbcOracleBackend(std::string manager_library) : m_manager_library(std::move(manager_library)) {}

OdbcOracleBackend::~OdbcOracleBackend() { close(); }

void OdbcOracleBackend::connect(const OracleSettings& settings, int timeout) {
    // Closing first frees the handles of any earlier connection, so connect can be called again.
    close();
    std::string why;
    m_api = OdbcApi::load(m_manager_library, &why);
    // A missing driver manager throws DbModuleMissingError carrying the loader's message.
    if (!m_api) throw DbModuleMissingError(why);
    const OdbcApi& api = *m_api;
    if (!succeeded(api.alloc_handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment))) {
        m_environment = nullptr;
        throw DbError("ODBC environment could not be allocated");
    }
    // ODBC requires the version to be set on the environment before a connection handle is
    // allocated from it.
    if (!succeeded(api.set_env_attr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        // The message is read before close, because close frees the handle that holds the
        // diagnostics.
        const std::string message = diagnose(api, SQL_HANDLE_ENV, m_environment).message;
        close();
        throw DbError(message);
    }
    if (!succeeded(api.alloc_handle(SQL_HANDLE_DBC, m_environment, &m_connection))) {
        m_connection = nullptr;
        const std::string message = diagnose(api, SQL_HANDLE_ENV, m_environment).message;
        close();
        throw DbError(message);
    }
    // The login timeout is set only for a positive value, and the result of that call is not
    // checked.
    if (timeout > 0)
        api.set_connect_attr(m_connection, SQL_ATTR_LOGIN_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(timeout)), 0);
    std::u16string text = utf16(odbc_connection_string(settings));
    const SQLRETURN code =
        api.driver_connect(m_connection, nullptr, wide(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // Wipes the UTF-16 copy of the connection string, which holds the password.
    std::fill(text.begin(), text.end(), u'\0');
    if (!succeeded(code)) {
        // Diagnostics are read before the handle goes. The handle is freed here, and not by close,
        // because close would roll back and disconnect a connection that never opened.
        const Diagnostic diagnostic = diagnose(api, SQL_HANDLE_DBC, m_connection);
        api.free_handle(SQL_HANDLE_DBC, m_connection);
        m_connection = nullptr;
        close();
        const std::string driver = settings.odbc_driver.empty() ? DEFAULT_DRIVER : settings.odbc_driver;
        // IM002 and IM003 are the standard SQLSTATEs for a driver that is not found or cannot be
        // loaded.
        const bool no_driver = diagnostic.states.find("IM002") != std::string::npos ||
                               diagnostic.states.find("IM003") != std::string::npos ||
                               diagnostic.message.find("Can't open lib") != std::string::npos;
        if (no_driver)
            throw DbModuleMissingError("Клиент Oracle недоступен: не найден ODBC-драйвер «" + driver +
                                       "». Установите ODBC-драйвер Oracle (Oracle Instant Client ODBC) и "
                                       "зарегистрируйте его в диспетчере ODBC под именем «" + driver +
                                       "» или укажите путь к нему в ключе «ODBC-драйвер» раздела Oracle.");
        // Drivers name the user in their messages; none should echo the password, but make sure.
        throw DbError(scrubbed(diagnostic.message, settings.password));
    }
    // Statements of a scope form one transaction, ended by commit or rollback.
    if (!succeeded(api.set_connect_attr(m_connection, SQL_ATTR_AUTOCOMMIT,
                                        reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        const std::string message = diagnose(api, SQL_HANDLE_DBC, m_connection).message;
        close();
        throw DbError(message);
    }
}

// Without values the SQL is sent as written, so its colons stay. With values the markers are
// rewritten and bound first. The Statement frees its handle on return, after read_result has read
// everything.
DbResult OdbcOracleBackend::execute(const std::string& sql, const BindValues* values) {
    if (!m_connection) throw DbError("connection already closed");
    const OdbcApi& api = *m_api;
    Statement statement(api, m_connection);
    if (!values) {
        std::u16string text = utf16(sql);
        statement.check(api.exec_direct(statement.handle(), wide(text), SQL_NTS));
        return read_result(api, statement);
    }
    const OdbcStatement positional = odbc_positional_markers(sql);
    Parameters parameters(*values, positional.order);
    parameters.bind(api, statement);
    std::u16string text = utf16(positional.sql);
    statement.check(api.exec_direct(statement.handle(), wide(text), SQL_NTS));
    return read_result(api, statement);
}

// The SQL is prepared once, and each row is bound and executed on its own. SQL_RESET_PARAMS drops
// the bindings to the previous row's Parameters, which are destroyed at the end of each pass.
// SQL_CLOSE ends the cursor so the next execute can run. No result rows are read, and an empty
// list of rows prepares the SQL but never runs it.
void OdbcOracleBackend::execute_batch(const std::string& sql, const std::vector<BindValues>& rows) {
    if (!m_connection) throw DbError("connection already closed");
    const OdbcApi& api = *m_api;
    Statement statement(api, m_connection);
    const OdbcStatement positional = odbc_positional_markers(sql);
    std::u16string text = utf16(positional.sql);
    statement.check(api.prepare(statement.handle(), wide(text), SQL_NTS));
    for (const BindValues& row : rows) {
        Parameters parameters(row, positional.order);
        statement.check(api.free_stmt(statement.handle(), SQL_RESET_PARAMS));
        parameters.bind(api, statement);
        statement.check(api.execute(statement.handle()));
        statement.check(api.free_stmt(statement.handle(), SQL_CLOSE));
    }
}

void OdbcOracleBackend::end_transaction(short completion) {
    // Without a connection there is nothing to end, so the call does nothing.
    if (!m_connection) return;
    if (!succeeded(m_api->end_tran(SQL_HANDLE_DBC, m_connection, completion))) fail(*m_api, SQL_HANDLE_DBC, m_connection);
}

void OdbcOracleBackend::commit() { end_transaction(SQL_COMMIT); }

void OdbcOracleBackend::rollback() { end_transaction(SQL_ROLLBACK); }

// Calling close again does nothing more, because each handle is set to null once it is freed. The
// results of the rollback and the disconnect are ignored, and m_api stays set.
void OdbcOracleBackend::close() {
    if (!m_api) return;
    if (m_connection) {
        // A transaction still open here was neither committed nor wanted.
        m_api->end_tran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
        m_api->disconnect(m_connection);
        m_api->free_handle(SQL_HANDLE_DBC, m_connection);
        m_connection = nullptr;
    }
    if (m_environment) {
        m_api->free_handle(SQL_HANDLE_ENV, m_environment);
        m_environment = nullptr;
    }
}

std::unique_ptr<OracleBackend> make_default_oracle_backend() { return std::make_unique<OdbcOracleBackend>(); }

}  // namespace korval
