/*
 * Tests building contexts from database sources. A query template with an &name& mark is turned
 * into a query with bound values, then run on a SQLite file and on OrientDB over HTTP, served by a
 * local loopback server. The tests also cover how a run treats disabled, incomplete, slow,
 * unreachable and cancelled sources. run_contexts wires tables, types, sources, settings and
 * limits into one input and captures the log. It returns the filled contexts table together with
 * the tables, which get_dbms_contexts marks with the sources that answered.
 */
#include "search/dbms_contexts.h"

#include "sources/db_worker_factory.h"
#include "core/sources/log_capture.h"
#include "sources/orientdb_worker.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

const QString TYPE = QStringLiteral("ФИО");
// A value carrying quotes, used to show that the value can never close the literal it is placed
// in.
const QString QUOTED = QStringLiteral("x' OR '1'='1");

// Request targets arrive percent-encoded; decoding lets them be compared with plain query text.
std::string decoded(const std::string& target) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(target)).toStdString();
}

// Builds one OrientDB section for the server's port, with HTTP on and one SQL entry for the type
// holding the given template. Its password is later checked to stay out of the log.
Json orient_section(const test::LoopbackHttpServer& server, const std::string& query) {
    return {{"Адрес сервера", "127.0.0.1:" + std::to_string(server.port())},
            {"Название БД", "base"},
            {"Имя пользователя", "admin"},
            {"Пароль", "secret"},
            {"HTTP-соединение", true},
            {"SQL", {{"ФИО", {{"Люди", {query, "ФИО", Json::array(), "", ""}}}}}}};
}

// Each row holds the value, a count of 1.0, one false flag per source column and true for doc.txt.
// Source columns start at index 2, so a later true flag there shows the run marked that source.
Tables tables_with(const QStringList& sections, const QStringList& values) {
    QStringList columns{"Значение", "ТЧ"};
    columns << sections << "doc.txt";
    std::vector<std::vector<TableCell>> rows;
    for (const QString& value : values) {
        std::vector<TableCell> row{value, 1.0};
        for (int i = 0; i < sections.size(); ++i) row.emplace_back(false);
        row.emplace_back(true);
        rows.push_back(std::move(row));
    }
    Tables tables;
    tables[TYPE] = MatchTable::from_cells(columns, rows);
    return tables;
}

struct ContextsRun {
    ContextsTable contexts;
    Tables tables;
    std::string log;
};

// The result owns the tables, so the pointer in the input stays valid during get_dbms_contexts and
// its marks can be read afterwards.
ContextsRun run_contexts(const Json& sources, Tables tables, const Json& settings = Json::object(), ContextLimits limits = {}) {
    ContextsRun run;
    run.tables = std::move(tables);
    test::LogCapture capture;
    DbmsContextsInput input;
    input.tables = &run.tables;
    input.types = QStringList{TYPE};
    input.sources = &sources;
    input.settings = &settings;
    input.limits = limits;
    get_dbms_contexts(run.contexts, input);
    run.log = capture.text();
    return run;
}

// A quoted mark becomes a numbered placeholder with its quotes dropped, while bare &n& marks share
// {context value}. In the third case the pattern and the other literal get numbered placeholders
// too, the pattern keeping its percent signs round the value. a && b holds no mark and passes
// unchanged with no values.
TEST(DbmsContexts, TheValueBecomesABoundPlaceholder) {
    struct Case {
        std::string query;
        std::string made;
        Json values;
    };
    const std::string v = QUOTED.toStdString();
    const Json only = {{"context value", v}};
    const std::vector<Case> cases = {
        {"select from V where name = '&name&'", "select from V where name = {context value 1}",
         {{"context value", v}, {"context value 1", v}}},
        {"select from V where a = &n& or b = &n& and t = 'it''s'",
         "select from V where a = {context value} or b = {context value} and t = 'it''s'", only},
        {"select from V where n like '%&v&%' and k = '{x}'", "select from V where n like {context value 1} and k = {context value 2}",
         {{"context value", v}, {"context value 1", "%" + v + "%"}, {"context value 2", "{x}"}}},
        {"select from V where a = 'Иванов' or b = 'П' and c = \"k\"",
         "select from V where a = {context value} or b = {context value} and c = \"k\"", only},
        {"select from V where a = \"Иванов\"", "select from V where a = {context value}", only},
        {"select from V where a && b", "select from V where a && b", Json::object()},
        {"select from V", "select from V", Json::object()},
    };
    for (const Case& c : cases) {
        const ContextQuery made = context_query(c.query, v);
        EXPECT_EQ(made.query, c.made) << c.query;
        EXPECT_EQ(made.values, c.values) << c.query;
    }
    // OrientDB writes the bound value as one escaped literal; the quote cannot end it.
    OrientDBQueryAdapter adapter;
    const ContextQuery made = context_query("select from V where name = '&name&'", v);
    EXPECT_EQ(adapter.fill(made.query, made.values), R"(select from V where name = 'x\' OR \'1\'=\'1')");
}

// The table holds a row whose name is literally the quoted text. As a bound value that text finds
// just that one row, while the bare quote-and-comparison text matches none, so the quote never
// reaches the SQL as syntax. An empty value finds nothing.
TEST(DbmsContexts, AQuotedValueIsInertOnASqlEngine) {
    QTemporaryDir dir;
    const Json section = {{"Путь к файлу БД", dir.filePath("people.db").toStdString()},
                          {"Путь для резервного копирования", dir.path().toStdString()},
                          {"Хранение архива, (дней)", ""},
                          {"Использовать шифрование БД", false},
                          {"Пароль", ""}};
    auto worker = DBWorkerFactory::create("SQLite", section, 5);
    DbScope scope(*worker);
    worker->execute("create table people(name text, city text)");
    worker->execute("insert into people values ('Анна', 'Москва'), ('x'' OR ''1''=''1', 'Тверь')");
    const std::string query = "select city from people where name = '&name&'";
    for (const auto& [value, expected] : std::vector<std::pair<std::string, std::size_t>>{
             {QUOTED.toStdString(), 1}, {"' OR '1'='1", 0}, {"", 0}, {"Анна", 1}}) {
        const ContextQuery made = context_query(query, value);
        EXPECT_EQ(worker->run_query(made.query, made.values).size(), expected) << value;
    }
}

// Each server answers every request with the same body, so every value gets the same context. The
// repeated record appears once and a null field is dropped. A single record with one field gives
// its bare value, and five records are cut to three, as in the full context.
TEST(DbmsContexts, OrientDBAnswersFillTheSourceColumnInTheTableLayout) {
    test::LoopbackHttpServer people(200, R"({"result": [{"@rid": "#1:0", "name": "Анна", "city": "Москва"},
                                                        {"@rid": "#1:0", "name": "Анна", "city": "Москва"},
                                                        {"@rid": "#1:1", "name": "Борис", "gone": null}]})");
    test::LoopbackHttpServer single(200, R"({"result": [{"name": "Анна"}]})");
    test::LoopbackHttpServer many(200, R"({"result": [{"n": 1}, {"n": 2}, {"n": 3}, {"n": 4}, {"n": 5}]})");
    test::LoopbackHttpServer disabled(200, R"({"result": [{"n": 1}]})");
    Json sources = Json::object();
    sources["OrientDB"] = orient_section(people, "select from Person where name = '&name&'");
    sources["orient один"] = orient_section(single, "select from Person where name = \"x\"");
    sources["OrientDB много"] = orient_section(many, "select from Person where name = 'x'");
    sources["OrientDB выкл"] = orient_section(disabled, "select from Person where name = 'x'");
    // Oracle has an empty address and credentials, so it is skipped with a log line. Postgres
    // points to port 1 and is tried, but fills nothing.
    sources["Oracle"] = {{"Адрес сервера", ""}, {"Название БД", ""}, {"Имя пользователя", ""}, {"Пароль", ""},
                         {"SQL", {{"ФИО", {{"q", {"select 1 from dual", "ФИО", Json::array(), "", ""}}}}}}};
    sources["Postgres"] = {{"Адрес сервера", "127.0.0.1:1"}, {"Название БД", "d"}, {"Имя пользователя", "u"},
                           {"Пароль", "p"}, {"SQL", {{"ФИО", {{"q", {"select 1", "ФИО", Json::array(), "", ""}}}}}}};
    sources["osn"] = {{"SQL", Json::object()}};
    // The per-source switch for "OrientDB выкл" is false, so that server is never contacted.
    const Json settings = {{"Выполнение запросов OrientDB выкл", false}, {"Лимит времени ожидания ответа СУБД (сек.)", 5}};
    const QStringList columns{"OrientDB", "orient один", "OrientDB много", "OrientDB выкл", "Oracle", "Postgres"};
    const ContextsRun run = run_contexts(sources, tables_with(columns, {QUOTED, "Петров"}), settings);

    EXPECT_EQ(run.contexts.columns(), columns);
    for (const QString& value : {QUOTED, QStringLiteral("Петров")}) {
        EXPECT_EQ(run.contexts.get(value, "OrientDB"), "[1] #1:0 Анна Москва<br>\n[2] #1:1 Борис");
        EXPECT_EQ(run.contexts.get(value, "orient один"), "Анна");
        EXPECT_EQ(run.contexts.get(value, "OrientDB много"), "[1] 1<br>\n[2] 2<br>\n[3] 3\n[4]...[5]");
        for (const char* silent : {"OrientDB выкл", "Oracle", "Postgres"}) EXPECT_EQ(run.contexts.get(value, silent), "");
    }
    // The sources that answered are marked in the type's table.
    const MatchTable& table = *run.tables.find(TYPE);
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        EXPECT_TRUE(table.is_true(row, 2));
        EXPECT_FALSE(table.is_true(row, 5));
        EXPECT_FALSE(table.is_true(row, 7));
    }

    // One connection, then one query per value, the quoted value kept inside one literal.
    const auto requests = people.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(decoded(requests[0].target), "/connect/base");
    const std::set<std::string> queries{decoded(requests[1].target), decoded(requests[2].target)};
    EXPECT_TRUE(queries.contains(R"(/query/base/sql/select from Person where name = 'x\' OR \'1\'=\'1')"));
    EXPECT_TRUE(queries.contains("/query/base/sql/select from Person where name = 'Петров'"));
    EXPECT_TRUE(disabled.requests().empty());

    // The disabled source never logs its start and Oracle's missing login is logged. The template
    // is logged before substitution, and the password never appears.
    EXPECT_EQ(run.log.find("Working with OrientDB выкл DBMS"), std::string::npos);
    EXPECT_NE(run.log.find("There is no enough login information for Oracle"), std::string::npos);
    EXPECT_NE(run.log.find("Working with Postgres DBMS"), std::string::npos);
    EXPECT_NE(run.log.find("OrientDB query -> select from Person where name = '&name&'"), std::string::npos);
    EXPECT_NE(run.log.find("OrientDB done in "), std::string::npos);
    EXPECT_EQ(run.log.find("secret"), std::string::npos);
}

// The limit arrives as the string "1" and is still taken as one second, below the 1.5 s delay. One
// source has an address without a port and another points to port 1.
TEST(DbmsContexts, ASlowOrFailingSourceIsLoggedAndTheWorkGoesOn) {
    // The connection is answered at once, every query later than the limit.
    test::LoopbackHttpServer slow(200, R"({"result": [{"n": "late"}]})", std::chrono::milliseconds(1500));
    slow.answer_promptly_first(1);
    test::LoopbackHttpServer fast(200, R"({"result": [{"n": "ok"}]})");
    Json sources = Json::object();
    sources["OrientDB"] = orient_section(slow, "select from V where n = '&n&'");
    sources["OrientDB плохой адрес"] = orient_section(fast, "select from V where n = '&n&'");
    sources["OrientDB плохой адрес"]["Адрес сервера"] = "127.0.0.1";
    sources["OrientDB отказ"] = orient_section(fast, "select from V where n = '&n&'");
    sources["OrientDB отказ"]["Адрес сервера"] = "127.0.0.1:1";
    sources["OrientDB 2"] = orient_section(fast, "select from V where n = '&n&'");
    const Json settings = {{"Лимит времени ожидания ответа СУБД (сек.)", "1"}};
    const ContextsRun run = run_contexts(sources, tables_with({"OrientDB", "OrientDB 2"}, {"a", "b"}), settings);

    // One connect and two queries: the timeout on the first value does not stop the second.
    EXPECT_EQ(slow.requests().size(), 3u);  // both values were tried
    std::size_t timeouts = 0;
    for (std::size_t at = run.log.find("Error get dbms context"); at != std::string::npos;
         at = run.log.find("Error get dbms context", at + 1))
        ++timeouts;
    EXPECT_EQ(timeouts, 3u);  // two slow queries, one refused connection
    EXPECT_NE(run.log.find("Get document context: "), std::string::npos);
    EXPECT_EQ(run.contexts.get("a", "OrientDB"), "");
    EXPECT_EQ(run.contexts.get("a", "OrientDB 2"), "ok");
    EXPECT_EQ(run.contexts.get("b", "OrientDB 2"), "ok");
    // Only OrientDB 2 reached fast: one connect and two queries.
    EXPECT_EQ(fast.requests().size(), 3u);
}

// Cancelled before the call, so get_dbms_contexts throws RunCancelled. The server still saw one
// request, the connect, and no query for the single value.
TEST(DbmsContexts, AStopRequestEndsTheRun) {
    test::LoopbackHttpServer server(200, R"({"result": []})");
    const Json sources = {{"OrientDB", orient_section(server, "select from V where n = '&n&'")}};
    Tables tables = tables_with({"OrientDB"}, {"a"});
    RunControl control;
    control.cancel();
    ContextsTable contexts;
    DbmsContextsInput input;
    input.tables = &tables;
    input.types = QStringList{TYPE};
    input.sources = &sources;
    input.control = &control;
    EXPECT_THROW(get_dbms_contexts(contexts, input), RunCancelled);
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace korval
