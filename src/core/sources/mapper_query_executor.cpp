/*
 * Runs a query against a mapper service as an HTTP GET with Negotiate authentication, passing the
 * query name and the node's attributes in the URL. A reply is turned into rows of JSON objects; an
 * error status or a body that is not JSON becomes a single error row for the node instead of an
 * exception. Only a failed request throws, as QueryRunError. fetch_mapper_queries asks the service
 * for its list of queries and marks which ones the given nodes can offer and which they can run.
 */
#include "sources/mapper_query_executor.h"

#include "app_shell/logger.h"
#include "common/json_text.h"
#include "sources/api_query_executor.h"

#include <set>

namespace korval {

using nlohmann::ordered_json;

namespace {

inline constexpr const char* MAPPER_LIST_ERROR = "Ошибка получения запросов из маппера: ";

// The query's name: a mapper entry carries MapperParams; another template kind gives its own name.
std::string query_name_of(const QueryParams& params) {
    // Every alternative of QueryParams must have a `query_name` member for this to compile.
    return std::visit([](const auto& view) { return view.query_name; }, params);
}

bool has_value(const ordered_json& attributes, const std::string& key) {
    const auto found = attributes.find(key);
    // An attribute that is present but has empty text counts as missing.
    return found != attributes.end() && !json_text_utf8(*found).empty();
}

}  // namespace

MapperQueryExecutor::MapperQueryExecutor(ordered_json settings, double timeout, ExecutorEnvironment environment)
    : AbstractQueryExecutor(std::move(settings), timeout, std::move(environment)) {
    // Checked once here, so request_url can read "url" with at() without further checks.
    const auto url = this->settings().find("url");
    if (url == this->settings().end() || !url->is_string() || url->get<std::string>().empty())
        throw QueryRunError("The mapper has no \"url\"");
}

MapperQueryExecutor::~MapperQueryExecutor() = default;

std::string MapperQueryExecutor::request_url(const QueryNode& node, const std::string& query_name) const {
    // The name parameter comes first, then each attribute in stored order: name "q" and
    // {"host":"a"} give "…?<name parameter>=q&host=a".
    std::vector<std::pair<std::string, std::string>> query{{MAPPER_QUERY_NAME_PARAMETER, query_name}};
    if (node.attributes.is_object()) {
        for (const auto& [key, value] : node.attributes.items()) query.emplace_back(key, json_text_utf8(value));
    }
    return url_with_query(settings().at("url").get<std::string>(), query);
}

AnswerRows MapperQueryExecutor::execute(const QueryNode& node, const QueryParams& params) {
    const std::string name = query_name_of(params);
    log().info(percent_format("Execute %s query for %s: %s", {"Mapper", node.name, name}));
    // Created on the first query and kept, so later nodes in the same run reuse its connections.
    if (!m_client) {
        m_client = std::make_unique<HttpClient>(environment().ca_file, environment().http_time_limit);
        m_client->set_auth({HttpAuthKind::Negotiate, {}, {}});
    }
    HttpResponse response;
    try {
        response = m_client->get(request_url(node, name));
    } catch (const HttpError& failure) {
        log().error(percent_format("Request error for %s: %s", {node.name, failure.what()}));
        throw QueryRunError(failure.what());
    }
    log().debug(percent_format("Answer for %s (%s): %s",
                               {node.name, std::to_string(response.status), logged_body(response.body)}));
    // Any status of 400 or above becomes an error row carrying the body; redirects were already
    // followed by the client.
    if (response.status >= 400) {
        log().warning(percent_format("Responce error for %s: %s", {node.name, std::to_string(response.status)}));
        return AnswerRows::array({node_error_row(node.name, response.body)});
    }
    // With exceptions off, a bad body parses to a discarded value that is neither object nor
    // array, so it reaches the error row below; a single object {"a":1} becomes [{"a":1}].
    AnswerRows rows = ordered_json::parse(response.body, nullptr, false);
    if (rows.is_object()) rows = AnswerRows::array({std::move(rows)});
    if (!rows.is_array()) {
        log().warning(percent_format("Recieved data for %s not JSON", {node.name}));
        return AnswerRows::array({node_error_row(node.name, response.body)});
    }
    AnswerRows kept = AnswerRows::array();
    // Elements that are not objects are dropped silently: [1,{"a":2}] keeps only {"a":2}.
    for (auto& row : rows) {
        if (row.is_object()) kept.push_back(std::move(row));
    }
    output_atrribute_processing(kept);
    log().info(percent_format("Query complete for %s: %s", {node.name, name}));
    return kept;
}

std::vector<MapperQueryChoice> fetch_mapper_queries(const std::string& host, const std::vector<ordered_json>& nodes,
                                                    double timeout, const ExecutorEnvironment& environment) {
    std::vector<MapperQueryChoice> choices;
    std::string base = host;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return choices;
    // The union of attribute names over all nodes.
    std::set<std::string> names;
    for (const ordered_json& attributes : nodes) {
        if (!attributes.is_object()) continue;
        for (const auto& [key, value] : attributes.items()) names.insert(key);
    }
    // Any failure, whether HTTP, parsing or a missing "name" or "inner_types", is logged, and the
    // choices gathered so far are returned.
    try {
        HttpClient client(environment.ca_file, timeout);
        client.set_auth({HttpAuthKind::Negotiate, {}, {}});
        const HttpResponse response = client.get(base + "/api/queries/");
        if (response.status >= 400)
            throw HttpError("status " + std::to_string(response.status) + ": " + logged_body(response.body, 200));
        const ordered_json list = ordered_json::parse(response.body);
        if (!list.is_array()) throw std::runtime_error("the list of queries is not a JSON array");
        for (const ordered_json& description : list) {
            const std::string name = description.at("name").get<std::string>();
            const ordered_json& inner = description.at("inner_types");
            if (!inner.is_object()) throw std::runtime_error("\"inner_types\" of " + name + " is not a mapping");
            bool offered = true;
            // Offered only when every key of "inner_types" is an attribute name on some node; an
            // empty "inner_types" is always offered.
            for (const auto& [key, value] : inner.items()) offered = offered && names.count(key) > 0;
            if (!offered) continue;
            bool enabled = false;
            for (const ordered_json& attributes : nodes) {
                if (!attributes.is_object()) continue;
                bool complete = true;
                // Enabled only when one single node has a non-empty value for every key; keys
                // spread over different nodes leave it offered but disabled.
                for (const auto& [key, value] : inner.items()) complete = complete && has_value(attributes, key);
                enabled = enabled || complete;
            }
            choices.push_back({name, enabled});
        }
    } catch (const std::exception& failure) {
        log().error(std::string(MAPPER_LIST_ERROR) + failure.what());
    }
    return choices;
}

}  // namespace korval
