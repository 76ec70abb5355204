/*
 * Holds what all query executors share: the batch loop, display conversion of answer rows, the
 * failure-row builders and the factory that picks an executor by source kind. execute_batch calls
 * the subclass's execute once per node and turns any std::exception into a single error row under
 * that node's name, so one failing node does not stop the rest. Nested answer values are rewritten
 * as compact JSON text. create_query_executor logs and raises QueryRunError both when construction
 * fails and when the kind is unknown.
 */
#include "sources/query_executor.h"

#include "app_shell/logger.h"
#include "sources/api_query_executor.h"
#include "sources/app_query_executor.h"
#include "sources/db_query_executor.h"
#include "sources/mapper_query_executor.h"

#include <string>

namespace korval {

using nlohmann::ordered_json;

namespace {

// JSON text with ", " and ": " between items and every non-ASCII character as a \u escape.
void write_json_text(const ordered_json& value, std::string& out) {
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            write_json_text(item, out);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            // Wrapping the key in a JSON value makes it quoted and escaped exactly like a string
            // value.
            out += ordered_json(key).dump(-1, ' ', true, ordered_json::error_handler_t::replace);
            out += ": ";
            write_json_text(item, out);
        }
        out += '}';
    } else {
        out += value.dump(-1, ' ', true, ordered_json::error_handler_t::replace);
    }
}

}  // namespace

std::string displayable_json_text(const ordered_json& value) {
    std::string text;
    write_json_text(value, text);
    return text;
}

AbstractQueryExecutor::AbstractQueryExecutor(ordered_json settings, double timeout, ExecutorEnvironment environment)
    : m_settings(std::move(settings)), m_timeout(timeout), m_environment(std::move(environment)) {}

AbstractQueryExecutor::~AbstractQueryExecutor() = default;

std::map<std::string, AnswerRows> AbstractQueryExecutor::execute_batch(const std::vector<QueryNode>& nodes,
                                                                       const QueryParams& params) {
    std::map<std::string, AnswerRows> answers;
    for (const QueryNode& node : nodes) {
        try {
            // operator[] means a later node with the same name overwrites an earlier answer, and
            // the map orders answers by name.
            answers[node.name] = execute(node, params);
        } catch (const std::exception& failure) {
            log().error(percent_format("Query failed for %s: %s", {node.name, failure.what()}));
            // The error row is wrapped in a one-element array so the node's answer keeps the rows
            // shape.
            answers[node.name] = AnswerRows::array({error_row(failure.what())});
        }
    }
    return answers;
}

void AbstractQueryExecutor::output_atrribute_processing(AnswerRows& rows) {
    // A non-array answer and non-object rows are left unchanged.
    if (!rows.is_array()) return;
    for (auto& row : rows) {
        if (!row.is_object()) continue;
        for (auto& [key, value] : row.items()) {
            // Only nested values change; scalars keep their type, and assigning through the
            // items() reference edits the row in place.
            if (value.is_array() || value.is_object()) value = displayable_json_text(value);
        }
    }
}

ordered_json error_row(const std::string& error_text) {
    return ordered_json{{answer_keys::NODE_TYPE, answer_keys::WARNING_TYPE},
                        {answer_keys::TAG, answer_keys::ERROR_TAG},
                        {answer_keys::ERROR_TEXT, error_text}};
}

ordered_json node_error_row(const std::string& node_name, const std::string& text) {
    return ordered_json{{answer_keys::TEXT, text},
                        {answer_keys::TAG, node_name + answer_keys::ERROR_SUFFIX},
                        {answer_keys::NODE_TYPE, answer_keys::WARNING_TYPE}};
}

std::unique_ptr<AbstractQueryExecutor> create_query_executor(const std::string& kind, const ordered_json& settings,
                                                             double timeout, ExecutorEnvironment environment) {
    std::unique_ptr<AbstractQueryExecutor> executor;
    // Constructor failures are rewrapped as QueryRunError carrying the kind, so callers catch one
    // type.
    try {
        if (kind == "API") {
            executor = std::make_unique<APIQueryExecutor>(settings, timeout, std::move(environment));
        } else if (kind == "App") {
            executor = std::make_unique<AppQueryExecutor>(settings, timeout, std::move(environment));
        } else if (kind == "Mapper") {
            executor = std::make_unique<MapperQueryExecutor>(settings, timeout, std::move(environment));
        } else if (kind == "OrientDB") {
            executor = std::make_unique<OrientDBQueryExecutor>(settings, timeout, std::move(environment));
        } else if (kind == "Oracle") {
            executor = std::make_unique<OracleQueryExecutor>(settings, timeout, std::move(environment));
        } else if (kind == "SQLite") {
            executor = std::make_unique<SQLiteQueryExecutor>(settings, timeout, std::move(environment));
        } else if (kind == "Postgres") {
            executor = std::make_unique<PostgresQueryExecutor>(settings, timeout, std::move(environment));
        }
    } catch (const std::exception& failure) {
        const std::string text = "Failed to create " + kind + " executor: " + failure.what();
        log().error(text);
        throw QueryRunError(text);
    }
    // An unmatched kind leaves the pointer null; this test sits outside the try, so its
    // QueryRunError is not rewrapped as a creation failure.
    if (!executor) {
        const std::string text = "Unknown executor type: " + kind;
        log().error(text);
        throw QueryRunError(text);
    }
    return executor;
}

}  // namespace korval
