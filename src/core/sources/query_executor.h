#pragma once
// A query executor runs one template for one node and answers rows, whatever the source: a database
// (through a worker), an HTTP API, a program, or the web application's mapper. Every executor gives
// the same answer shape, so the graph turns any answer into nodes, edges or attributes one way.
//
// An executor is made on the worker thread that runs the query and is used only there. It reads
// copies of the nodes (never the live graph) and keeps its connections (an HTTP client) for its
// lifetime, so a run over many nodes reuses them.

#include "sources/query_params_factory.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korval {

class SecretStore;
class ValueStore;

// The keys of an answer row that the graph reads; any other key becomes a node attribute.
namespace answer_keys {
inline constexpr const char* TAG = "TAG";
inline constexpr const char* NODE_TYPE = "NODE_TYPE";
inline constexpr const char* RELEVANCE = "RELEVANCE";
inline constexpr const char* EDGE_RELEVANCE = "EDGE_RELEVANCE";
inline constexpr const char* EDGE_TEXT = "EDGE_TEXT";
inline constexpr const char* WITHOUT_EDGE = "WITHOUT_EDGE";
inline constexpr const char* EXCLUDE_CONTEXT = "EXCLUDE_CONTEXT";
inline constexpr const char* ICON = "ICON";
inline constexpr const char* SOURCE = "source";
inline constexpr const char* DESTINATION = "destination";
inline constexpr const char* TEXT = "text";
inline constexpr const char* ERROR_TEXT = "Error text";
// "NODE_TYPE" of a row that is an edge between "source" and "destination".
inline constexpr const char* EDGE_TYPE = "edge";
// The type and names of failure rows.
inline constexpr const char* WARNING_TYPE = "ВНИМАНИЕ";
inline constexpr const char* ERROR_TAG = "ОШИБКА";
inline constexpr const char* ERROR_SUFFIX = " - ОШИБКА";
inline constexpr const char* PAGE_SUFFIX = " - страница";
}  // namespace answer_keys

// One answer row: a JSON object, text keys to values. A sequence of rows is a JSON array.
using AnswerRows = nlohmann::ordered_json;

// The node a query is about: its name and a copy of its attributes.
struct QueryNode {
    std::string name;
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
};

// What an executor may use besides its source's settings. Pointers left null mean: no secrets (a "%"
// placeholder fills empty text) and the process's value store.
struct ExecutorEnvironment {
    const SecretStore* secrets = nullptr;
    ValueStore* values = nullptr;
    // Where Oracle "ICON" images are written: the program's temporary folder (KORVAL_TEMP_PATH).
    std::string temp_folder;
    // A PEM file of certificate authorities trusted besides the system's roots (private
    // authorities); empty for the system's roots alone. Certificates are always verified.
    std::string ca_file;
    // Seconds a program (App) may run before it is ended with an error row; 0 for no limit.
    double program_time_limit = 3600;
    // Seconds an HTTP request (API, mapper) may take, connection included.
    double http_time_limit = 600;
};

// The environment's settings read from the general settings: the certificate authorities file and
// the programs' time limit (a number or numeric text; missing or unreadable gives the default).
// Secrets, the value store and the temporary folder are the caller's.
ExecutorEnvironment executor_environment_from_settings(const nlohmann::ordered_json& general_settings);

// A failure that ends a query run (a connection that cannot be opened, a request that cannot be
// built or sent, a program that cannot be started, an attribute rule of four or more
// parts); per-node failures that are not these come back as error rows instead.
class QueryRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AbstractQueryExecutor {
public:
    // `settings`: a copy of the source's section; `timeout`: the time limit T in seconds.
    AbstractQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {});
    virtual ~AbstractQueryExecutor();
    AbstractQueryExecutor(const AbstractQueryExecutor&) = delete;
    AbstractQueryExecutor& operator=(const AbstractQueryExecutor&) = delete;

    // The answer rows of one template for one node.
    virtual AnswerRows execute(const QueryNode& node, const QueryParams& params) = 0;

    // node name → rows; a node whose run fails gets one error row with the failure's message.
    std::map<std::string, AnswerRows> execute_batch(const std::vector<QueryNode>& nodes, const QueryParams& params);

    // Values made displayable, in place: date-times "%Y-%m-%d %H:%M:%S", dates "%d.%m.%Y", sequences
    // and mappings as their JSON text with non-ASCII characters written as \u escapes.
    static void output_atrribute_processing(AnswerRows& rows);

    const nlohmann::ordered_json& settings() const { return m_settings; }
    double timeout() const { return m_timeout; }
    const ExecutorEnvironment& environment() const { return m_environment; }

private:
    nlohmann::ordered_json m_settings;
    double m_timeout;
    ExecutorEnvironment m_environment;
};

// A sequence or mapping as displayable JSON text: ", " and ": " between items, every non-ASCII
// character written as a \u escape.
std::string displayable_json_text(const nlohmann::ordered_json& value);

// The row of a failed database template: "NODE_TYPE" "ВНИМАНИЕ", "TAG" "ОШИБКА", "Error text".
nlohmann::ordered_json error_row(const std::string& error_text);
// The row of a failed HTTP or program answer: "text", "TAG" "<node> - ОШИБКА", "NODE_TYPE" "ВНИМАНИЕ".
nlohmann::ordered_json node_error_row(const std::string& node_name, const std::string& text);

// Builds the executor of a kind ("API", "App", "Mapper", "OrientDB", "Oracle", "SQLite", "Postgres");
// any other kind is logged and raised as QueryRunError "Unknown executor type: <kind>". For "Mapper"
// `settings` is {"url": "<web application>/api/connector/"}.
std::unique_ptr<AbstractQueryExecutor> create_query_executor(const std::string& kind,
                                                             const nlohmann::ordered_json& settings, double timeout,
                                                             ExecutorEnvironment environment = {});

// One query of the mapper's list, offered for a node when the node has every attribute the query
// takes, enabled when it has a non-empty value for each.
struct MapperQueryChoice {
    std::string name;
    bool enabled = false;
};

// GET "<host>/api/queries/" (Negotiate authentication, certificates verified, at most `timeout`
// seconds) and the queries whose inner types the nodes' attributes cover. `nodes`: the node, or a
// group's members (a query is enabled when one member has every value). `host` has no trailing "/";
// an empty host gives no queries. A failure is logged ("Ошибка получения запросов из маппера: ...")
// and ends the list with the queries found so far.
std::vector<MapperQueryChoice> fetch_mapper_queries(const std::string& host,
                                                    const std::vector<nlohmann::ordered_json>& nodes, double timeout,
                                                    const ExecutorEnvironment& environment = {});

}  // namespace korval
