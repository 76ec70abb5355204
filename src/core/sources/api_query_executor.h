#pragma once
// HTTP API templates. One client per executor (connections and authentication kept over the nodes
// of a run). Every value put into the request is encoded for its place: percent-encoded in the URL
// and its parameters, line breaks removed in headers, JSON-escaped in the body. Values that come
// from secrets never reach the log; answer bodies are logged at debug level only, and cut.

#include "sources/http_client.h"
#include "sources/query_executor.h"

#include <memory>
#include <string>

namespace korval {

// A request ready to send, and the same request as the log may show it.
struct ApiRequest {
    std::string method;
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::string logged;
};

class APIQueryExecutor : public AbstractQueryExecutor {
public:
    APIQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {});
    ~APIQueryExecutor() override;

    AnswerRows execute(const QueryNode& node, const QueryParams& params) override;

    // Throws QueryRunError for a POST without a JSON "Content-Type" header or an unknown method, and
    // QueryFillError for a template that cannot be filled.
    ApiRequest build_query(const QueryNode& node, const APIParams& params) const;
    // The rows of an answer: mapped JSON rows, one "text" row for a page that is not JSON, or the
    // node's " - ОШИБКА" row for a status of 400 or above.
    AnswerRows response_adaptor(const QueryNode& node, const APIParams& params, const HttpResponse& response) const;

    // The executor's one client, made with its first request; null before.
    const HttpClient* client() const { return m_client.get(); }

private:
    HttpClient& client_for(const APIParams& params);

    std::unique_ptr<HttpClient> m_client;
};

// The text of an answer as the debug log shows it: at most `limit` bytes, cut at a character
// boundary, with the full length named when cut.
std::string logged_body(const std::string& body, std::size_t limit = 2000);
// Whether a header's value is a credential by its name (Authorization, Cookie, tokens, keys).
bool is_credential_header(const std::string& name);
// The text escaped for the inside of a JSON string literal (quotes not added).
std::string json_escaped(std::string_view text);

}  // namespace korval
