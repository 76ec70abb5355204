/*
 * Runs the API query executor against a local HTTP test server and checks how each kind of answer
 * becomes rows. A shared route table serves JSON, HTML, malformed JSON, slow and echo answers.
 * Each test builds APIParams through the api helper and creates an executor through
 * create_query_executor. It then checks the returned rows, the requests the server recorded, the
 * client's handle options or the captured log text. The first test calls map_attributes directly,
 * with a ValueStore receiving rules whose target starts with "$".
 */
#include "sources/api_query_executor.h"
#include "sources/attribute_mapping.h"
#include "sources/secret_store.h"
#include "sources/value_store.h"
#include "log_capture.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;
using test::HttpTestRequest;
using test::HttpTestResponse;
using test::HttpTestServer;

// Attributes are the mapping rules passed to map_attributes. obj_name names the answer field that
// is copied into TAG, as the expected rows below show.
APIParams api(const std::string& url, std::vector<std::string> attributes = {}, const std::string& obj_name = "") {
    APIParams params;
    params.query_name = "Поиск";
    params.query = url;
    params.node_type = "Компания";
    params.obj_name = obj_name;
    params.attributes = std::move(attributes);
    return params;
}

// JSON object, JSON array, HTML page, JSON text under a JSON type, a slow answer, and an echo of
// what was sent.
void add_routes(HttpTestServer& server) {
    server.route("/object", [](const HttpTestRequest&) {
        // A lone object rather than an array must still give one row. Its nested "list" array has
        // to be turned into text.
        return HttpTestResponse{200, "application/json", R"({"inn": "7701", "name": "ООО Ромашка", "list": ["а"]})"};
    });
    server.route("/array", [](const HttpTestRequest&) {
        // The content type carries a charset parameter. The first element names its own NODE_TYPE,
        // which replaces the query's node type in the expected rows.
        return HttpTestResponse{200, "application/json; charset=utf-8",
                                R"([{"name": "A", "NODE_TYPE": "ФИО"}, {"name": "B"}])"};
    });
    server.route("/page", [](const HttpTestRequest&) {
        return HttpTestResponse{200, "text/html; charset=utf-8", "<html>Привет</html>"};
    });
    // The type is in mixed case and the body does not parse. The expected row holds only the raw
    // text, with no TAG or NODE_TYPE.
    server.route("/broken", [](const HttpTestRequest&) { return HttpTestResponse{200, "Application/JSON", "{oops"}; });
    server.route("/slow", [](const HttpTestRequest&) {
        // The 1500 ms delay is longer than the 0.3 s HTTP limit set in NetworkFailuresFailTheRun,
        // so that request must fail.
        return HttpTestResponse{200, "application/json", "[]", std::chrono::milliseconds(1500)};
    });
    server.route("/echo", [](const HttpTestRequest& request) {
        // The echo returns the method, path, body, query parameters and two headers, so a test can
        // read back exactly what the executor sent. With "ALL" rules, the nested params object
        // comes back as JSON text, which is why the test parses it again.
        Json echo{{"method", request.method}, {"path", request.path}, {"body", request.body}};
        Json params = Json::object();
        for (const auto& [key, value] : request.query_params()) params[key] = value;
        echo["params"] = params;
        echo["x-note"] = request.header("x-note");
        echo["authorization"] = request.header("authorization");
        return HttpTestResponse{200, "application/json", echo.dump()};
    });
}

TEST(AttributeMapping, RulesTable) {
    struct Case {
        const char* name;
        Json answer;
        std::vector<std::string> rules;
        std::string obj_name;
        Json expected;
    };
    // The cases cover the following rules. "inn=ИНН ЮЛ" renames a field and " name " is trimmed
    // and kept, while fields that no rule names ("extra") are dropped. "a = b = def" reads a,
    // writes b and falls back to def, and a bare missing field becomes "". "ALL" keeps every field
    // and the answer's own NODE_TYPE, and "x=y" adds a copy under y. With no rules only TAG and
    // NODE_TYPE remain, and TAG is absent when obj_name is empty. A target starting with "$" goes
    // to the ValueStore and not into the row.
    const Case cases[] = {
        {"field renamed and field kept, named by obj_name",
         Json::parse(R"({"inn": "7701", "name": "ООО Ромашка", "extra": 1})"),
         {"inn=ИНН ЮЛ", " name "}, "name",
         Json::parse(R"({"ИНН ЮЛ": "7701", "name": "ООО Ромашка", "NODE_TYPE": "Компания", "TAG": "ООО Ромашка"})")},
        {"default, then a bare missing field", Json::object(), {"a = b = def", "c"}, "name",
         Json::parse(R"({"b": "def", "c": "", "NODE_TYPE": "Компания"})")},
        {"ALL keeps every field and the answer's own type", Json::parse(R"({"x": 1, "NODE_TYPE": "ФИО"})"),
         {"ALL", "x=y"}, "", Json::parse(R"({"x": 1, "NODE_TYPE": "ФИО", "y": 1})")},
        {"no rules", Json::parse(R"({"x": 1})"), {}, "x", Json::parse(R"({"NODE_TYPE": "Компания", "TAG": 1})")},
        {"stored values are not attributes", Json::parse(R"({"id": 42})"), {"id=$CASE_ID", "nothing=$CASE_OTHER=none"},
         "", Json::parse(R"({"NODE_TYPE": "Компания"})")},
    };
    for (const Case& c : cases) {
        ValueStore values;
        // Each answer is wrapped in a one-element array with a fresh ValueStore, so values stored
        // by one case cannot leak into the next.
        const Json rows = map_attributes(Json::array({c.answer}), c.rules, "Компания", c.obj_name, values);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0], c.expected) << c.name << ": " << rows[0].dump();
    }
    ValueStore values;
    // The number 42 is stored as the text "42". The missing field "nothing" stores its default
    // "none" under CASE_OTHER.
    map_attributes(Json::parse(R"([{"id": 42}])"), {"id=$CASE_ID", "nothing=$CASE_OTHER=none"}, "t", "", values);
    EXPECT_EQ(values.get("CASE_ID"), "42");
    EXPECT_EQ(values.get("CASE_OTHER"), "none");

    // Each bad rule has three '=' signs and is rejected even after a valid "x" and with no answer
    // rows. This shows the rules are checked before any row is mapped.
    for (const char* bad : {"a=b=c=d", "a===", "=a=b=c"}) {
        try {
            map_attributes(Json::array(), {"x", bad}, "t", "", values);
            ADD_FAILURE() << bad;
        } catch (const QueryRunError& failure) {
            EXPECT_STREQ(failure.what(), "Некорректные настройки.");
        }
    }
}

TEST(ApiQueryExecutor, AnswersBecomeRows) {
    HttpTestServer server;
    add_routes(server);
    const std::string base = server.base_url();
    struct Case {
        std::string path;
        Json expected;
    };
    // In these cases "list" becomes JSON text with non-ASCII characters escaped, and missing
    // mapped fields in /array become "". A non-JSON page gives a single text row with TAG "<node>
    // - страница". An unrouted path gives the server's HTML reply as an error row tagged "<node> -
    // ОШИБКА" with NODE_TYPE "ВНИМАНИЕ", not an exception.
    const Case cases[] = {
        {"/object", Json::parse(R"([{"ИНН ЮЛ": "7701", "name": "ООО Ромашка", "list": "[\"\\u0430\"]",
                                     "NODE_TYPE": "Компания", "TAG": "ООО Ромашка"}])")},
        {"/array", Json::parse(R"([{"ИНН ЮЛ": "", "name": "A", "list": "", "NODE_TYPE": "ФИО", "TAG": "A"},
                                    {"ИНН ЮЛ": "", "name": "B", "list": "", "NODE_TYPE": "Компания", "TAG": "B"}])")},
        {"/page", Json::parse(R"([{"text": "<html>Привет</html>", "TAG": "узел - страница"}])")},
        {"/broken", Json::parse(R"([{"text": "{oops"}])")},
        {"/missing", Json::parse(R"([{"text": "<html><body>Not found</body></html>", "TAG": "узел - ОШИБКА",
                                      "NODE_TYPE": "ВНИМАНИЕ"}])")},
    };
    auto executor = create_query_executor("API", Json::object(), 10);
    for (const Case& c : cases) {
        const Json rows = executor->execute({"узел", Json::object()}, api(base + c.path, {"inn=ИНН ЮЛ", "name", "list"}, "name"));
        EXPECT_EQ(rows, c.expected) << c.path << ": " << rows.dump();
    }
    // Five requests over one connection.
    EXPECT_EQ(server.accepted_connections(), 1u);
    // The cast relies on the "API" kind producing an APIQueryExecutor. The client's own counter
    // confirms that it reused one connection for all five cases.
    EXPECT_EQ(static_cast<APIQueryExecutor*>(executor.get())->client()->connections_opened(), 1u);
}

TEST(ApiQueryExecutor, ValuesCannotChangeTheRequestAndSecretsStayOutOfTheLog) {
    HttpTestServer server;
    add_routes(server);
    SecretStore secrets;
    const std::string key = secrets.put("s3cr3t-value");
    // The value holds query and fragment delimiters, a quote, a backslash and CR LF followed by
    // header-like text. It checks that substitution never splits a slot.
    const std::string hostile = "a&b=c?d#e/f\"g\\h\r\nX-Evil: 1";
    // "%pass" holds the key returned by SecretStore::put. The "{%pass}" placeholders resolve to
    // the stored secret, as the echoed values show.
    const Json node{{"v", hostile}, {"%pass", key}};

    APIParams params = api(server.base_url() + "/{v}", {"ALL"});
    params.query = server.base_url() + "/echo?fixed=1";
    params.advanced_settings.request_type = "POST";
    // Each placeholder fills a whole parameter value. The echoed q equals the original text, and
    // "fixed" from the URL's own query string is kept alongside it.
    params.advanced_settings.params = {{"q", "{v}"}, {"p", "{%pass}"}};
    params.advanced_settings.headers = {{"Content-Type", "application/JSON; charset=utf-8"},
                                        {"X-Note", "note {v} {%pass}"},
                                        {"Authorization", "Bearer plain-credential"}};
    // Doubled braces stand for literal braces. "{v}" inside a JSON string is escaped so that the
    // body still parses back to the original value.
    params.advanced_settings.body = R"({{"v": "{v}", "p": "{%pass}"}})";
    ExecutorEnvironment environment;
    environment.secrets = &secrets;
    auto executor = create_query_executor("API", Json::object(), 10, environment);

    test::LogCapture capture;
    const Json rows = executor->execute({"n", node}, params);
    ASSERT_EQ(rows.size(), 1u);
    const Json& echo = rows[0];
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["path"], "/echo");
    EXPECT_EQ(Json::parse(echo["params"].get<std::string>()),
              Json({{"fixed", "1"}, {"q", hostile}, {"p", "s3cr3t-value"}}));
    // CR and LF in a header value each become a space, which gives "h  X-Evil". The text therefore
    // stays inside the one X-Note header.
    EXPECT_EQ(echo["x-note"], "note a&b=c?d#e/f\"g\\h  X-Evil: 1 s3cr3t-value");
    EXPECT_EQ(Json::parse(echo["body"].get<std::string>()), Json({{"v", hostile}, {"p", "s3cr3t-value"}}));
    // Each execute sends exactly one request, even with parameters, headers and a body to fill in.
    EXPECT_EQ(server.requests().size(), 1u);

    // A value in the URL's path stays one segment.
    params.query = server.base_url() + "/echo/{v}";
    // The params are cleared so the recorded path is only the substituted URL path.
    params.advanced_settings.params.clear();
    executor->execute({"n", node}, params);
    // Every delimiter, including '/', and the space are percent-encoded, so the value cannot add
    // segments or start a query.
    EXPECT_EQ(server.requests().back().path, "/echo/a%26b%3Dc%3Fd%23e%2Ff%22g%5Ch%0D%0AX-Evil%3A%201");

    // The echoed answers carry the secret back; answers are logged at debug level, requests masked.
    std::string logged;
    // Answer lines are skipped because the echo carries the secret back and answers are logged.
    // All other lines must mask both the resolved secret and the literal Authorization credential.
    std::istringstream lines(capture.text());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Answer for n") == std::string::npos) logged += line + "\n";
    }
    EXPECT_NE(logged.find("Request for n: POST"), std::string::npos);
    EXPECT_EQ(logged.find("s3cr3t-value"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("plain-credential"), std::string::npos) << logged;
    // The start and completion lines are searched in the full capture, because they name the node
    // and the query.
    EXPECT_NE(capture.text().find("Execute API query for n: Поиск"), std::string::npos);
    EXPECT_NE(capture.text().find("Query complete for n: Поиск"), std::string::npos);
}

TEST(ApiQueryExecutor, PostNeedsAJsonContentType) {
    HttpTestServer server;
    add_routes(server);
    auto executor = create_query_executor("API", Json::object(), 10);
    // All three fail before any request is sent: no header, a non-JSON type, and a lowercase
    // header name. The earlier test succeeded with "application/JSON; charset=utf-8", so the value
    // is matched loosely but the name must be spelled "Content-Type".
    for (const TextPairs& headers : {TextPairs{}, TextPairs{{"Content-Type", "text/plain"}},
                                     TextPairs{{"content-type", "application/json"}}}) {
        APIParams params = api(server.base_url() + "/echo");
        params.advanced_settings.request_type = "POST";
        params.advanced_settings.headers = headers;
        EXPECT_THROW(executor->execute({"n", Json::object()}, params), QueryRunError);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(ApiQueryExecutor, AuthenticationIsConfiguredOnTheOneHandle) {
    HttpTestServer server;
    add_routes(server);
    auto executor = create_query_executor("API", Json::object(), 10);
    auto* api_executor = static_cast<APIQueryExecutor*>(executor.get());

    APIParams params = api(server.base_url() + "/echo", {"authorization"});
    params.advanced_settings.auth_type.name = "BasicAuth";
    params.advanced_settings.auth_type.params = {{"username", "user"}, {"password", "pass"}};
    // BasicAuth turns the username and password into an Authorization header on the request. The
    // handle options then record the Basic kind.
    EXPECT_EQ(executor->execute({"n", Json::object()}, params)[0]["authorization"], "Basic dXNlcjpwYXNz");
    EXPECT_EQ(api_executor->client()->options().auth, HttpAuthKind::Basic);

    // No realm here: the handle shows it would negotiate, with delegation, verifying certificates.
    params.advanced_settings.auth_type.name = "Kerberos";
    params.advanced_settings.auth_type.params = Json::object();
    // Kerberos sends no Authorization header here, so the echo shows "". The same handle now
    // reports Negotiate in place of Basic.
    EXPECT_EQ(executor->execute({"n", Json::object()}, params)[0]["authorization"], "");
    const HttpHandleOptions& options = api_executor->client()->options();
    EXPECT_EQ(options.auth, HttpAuthKind::Negotiate);
    EXPECT_TRUE(options.delegation);
    EXPECT_TRUE(options.verify_peer);
    EXPECT_TRUE(options.verify_host);
    EXPECT_EQ(options.timeout_ms, 600000);
}

// Both a timed-out request and a refused connection raise QueryRunError. An unrouted path, by
// contrast, gives an error row.
TEST(ApiQueryExecutor, NetworkFailuresFailTheRun) {
    HttpTestServer server;
    add_routes(server);
    ExecutorEnvironment environment;
    environment.http_time_limit = 0.3;
    auto executor = create_query_executor("API", Json::object(), 10, environment);
    EXPECT_THROW(executor->execute({"n", Json::object()}, api(server.base_url() + "/slow")), QueryRunError);
    EXPECT_THROW(executor->execute({"n", Json::object()}, api("http://127.0.0.1:1/none")), QueryRunError);
}

TEST(ApiQueryExecutor, PrivateAuthorityIsTrustedOnlyWithItsFile) {
    test::ScratchDir dir;
    const test::TestCertificates certificates = test::TestCertificates::make(dir.path().toStdString());
    // The server is built with the test certificates, so its URL serves TLS signed by a private
    // authority.
    HttpTestServer server(&certificates);
    add_routes(server);
    const APIParams params = api(server.base_url() + "/array", {"name"});

    // With no ca_file the executor rejects the server, and the failure text names the certificate
    // problem.
    auto untrusting = create_query_executor("API", Json::object(), 10);
    try {
        untrusting->execute({"n", Json::object()}, params);
        FAIL() << "a certificate of an unknown authority was accepted";
    } catch (const QueryRunError& failure) {
        EXPECT_NE(std::string(failure.what()).find("certificate"), std::string::npos) << failure.what();
    }

    ExecutorEnvironment environment;
    // Passing the authority's file through the environment makes the same request succeed and
    // return both /array rows.
    environment.ca_file = certificates.ca_file;
    auto trusting = create_query_executor("API", Json::object(), 10, environment);
    const Json rows = trusting->execute({"n", Json::object()}, params);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["name"], "B");
}

}  // namespace
}  // namespace korval
