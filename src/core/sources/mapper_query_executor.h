#pragma once
// The web application's mapper: a connector request per node (Negotiate authentication, the node's
// attributes and the chosen query's name in the query string) and the list of the mapper's queries.
// The query's name travels as the parameter "query_name", first in the query string.

#include "sources/http_client.h"
#include "sources/query_executor.h"

#include <memory>
#include <string>

namespace korval {

inline constexpr const char* MAPPER_QUERY_NAME_PARAMETER = "query_name";

class MapperQueryExecutor : public AbstractQueryExecutor {
public:
    // `settings`: {"url": "<web application>/api/connector/"}.
    MapperQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {});
    ~MapperQueryExecutor() override;

    AnswerRows execute(const QueryNode& node, const QueryParams& params) override;

    // The connector address for a node: the "url" setting with the query's name and the node's
    // attributes (as text) as the query string.
    std::string request_url(const QueryNode& node, const std::string& query_name) const;

    const HttpClient* client() const { return m_client.get(); }

private:
    std::unique_ptr<HttpClient> m_client;
};

}  // namespace korval
