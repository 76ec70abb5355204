/*
 * Drives OrientDBWorker against a loopback HTTP server that answers every request with one fixed
 * status and body, then inspects the requests that server recorded. A DbScope opens the
 * connection, and run_query fills the statement through OrientDBQueryAdapter before sending it. In
 * the shown run, opening issues one request and the query one more. The worker's second
 * constructor argument is the time limit that the slow-server case works against.
 */
#include "sources/db_worker_factory.h"
#include "sources/orientdb_worker.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// The database name has Cyrillic letters and a blank, and the password has a colon, so the tests
// see how these are encoded in the URL and in the credentials.
OrientDBSettings settings_for(const test::LoopbackHttpServer& server) {
    OrientDBSettings settings;
    settings.server_address = "127.0.0.1:" + std::to_string(server.port());
    settings.db_name = "граф db";
    settings.username = "admin";
    settings.password = "p:ss";
    settings.use_http = true;
    return settings;
}

// Percent-decodes a request target so it can be compared with readable text; for example, %20
// turns back into a blank.
std::string decoded(const std::string& target) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(target)).toStdString();
}

// An address without a port gets 2424, while an explicit port or scheme is kept and a trailing
// slash is dropped.
TEST(OrientDBWorker, AddressesAndLiterals) {
    EXPECT_EQ(OrientDBWorker::base_url("db.local"), "http://db.local:2424");
    EXPECT_EQ(OrientDBWorker::base_url("db.local:2480"), "http://db.local:2480");
    EXPECT_EQ(OrientDBWorker::base_url("https://db.local:2443/"), "https://db.local:2443");
    EXPECT_EQ(OrientDBWorker::base_url("http://db.local"), "http://db.local:2424");

    OrientDBQueryAdapter adapter;
    // fill puts text in single quotes and escapes each quote and backslash, writes numbers bare,
    // and turns an unknown name into ''. For a\'b the backslash is doubled and the quote escaped,
    // which gives 'a\\\'b'.
    const Json values = {{"name", "x' OR '1'='1"}, {"n", 5}, {"slash", "a\\'b"}};
    EXPECT_EQ(adapter.fill("select from V where name = {name} and n = {n} or {missing} = '' and s = {slash}", values),
              R"(select from V where name = 'x\' OR \'1\'=\'1' and n = 5 or '' = '' and s = 'a\\\'b')");
    // With no values, an empty pair of braces is left as it stands.
    EXPECT_EQ(adapter.fill("select {}", Json()), "select {}");
}

TEST(OrientDBWorker, QueriesGoOverHttpWithBasicAuthentication) {
    test::LoopbackHttpServer server(200, R"({"result": [{"@rid": "#9:0", "name": "Анна", "age": 30, "gone": null,
                                                         "$ORIENT_ID": "#9:0"}]})");
    OrientDBWorker worker(settings_for(server), 5);
    DbRows rows;
    {
        DbScope scope(worker);
        rows = worker.run_query("SELECT FROM Person WHERE name = {name}", Json{{"name", "x' OR '1'='1"}});
    }
    // The null attribute "gone" produces no column, and the integer comes back as std::int64_t.
    const DbRow expected = {{"@rid", std::string("#9:0")},
                            {"name", std::string("Анна")},
                            {"age", std::int64_t{30}},
                            {"$ORIENT_ID", std::string("#9:0")}};
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), expected);

    const auto requests = server.requests();
    // One GET to /connect/<db> happens while the scope opens, then one request carries the query.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(decoded(requests[0].target), "/connect/граф db");
    // The connect request must carry a Basic Authorization header built from the settings'
    // username and password.
    EXPECT_NE(requests[0].headers.find("Authorization: Basic YWRtaW46cDpzcw=="), std::string::npos);
    // The statement is one path segment: its blanks, quotes and slashes are encoded.
    EXPECT_EQ(requests[1].target.find("/query/"), 0u);
    EXPECT_EQ(requests[1].target.find(' '), std::string::npos);
    EXPECT_EQ(decoded(requests[1].target), R"(/query/граф db/sql/SELECT FROM Person WHERE name = 'x\' OR \'1\'=\'1')");
}

TEST(OrientDBWorker, OnlySelectAnswersRows) {
    test::LoopbackHttpServer server(200, R"({"result": [{"count": 3}]})");
    OrientDBWorker worker(settings_for(server), 5);
    DbScope scope(worker);
    // A statement that is not a SELECT yields no rows even though the server sent one. Leading
    // blanks and lower case still count as SELECT.
    EXPECT_TRUE(worker.run_query("UPDATE Person SET age = 1").empty());
    EXPECT_EQ(worker.run_query("  select count(*) from Person").size(), 1u);
}

TEST(OrientDBWorker, FailuresAndTimeLimit) {
    test::LoopbackHttpServer refused(401, "denied");
    OrientDBWorker worker(settings_for(refused), 5);
    // A 401 answer on connect makes opening the scope throw DbConnectionError, and its text names
    // only the source.
    try {
        DbScope scope(worker);
        ADD_FAILURE() << "a refused login opened";
    } catch (const DbConnectionError& error) {
        EXPECT_STREQ(error.what(), "Failed to open database: OrientDB");
    }

    // A server slower than the limit fails that query; the next one goes on.
    test::LoopbackHttpServer slow(200, R"({"result": []})", std::chrono::milliseconds(2500));
    // The server waits 2.5 s while this worker's limit is 1, so opening fails. A fresh worker
    // against a prompt server then works normally.
    OrientDBWorker late(settings_for(slow), 1);
    EXPECT_THROW(DbScope scope(late), DbConnectionError);
    test::LoopbackHttpServer fast(200, R"({"result": [{"a": 1}]})");
    OrientDBWorker next(settings_for(fast), 1);
    DbScope scope(next);
    EXPECT_EQ(next.run_query("select a from V").size(), 1u);

    OrientDBSettings native = settings_for(fast);
    native.use_http = false;
    OrientDBWorker binary(native, 1);
    // With use_http off, opening throws DbModuleMissingError.
    EXPECT_THROW(DbScope scope(binary), DbModuleMissingError);
}

TEST(OrientDBWorker, FactoryReadsTheSection) {
    const Json section = {{"Адрес сервера", "db:2480"}, {"Название БД", "g"}, {"Имя пользователя", "u"},
                          {"Пароль", "p"}, {"HTTP-соединение", true}};
    // The factory builds the worker from a section keyed by the settings' user-facing labels,
    // given the kind name and the limit.
    EXPECT_EQ(DBWorkerFactory::create("OrientDB", section, 5)->display_name(), "OrientDB");
}

}  // namespace
}  // namespace korval
