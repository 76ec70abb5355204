/*
 * Tests the mapper client. fetch_mapper_queries reads the query list from the /api/queries/
 * endpoint and marks which queries the given nodes can run. The "Mapper" executor made by
 * create_query_executor sends a query name and a node's attributes to the connector URL. An
 * HttpTestServer answers the requests, and LogCapture collects the log so that failures can be
 * checked by their message.
 */
#include "sources/mapper_query_executor.h"
#include "log_capture.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;
using test::HttpTestRequest;
using test::HttpTestResponse;
using test::HttpTestServer;

// Reduces each choice to its name and enabled flag, so whole lists compare with ==.
std::vector<std::pair<std::string, bool>> pairs(const std::vector<MapperQueryChoice>& choices) {
    std::vector<std::pair<std::string, bool>> made;
    for (const MapperQueryChoice& choice : choices) made.emplace_back(choice.name, choice.enabled);
    return made;
}

TEST(MapperQueries, OfferedAndEnabledByTheNodesAttributes) {
    HttpTestServer server;
    std::string list = R"([{"name": "По ИНН", "inner_types": {"ИНН": "string"}},
                           {"name": "По ИНН и ФИО", "inner_types": {"ИНН": "string", "ФИО": "string"}},
                           {"name": "По телефону", "inner_types": {"Телефон": "string"}},
                           {"name": "Без данных", "inner_types": {}}])";
    server.route("/api/queries/", [&list](const HttpTestRequest&) { return HttpTestResponse{200, "application/json", list}; });
    using Pairs = std::vector<std::pair<std::string, bool>>;
    struct Case {
        const char* name;
        std::vector<Json> nodes;
        Pairs expected;
    };
    // A query is offered only when each of its inner_types names is a key of some node, so "По
    // телефону" never appears, while a query with no inner types is always offered and enabled. A
    // query is enabled only when one single node has a non-empty value for each name, and a number
    // such as 7701 counts as filled.
    const Case cases[] = {
        {"one node", {Json{{"ИНН", "7701"}, {"ФИО", ""}}},
         {{"По ИНН", true}, {"По ИНН и ФИО", false}, {"Без данных", true}}},
        {"group: one member complete is enough", {Json{{"ИНН", ""}}, Json{{"ИНН", 7701}, {"ФИО", "А"}}},
         {{"По ИНН", true}, {"По ИНН и ФИО", true}, {"Без данных", true}}},
        {"group: names from all members, values from none complete",
         {Json{{"ИНН", "1"}}, Json{{"ФИО", "А"}}},
         {{"По ИНН", true}, {"По ИНН и ФИО", false}, {"Без данных", true}}},
    };
    for (const Case& c : cases) {
        // The base URL has a trailing slash here and none below, and both reach /api/queries/.
        EXPECT_EQ(pairs(fetch_mapper_queries(server.base_url() + "/", c.nodes, 5)), c.expected) << c.name;
    }
    EXPECT_EQ(server.requests().front().path, "/api/queries/");
    // An empty mapper URL yields no choices.
    EXPECT_TRUE(fetch_mapper_queries("", {Json{{"ИНН", "1"}}}, 5).empty());

    // A broken description ends the list with what was found before it.
    list = R"([{"name": "По ИНН", "inner_types": {"ИНН": "string"}}, {"name": 5}, {"name": "Без данных", "inner_types": {}}])";
    test::LogCapture capture;
    // Parsing stops at the entry whose name is a number. The first query is kept, the third is
    // dropped and an error is logged.
    EXPECT_EQ(pairs(fetch_mapper_queries(server.base_url(), {Json{{"ИНН", "1"}}}, 5)), (Pairs{{"По ИНН", true}}));
    EXPECT_NE(capture.text().find("Ошибка получения запросов из маппера: "), std::string::npos);
}

TEST(MapperQueries, FailuresGiveNoEntries) {
    HttpTestServer server;
    server.route("/api/queries/", [](const HttpTestRequest&) { return HttpTestResponse{500, "text/plain", "down"}; });
    test::LogCapture capture;
    // A 500 answer and an unreachable port both give an empty list, and the status is logged.
    EXPECT_TRUE(fetch_mapper_queries(server.base_url(), {Json{{"ИНН", "1"}}}, 5).empty());
    EXPECT_TRUE(fetch_mapper_queries("http://127.0.0.1:1", {Json{{"ИНН", "1"}}}, 5).empty());
    EXPECT_NE(capture.text().find("Ошибка получения запросов из маппера: status 500"), std::string::npos);
}

TEST(MapperQueryExecutor, ConnectorGetsTheQueryAndTheNodesAttributes) {
    HttpTestServer server;
    // The connector echoes each query parameter back as a key/value row, so the test sees exactly
    // what was sent.
    server.route("/api/connector/", [](const HttpTestRequest& request) {
        Json rows = Json::array();
        for (const auto& [key, value] : request.query_params()) rows.push_back({{"key", key}, {"value", value}});
        return HttpTestResponse{200, "application/json", rows.dump()};
    });
    auto executor = create_query_executor("Mapper", Json{{"url", server.base_url() + "/api/connector/"}}, 10);
    MapperParams params;
    params.query_name = "По ИНН";
    params.url = server.base_url();
    const Json rows = executor->execute({"n", Json{{"ИНН", 7701}, {"a&b", "x=y#z"}}}, params);
    // query_name comes first, then each attribute in node order. The number is sent as text, and
    // &, = and # survive encoding.
    EXPECT_EQ(rows, Json::parse(R"([{"key": "query_name", "value": "По ИНН"}, {"key": "ИНН", "value": "7701"},
                                    {"key": "a&b", "value": "x=y#z"}])"));
    // The executor's HTTP client uses Negotiate authentication with delegation.
    const auto* client = static_cast<MapperQueryExecutor*>(executor.get())->client();
    EXPECT_EQ(client->options().auth, HttpAuthKind::Negotiate);
    EXPECT_TRUE(client->options().delegation);

    // A path with no route gives one warning row whose TAG is the node tag followed by " -
    // ОШИБКА".
    auto failing = create_query_executor("Mapper", Json{{"url", server.base_url() + "/api/other/"}}, 10);
    const Json error = failing->execute({"n", Json::object()}, params);
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(error[0]["TAG"], "n - ОШИБКА");
    EXPECT_EQ(error[0]["NODE_TYPE"], "ВНИМАНИЕ");
}

}  // namespace
}  // namespace korval
