/*
 * Wraps an engine's connection in open and close steps that log, translate or swallow failures,
 * and turns query templates into bound statements through the worker's QueryAdapter before the
 * engine's run_statement sees them. A DbScope calls open when it is built and close when it is
 * destroyed, choosing commit or rollback by whether an exception is unwinding. Answer rows pass
 * through rows_from_result, which drops null cells and writes each "$" column into the shared
 * ValueStore so later queries can read it; db_value_text gives the text stored there.
 */
#include "sources/abstract_db_worker.h"

#include "app_shell/logger.h"
#include "common/number_text.h"
#include "sources/value_store.h"

#include <cstdio>
#include <exception>

namespace korval {

AbstractDBWorker::AbstractDBWorker(std::string display_name, std::unique_ptr<QueryAdapter> adapter)
    : m_display_name(std::move(display_name)), m_adapter(std::move(adapter)) {}

AbstractDBWorker::~AbstractDBWorker() = default;

void AbstractDBWorker::open() {
    try {
        // connect is engine-specific; the two catch clauses keep a missing client library apart
        // from every other connection failure.
        connect();
    } catch (const DbModuleMissingError&) {
        log().error(percent_format("Connection error %s", {m_display_name}));
        // Rethrown unchanged and without disconnect, so the caller sees the library error itself.
        throw;
    } catch (const std::exception& error) {
        log().error(percent_format("Connection error %s", {m_display_name}));
        log().debug(error.what());
        // Disconnecting before raising leaves no half-opened connection behind; the engine's own
        // message goes only to the debug log, and the raised text carries open_failure_name.
        disconnect();
        throw DbConnectionError("Failed to open database: " + open_failure_name());
    }
}

void AbstractDBWorker::close(bool failed) {
    // A worker that never opened or is already closed is left alone, so close is harmless after a
    // failed open.
    if (!is_open()) return;
    if (failed) {
        try {
            rollback();
        } catch (const std::exception& error) {
            // A failed rollback is logged, not raised, because the caller is already handling the
            // failure that asked for it.
            log().error(percent_format("Rollback error %s: %s", {m_display_name, error.what()}));
        }
        disconnect();
        return;
    }
    try {
        commit();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
        disconnect();
        throw;
    }
    disconnect();
}

DbResult AbstractDBWorker::execute(const std::string& query, const nlohmann::ordered_json& values) {
    const std::string sql = m_adapter->adapt_query(query);
    // Null, an empty object and an empty array all count as no values; a scalar counts as values.
    const bool no_values = values.is_null() || (values.is_structured() && values.empty());
    if (no_values && m_adapter->placeholders().empty()) return run_statement(sql, nullptr);
    // Every marker is bound, also without values: a missing value is "" (a "$NAME" reads the store).
    const BindValues bound = m_adapter->adapt_params(no_values ? nlohmann::ordered_json::object() : values);
    return run_statement(sql, &bound);
}

void AbstractDBWorker::executemany(const std::string& query, const std::vector<nlohmann::ordered_json>& rows) {
    // The template is adapted once and every row is bound before the first statement runs, so a
    // row that cannot be bound stops the batch before anything executes.
    const std::string sql = m_adapter->adapt_query(query);
    std::vector<BindValues> bound;
    bound.reserve(rows.size());
    for (const auto& row : rows) bound.push_back(m_adapter->adapt_params(row));
    run_batch(sql, bound);
}

void AbstractDBWorker::run_batch(const std::string& sql, const std::vector<BindValues>& rows) {
    // Default batch: one run_statement per row, each result discarded.
    for (const BindValues& row : rows) run_statement(sql, &row);
}

DbRows AbstractDBWorker::run_query(const std::string& query, const nlohmann::ordered_json& values) {
    return rows_from_result(execute(query, values));
}

namespace {

std::string two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string date_text(int year, int month, int day) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

}  // namespace

std::string db_value_text(const DbValue& value) {
    struct Visitor {
        std::string operator()(const DbNull&) const { return ""; }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const { return number_to_text(number); }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(const DbDate& date) const { return date_text(date.year, date.month, date.day); }
        std::string operator()(const DbDateTime& time) const {
            std::string text = date_text(time.year, time.month, time.day) + " " + two(time.hour) + ":" +
                               two(time.minute) + ":" + two(time.second);
            // The fraction is written only when non-zero and always with six digits: 1500
            // microseconds gives ".001500".
            if (time.microsecond) {
                char fraction[16];
                std::snprintf(fraction, sizeof fraction, ".%06d", time.microsecond);
                text += fraction;
            }
            // An offset is written only when present, as hours and minutes: -330 gives "-05:30",
            // 60 gives "+01:00".
            if (time.utc_offset_minutes) {
                const int offset = *time.utc_offset_minutes;
                text += offset < 0 ? "-" : "+";
                text += two(std::abs(offset) / 60) + ":" + two(std::abs(offset) % 60);
            }
            return text;
        }
        std::string operator()(const DbBytes& bytes) const { return std::string(bytes.bytes.begin(), bytes.bytes.end()); }
    };
    return std::visit(Visitor{}, value);
}

DbRows rows_from_result(const DbResult& result) {
    DbRows rows;
    // A statement with no result set yields no rows at all, not empty rows.
    if (!result.has_columns) return rows;
    rows.reserve(result.rows.size());
    for (const auto& cells : result.rows) {
        DbRow row;
        row.reserve(cells.size());
        // Bounded by both the cells and the column names, so a row of a different length never
        // indexes out of range.
        for (std::size_t column = 0; column < cells.size() && column < result.columns.size(); ++column) {
            const std::string& name = result.columns[column];
            const DbValue& cell = cells[column];
            // Null cells are neither kept nor stored, so a null "$" column leaves the value stored
            // earlier untouched.
            if (std::holds_alternative<DbNull>(cell)) continue;
            // A bare "$" is not stored; "$ID" stores under "ID", while the row still keeps the
            // column named "$ID".
            if (name.size() > 1 && name.front() == '$') {
                ValueStore::instance().set(name.substr(1), db_value_text(cell));
                log().debug(percent_format("Set value %s", {name.substr(1)}));
            }
            row.emplace_back(name, cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Counting in-flight exceptions here lets the destructor tell an exception raised inside the scope
// from one already in flight when the scope was made.
DbScope::DbScope(AbstractDBWorker& worker) : m_worker(worker), m_exceptions(std::uncaught_exceptions()) {
    m_worker.open();
}

DbScope::~DbScope() noexcept(false) {
    const bool failed = std::uncaught_exceptions() > m_exceptions;
    if (failed) {
        try {
            m_worker.close(true);
        } catch (...) {
        }
        return;
    }
    // On a normal exit a failed commit propagates out of the destructor, which is why it is
    // declared noexcept(false).
    m_worker.close(false);
}

}  // namespace korval
