/*
 * Runs one HTTP request template for a query node. It checks the attribute rules, fills the URL,
 * parameters, headers and body from the node's attributes, secrets and stored values, sends the
 * request with the executor's lazily made HttpClient, and maps the answer to rows. build_query
 * fills every template twice, once for sending and once for the log with secret placeholders
 * masked. response_adaptor turns an error status, a JSON body or any other body into AnswerRows
 * before map_attributes applies the template's attribute rules.
 */
#include "sources/api_query_executor.h"

#include "app_shell/logger.h"
#include "sources/attribute_mapping.h"
#include "sources/marks.h"
#include "sources/query_filler.h"
#include "sources/value_store.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace korval {

using nlohmann::ordered_json;

namespace {

inline constexpr const char* DISPLAY_NAME = "API";
inline constexpr const char* MASK = "***";

std::string lower(std::string text) {
    // Casting to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A case-insensitive substring test, so "Application/JSON; charset=utf-8" counts as JSON.
bool contains_json_type(const std::string& value) { return lower(value).find("application/json") != std::string::npos; }

// Only "BasicAuth" and "Kerberos" set a kind; any other name leaves HttpAuth as it is constructed.
HttpAuth auth_of(const APIAuth& auth) {
    HttpAuth made;
    if (auth.basic()) {
        made.kind = HttpAuthKind::Basic;
        made.username = auth.username();
        made.password = auth.password();
    } else if (auth.kerberos()) {
        made.kind = HttpAuthKind::Negotiate;
    }
    return made;
}

}  // namespace

std::string logged_body(const std::string& body, std::size_t limit) {
    if (body.size() <= limit) return body;
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    return body.substr(0, cut) + "... (" + std::to_string(body.size()) + " bytes)";
}

bool is_credential_header(const std::string& name) {
    const std::string low = lower(name);
    // Substring match on the lower-cased name, so "X-Api-Key" and "Set-Cookie" both count as
    // credentials.
    for (const char* word : {"authorization", "cookie", "token", "secret", "password", "passwd", "key", "session"}) {
        if (low.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string json_escaped(std::string_view text) {
    const std::string quoted =
        ordered_json(std::string(text)).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

APIQueryExecutor::APIQueryExecutor(ordered_json settings, double timeout, ExecutorEnvironment environment)
    : AbstractQueryExecutor(std::move(settings), timeout, std::move(environment)) {}

APIQueryExecutor::~APIQueryExecutor() = default;

HttpClient& APIQueryExecutor::client_for(const APIParams& params) {
    // Made once, with the environment's CA file and time limit, and reused for the later nodes of
    // the run.
    if (!m_client) m_client = std::make_unique<HttpClient>(environment().ca_file, environment().http_time_limit);
    // Authentication is set on every call because each template chooses its own.
    m_client->set_auth(auth_of(params.advanced_settings.auth_type));
    return *m_client;
}

ApiRequest APIQueryExecutor::build_query(const QueryNode& node, const APIParams& params) const {
    const APIAdvancedSettings& advanced = params.advanced_settings;
    const QueryFiller filler(node.attributes, std::nullopt, environment().secrets, environment().values);
    const PlaceholderLookup lookup = [&filler](const std::string& name) { return filler(name); };
    // The same request with every secret value masked, for the log.
    const PlaceholderLookup masked = [&filler](const std::string& name) {
        return !name.empty() && name.front() == SYMBOL_SECRET_VARIABLE ? std::string(MASK) : filler(name);
    };

    ApiRequest request;
    request.method = advanced.request_type;
    // Query pairs stay separate so url_with_query encodes the real and the masked values the same
    // way.
    std::vector<std::pair<std::string, std::string>> query, logged_query;
    for (const auto& [key, value] : advanced.params) {
        query.emplace_back(key, fill_template(value, lookup));
        logged_query.emplace_back(key, fill_template(value, masked));
    }
    request.url = url_with_query(fill_url_template(params.query, lookup), query);
    std::string logged = request.method + " " + url_with_query(fill_url_template(params.query, masked), logged_query);
    bool json_type = false;
    for (const auto& [name, value] : advanced.headers) {
        const std::string filled = fill_header_template(value, lookup);
        request.headers.emplace_back(name, filled);
        // The header name is compared exactly, so a header spelled "content-type" does not allow a
        // POST.
        if (name == "Content-Type" && contains_json_type(filled)) json_type = true;
        // Credential headers are masked whole, even when no secret placeholder filled them.
        logged += "\n" + name + ": " + (is_credential_header(name) ? MASK : fill_header_template(value, masked));
    }
    if (request.method == "POST") {
        if (!json_type)
            throw QueryRunError("A POST request is sent only with a \"Content-Type\" header of application/json");
        // json_escaped is applied to each filled value, so a value stays inside the JSON string
        // literal the template puts it in.
        request.body = fill_template(advanced.body, lookup, json_escaped);
        logged += "\n\n" + fill_template(advanced.body, masked, json_escaped);
    } else if (request.method != "GET") {
        throw QueryRunError("Unknown request type: " + request.method);
    }
    request.logged = std::move(logged);
    return request;
}

AnswerRows APIQueryExecutor::response_adaptor(const QueryNode& node, const APIParams& params,
                                              const HttpResponse& response) const {
    log().debug(percent_format("Answer for %s (%s): %s",
                               {node.name, std::to_string(response.status), logged_body(response.body)}));
    if (response.status >= 400) {
        log().warning(percent_format("Responce error for %s: %s", {node.name, std::to_string(response.status)}));
        // An error status becomes a row, not an exception.
        return AnswerRows::array({node_error_row(node.name, response.body)});
    }
    // Parsing without exceptions gives a discarded value for bad JSON, which is neither object nor
    // array.
    AnswerRows rows = ordered_json::parse(response.body, nullptr, false);
    if (rows.is_object()) rows = AnswerRows::array({std::move(rows)});
    if (!rows.is_array()) {
        log().info(percent_format("Recieved data for %s not JSON", {node.name}));
        ordered_json row{{answer_keys::TEXT, response.body}};
        // A JSON scalar also ends up here; the page tag is added only when the response did not
        // declare JSON.
        if (!contains_json_type(response.content_type)) row[answer_keys::TAG] = node.name + answer_keys::PAGE_SUFFIX;
        return AnswerRows::array({std::move(row)});
    }
    for (auto& row : rows) {
        // Non-object elements become text rows: "a" stays "a", while 1 becomes "1".
        if (!row.is_object()) row = ordered_json{{answer_keys::TEXT, row.is_string() ? row : ordered_json(row.dump())}};
    }
    output_atrribute_processing(rows);
    // The run's own store when the environment gives one, otherwise the process-wide store.
    ValueStore& values = environment().values ? *environment().values : ValueStore::instance();
    return map_attributes(rows, params.attributes, params.node_type, params.obj_name, values);
}

AnswerRows APIQueryExecutor::execute(const QueryNode& node, const QueryParams& params) {
    const auto* api = std::get_if<APIParams>(&params);
    if (!api) throw QueryRunError("An API executor runs HTTP templates only");
    // A rule of four parts fails the run before anything is sent.
    parse_attribute_rules(api->attributes);
    log().info(percent_format("Execute %s query for %s: %s", {DISPLAY_NAME, node.name, api->query_name}));
    const ApiRequest request = build_query(node, *api);
    log().debug(percent_format("Request for %s: %s", {node.name, request.logged}));
    HttpClient& client = client_for(*api);
    HttpResponse response;
    try {
        response = request.method == "POST" ? client.post(request.url, request.headers, request.body)
                                            : client.get(request.url, request.headers);
    } catch (const HttpError& failure) {
        log().error(percent_format("Request error for %s: %s", {node.name, failure.what()}));
        // Transport failures reach the caller as QueryRunError, after being logged with the node
        // name.
        throw QueryRunError(failure.what());
    }
    AnswerRows rows = response_adaptor(node, *api, response);
    log().info(percent_format("Query complete for %s: %s", {node.name, api->query_name}));
    return rows;
}

}  // namespace korval
