// Templates run from the graph against real sources: a SQLite file and an HTTP server on 127.0.0.1
// made in the test.

#include "common/run_control.h"
#include "graph/graph_queries.h"
#include "graph_fixture.h"
#include "sources/sqlite_worker.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace korval::test {
namespace {

// Adds a helper that reads back the texts of the statuses posted during a run.
class QueryRunTest : public GraphTest {
protected:
    // The status texts shown, in order.
    QStringList status_texts() const {
        QStringList texts;
        for (const auto& status : graph.statuses()) texts.push_back(status.text);
        return texts;
    }
};

TEST_F(QueryRunTest, GroupSourceRunsOncePerMember) {
    ScratchDir dir;
    const QString path = dir.file("local.db");
    const ordered_json section = {{"Путь к файлу БД", path.toStdString()},
                                  {"Путь для резервного копирования", ""},
                                  {"Хранение архива, (дней)", ""}};
    {
        // The block ends the worker and its DbScope before the graph runs queries against the same
        // file.
        SQLiteWorker worker(SQLiteSettings::from_json(section), 5);
        DbScope scope(worker);
        worker.execute("create table directors (inn text, name text)");
        for (int i = 1; i <= 5; ++i)
            worker.execute(QStringLiteral("insert into directors values ('770%1', 'Директор %1')").arg(i).toStdString());
    }
    store.sources["SQLite"] = section;
    // A query template keyed by source node type and then by function name. The first element is
    // the SQL, with {TAG} taking each member's name, and the second is the answer type.
    store.sources["SQLite"]["SQL"] = {
        {"ИНН ЮЛ",
         {{"Директор", ordered_json::array({"select name as TAG from directors where inn = {TAG}", "ФИО",
                                            ordered_json::array(), "", ""})}}}};
    QStringList members;
    for (int i = 1; i <= 5; ++i) {
        members.push_back(QStringLiteral("770%1").arg(i));
        add(members.back(), {}, "ИНН ЮЛ");
    }
    // The five INN nodes are gathered into one group, so a single menu action covers all of them.
    make_group("Группа ИНН ЮЛ-1(5)", members, "ИНН ЮЛ");

    const ContextMenu menu = graph.build_node_context_menu("Группа ИНН ЮЛ-1(5)", {});
    const ContextMenu& run = *item_menu(*menu.get("Выполнить"));
    // Menu path: Выполнить, then Все функции, then Директор, triggered on the group.
    item_action(*item_menu(*run.get("Все функции"))->get("Директор"))->trigger();

    EXPECT_EQ(status_texts().front(), "Выполнение запросов к SQLite: Директор");
    for (int i = 1; i <= 5; ++i) {
        const QString answer = QStringLiteral("Директор %1").arg(i);
        SCOPED_TRACE(answer.toStdString());
        ASSERT_TRUE(graph.has_node(answer));
        EXPECT_EQ(graph.get_node(answer)->type(), "ФИО");
        // Each answer is linked to the member whose INN matched it, not to the group.
        EXPECT_NE(graph.get_edge(QStringLiteral("770%1").arg(i), answer), nullptr);
        // Five answers of one type for one group are not drawn one by one: they are grouped.
        EXPECT_NE(graph.group_of(answer), nullptr);
    }
    // The final count is 5: one answer per member.
    EXPECT_EQ(status_texts().back(), "Обработка полученных данных завершена. 5 вершин добавлено.");
}

// A database that cannot be opened fails each node's connection: every source gets its own
// "ОШИБКА" row instead of the whole run being dropped.
TEST_F(QueryRunTest, DatabaseThatCannotBeOpenedGivesEachNodeItsErrorRow) {
    ScratchDir dir;
    const QString path = dir.file("not_a_database.db");
    // A text file the SQLite worker cannot open as a database.
    write_file(path, QByteArray("this is a text file, not a database, and it is long enough to tell"));
    store.sources["SQLite"] = {{"Путь к файлу БД", path.toStdString()},
                               {"Путь для резервного копирования", ""},
                               {"Хранение архива, (дней)", ""}};
    store.sources["SQLite"]["SQL"] = {
        {"ИНН ЮЛ", {{"Директор", ordered_json::array({"select 1 as TAG", "ФИО", ordered_json::array(), "", ""})}}}};
    add("7701", {}, "ИНН ЮЛ");
    add("7702", {}, "ИНН ЮЛ");

    // The query is run directly on two nodes, without going through a menu.
    graph._run_external_query("Директор", QStringList{"7701", "7702"}, "SQLite");

    ASSERT_TRUE(graph.has_node("ОШИБКА"));
    EXPECT_EQ(graph.get_node("ОШИБКА")->type(), "ВНИМАНИЕ");
    // The single ОШИБКА node, of type ВНИМАНИЕ, is linked to both source nodes and carries the
    // driver's error text.
    EXPECT_NE(graph.get_edge("7701", "ОШИБКА"), nullptr);
    EXPECT_NE(graph.get_edge("7702", "ОШИБКА"), nullptr);
    EXPECT_NE(json_text(graph.get_node_data("ОШИБКА")["Error text"]).indexOf("Failed to open database"), -1);
    // The error node is the only vertex added, so the count is 1.
    EXPECT_EQ(status_texts().back(), "Обработка полученных данных завершена. 1 вершин добавлено.");
}

// A run reports each node asked as a step of all, and a stop request ends it before the next node.
TEST_F(QueryRunTest, RunReportsEachNodeAndStopsWhenAsked) {
    ScratchDir dir;
    const ordered_json section = {{"Путь к файлу БД", dir.file("local.db").toStdString()},
                                  {"Путь для резервного копирования", ""},
                                  {"Хранение архива, (дней)", ""}};
    {
        SQLiteWorker worker(SQLiteSettings::from_json(section), 5);
        DbScope scope(worker);
        worker.execute("create table t (a text)");
    }
    store.sources["SQLite"] = section;
    store.sources["SQLite"]["SQL"] = {
        {"ИНН ЮЛ", {{"Q", ordered_json::array({"select a as TAG from t", "ФИО", ordered_json::array(), "", ""})}}}};
    for (const char* name : {"7701", "7702", "7703"}) add(name, {}, "ИНН ЮЛ");
    // The job covers three nodes. The table is empty, so the queries return no rows.
    const QueryJob job = graph.queries().prepare_query("Q", {"7701", "7702", "7703"}, "SQLite");
    // The factory passes every argument straight to create_query_executor.
    const ExecutorFactory factory = [](const std::string& kind, const ordered_json& settings, double timeout,
                                       ExecutorEnvironment environment) {
        return create_query_executor(kind, settings, timeout, std::move(environment));
    };

    RunControl watched;
    std::vector<std::pair<int, QString>> steps;
    // The progress callback checks the total of 3 and records each (done, item) step.
    watched.set_progress([&](int done, int total, const QString& item) {
        EXPECT_EQ(total, 3);
        steps.emplace_back(done, item);
    });
    // There are three answers, one per node, even though each query returned no rows.
    const ordered_json answers = execute_query_job(job, factory, &watched);
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(steps, (std::vector<std::pair<int, QString>>{{1, "7701"}, {2, "7702"}, {3, "7703"}}));

    RunControl stopped;
    stopped.cancel();
    // A control cancelled before the run makes execute_query_job throw RunCancelled.
    EXPECT_THROW(execute_query_job(job, factory, &stopped), RunCancelled);
}

TEST_F(QueryRunTest, ConnectionFailureAtOneNodeKeepsTheOthersAnswers) {
    HttpTestServer server;
    server.route("/people", [](const HttpTestRequest& request) {
        std::string who;
        for (const auto& [key, value] : request.query_params())
            if (key == "who") who = value;
        return HttpTestResponse{200, "application/json", ordered_json{{"name", "Ответ " + who}}.dump()};
    });
    int closed_port = 0;
    {
        HttpTestServer gone;
        closed_port = gone.port();
    }
    // A GET request whose query parameter who takes each node's name through {TAG}. The route
    // echoes it back as "Ответ <name>".
    const ordered_json advanced = {{"request_type", "GET"}, {"params", {{"who", "{TAG}"}}}, {"headers", ordered_json::object()},
                                   {"body", ""}, {"keyword", ""}, {"auth_type", {{"name", "NoAuth"}, {"params", ordered_json::object()}}}};
    store.sources["API"] = {
        {"SQL",
         {{"ФИО",
           {{"Люди", ordered_json::array({"http://127.0.0.1:{порт}/people", "ФИО", "name", ordered_json::array({"name"}),
                                          ordered_json::array(), "", advanced, ""})}}}}}};
    add("a", {{"порт", std::to_string(server.port())}}, "ФИО");
    add("b", {{"порт", std::to_string(closed_port)}}, "ФИО");
    add("c", {{"порт", std::to_string(server.port())}}, "ФИО");

    graph._run_external_query("Люди", QStringList{"a", "b", "c"}, "API");

    for (const char* source : {"a", "c"}) {
        const QString answer = QStringLiteral("Ответ %1").arg(source);
        SCOPED_TRACE(answer.toStdString());
        ASSERT_TRUE(graph.has_node(answer));
        EXPECT_NE(graph.get_edge(source, answer), nullptr);
    }
    // Here the error node is named after its source, "b - ОШИБКА", and is linked only to b.
    ASSERT_TRUE(graph.has_node("b - ОШИБКА"));
    EXPECT_EQ(graph.get_node("b - ОШИБКА")->type(), "ВНИМАНИЕ");
    EXPECT_NE(graph.get_edge("b", "b - ОШИБКА"), nullptr);
    // Three vertices were added: two answers and one error node.
    EXPECT_EQ(status_texts().back(), "Обработка полученных данных завершена. 3 вершин добавлено.");
}

TEST_F(QueryRunTest, AnswersBecomeAttributesFromTheAttributesMenu) {
    ScratchDir dir;
    const QString path = dir.file("local.db");
    store.sources["SQLite"] = {{"Путь к файлу БД", path.toStdString()},
                               {"Путь для резервного копирования", ""},
                               {"Хранение архива, (дней)", ""},
                               {"SQL",
                                {{"ФИО",
                                  {{"Возраст", ordered_json::array({"select 42 as \"возраст\", {TAG} as \"кто\"", "ФИО",
                                                                    ordered_json::array(), "", ""})}}}}}};
    add("Иванов", {}, "ФИО");
    const ContextMenu menu = graph.build_node_context_menu("Иванов", {});
    // Menu path: Атрибуты, then Выполнить, then Все функции, then Возраст.
    const ContextMenu& run = *item_menu(*item_menu(*menu.get("Атрибуты"))->get("Выполнить"));
    item_action(*item_menu(*run.get("Все функции"))->get("Возраст"))->trigger();

    EXPECT_EQ(text(graph.get_node_data("Иванов")["возраст"]), "42");
    EXPECT_EQ(text(graph.get_node_data("Иванов")["кто"]), "Иванов");
    // The answers become attributes of Иванов, and no node is added.
    EXPECT_EQ(graph.graph().node_count(), 1u);
    // The status reports the two attributes written and the one node they went to.
    EXPECT_EQ(status_texts().back(), "Атрибутов добавлено: 2\nКол-во вершин: 1");
}

}  // namespace
}  // namespace korval::test
