// Queries from the canvas: a right click on a node opens its menu, a template chosen there runs in
// the background and its answers are drawn; the mapper's entries join an open menu and are dropped
// when the menu has closed.

#include "graph_window/graph_visualization.h"

#include "app_shell/start_paths.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"
#include "sources/sqlite_worker.h"

#include "support/canvas_checks.h"
#include "support/loopback_http_server.h"
#include "support/search_environment.h"
#include "support/test_support.h"
#include "support/window_checks.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::entry;
using korval::test::send_mouse;
using korval::test::submenu;
using korval::test::wait_for;

namespace {

using nlohmann::ordered_json;

class GraphWindowQueriesTest : public ::testing::Test {
protected:
    GraphWindowQueriesTest() { qputenv(ENV_TEMP_PATH, temp.path().toUtf8()); }
    ~GraphWindowQueriesTest() override { qunsetenv(ENV_TEMP_PATH); }

    std::unique_ptr<GraphVisualization> open_window() {
        auto window = std::make_unique<GraphVisualization>(
            GraphWindowInputs(GraphSettings(env.settings), SearchSettings::of(env.settings)));
        window->open_visualization_window();
        return window;
    }

    // A local database answering "Связи" on a "ФИО" node with three people and one address.
    void configure_sqlite() {
        const QString path = env.dir.file("local.db");
        ordered_json section = {{"Путь к файлу БД", path.toStdString()},
                                {"Путь для резервного копирования", ""},
                                {"Хранение архива, (дней)", ""}};
        {
            SQLiteWorker worker(SQLiteSettings::from_json(section), 5);
            DbScope scope(worker);
            worker.execute("create table links (person text, tag text, kind text)");
            for (const char* row : {"('Иванов Иван', 'Петров Петр', 'ФИО')", "('Иванов Иван', 'Сидоров Сидор', 'ФИО')",
                                    "('Иванов Иван', 'Козлов Олег', 'ФИО')", "('Иванов Иван', 'г. Тверь', 'Адрес')"})
                worker.execute(std::string("insert into links values ") + row);
        }
        section["SQL"] = {
            {"ФИО",
             {{"Связи", ordered_json::array({"select tag as TAG, kind as NODE_TYPE from links where person = {TAG}", "ФИО",
                                             ordered_json::array({"Поиск"}), "связи человека", ""})}}}};
        env.settings.sources()["SQLite"] = section;
    }

    // Right-clicks the node's item on the canvas; returns the menu that opened.
    static QMenu* right_click(GraphVisualization& window, const QString& name) {
        QGraphicsView* view = window.flowchart()->view();
        NodeItem* item = window.flowchart()->nodes().at(name);
        const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
        send_mouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        send_mouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    korval::test::SearchEnvironment env;
    korval::test::ScratchDir temp;
};

TEST_F(GraphWindowQueriesTest, RightClickRunsATemplateAndDrawsTheAnswers) {
    configure_sqlite();
    auto window = open_window();
    NodeInit init;
    init.meta = ordered_json{{"type", "ФИО"}};
    init.position = Position{0, 0};
    window->add_node("Иванов Иван", std::move(init));

    QMenu* menu = right_click(*window, "Иванов Иван");
    ASSERT_NE(menu, nullptr);
    QMenu* run = submenu(menu, "Выполнить");
    ASSERT_NE(run, nullptr);
    QAction* links = entry(submenu(run, "Поиск"), "Связи");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->toolTip(), "связи человека");
    links->trigger();
    menu->close();

    ASSERT_TRUE(wait_for([&] { return window->workers().empty() && window->has_node("Козлов Олег"); }));
    // The three people of one type fold into one group on the canvas; the one address is drawn.
    const ModifiedNode* group = window->group_of("Петров Петр");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(window->existing_members(group->name()).size(), 3);
    const auto& drawn = window->flowchart()->nodes();
    EXPECT_TRUE(drawn.contains(group->name()));
    EXPECT_TRUE(drawn.contains("г. Тверь"));
    EXPECT_FALSE(drawn.contains("Петров Петр"));
    EXPECT_NE(window->get_edge("Иванов Иван", "г. Тверь"), nullptr);
    // The log panel holds the run's status texts in order; the status line ends as done.
    const QString log = window->logs()->toPlainText();
    const qsizetype started = log.indexOf("Выполнение запросов к SQLite: Связи");
    EXPECT_GE(started, 0) << log.toStdString();
    EXPECT_GT(log.indexOf("Обработка полученных данных завершена. 4 вершин добавлено."), started);
    EXPECT_EQ(window->status_line()->toPlainText(), "Выполнено");
}

// A run over objects of a slow service shows how far it is; "Отмена" stops it and nothing is drawn.
TEST_F(GraphWindowQueriesTest, SlowRunShowsItsProgressAndStopsOnCancel) {
    korval::test::LoopbackHttpServer slow(200, R"({"name": "Ответ"})", std::chrono::milliseconds(400));
    const ordered_json advanced = {{"request_type", "GET"}, {"params", ordered_json::object()},
                                   {"headers", ordered_json::object()}, {"body", ""}, {"keyword", ""},
                                   {"auth_type", {{"name", "NoAuth"}, {"params", ordered_json::object()}}}};
    env.settings.sources()["API"] = {
        {"SQL",
         {{"ФИО", {{"Люди", ordered_json::array({slow.base_url() + "people", "ФИО", "name", ordered_json::array({"name"}),
                                                   ordered_json::array(), "", advanced, ""})}}}}}};
    auto window = open_window();
    QStringList nodes;
    for (int i = 0; i < 20; ++i) {
        NodeInit init;
        init.meta = ordered_json{{"type", "ФИО"}};
        nodes.push_back(QStringLiteral("Человек %1").arg(i));
        window->add_node(nodes.back(), std::move(init));
    }
    window->_run_external_query("Люди", nodes, "API");

    QMessageBox* box = nullptr;
    ASSERT_TRUE(wait_for([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(widget);
                found && found->isVisible() && found->objectName() == "waiting_box")
                box = found;
        return box && box->text().contains(" из 20");
    }));
    EXPECT_TRUE(box->text().startsWith("Выполнение запросов к API: Люди\n\nОбработано объектов: ")) << box->text().toStdString();
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == "Отмена") button->click();
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));
    EXPECT_LT(slow.requests().size(), 20u);
    EXPECT_FALSE(window->has_node("Ответ"));
    EXPECT_EQ(window->status_line()->toPlainText(), "Выполнение отменено");
}

TEST_F(GraphWindowQueriesTest, MapperEntriesJoinAnOpenMenuAndAreDroppedAfterItCloses) {
    const std::string list = R"([{"name": "Связи ИНН", "inner_types": {"ИНН": "ИНН ЮЛ"}},
                                 {"name": "Чужой", "inner_types": {"Паспорт": "Паспорт РФ"}}])";
    korval::test::LoopbackHttpServer mapper(200, list, std::chrono::milliseconds(300));
    env.settings.settings()["Начало запроса в веб-приложение"] = mapper.base_url();
    auto window = open_window();
    NodeInit init;
    init.meta = ordered_json{{"type", "ФИО"}};
    init.data = ordered_json{{"ИНН", "7707083893"}};
    window->add_node("Иванов Иван", std::move(init));

    QMenu* open = window->show_node_context_menu("Иванов Иван", QPoint(10, 10));
    ASSERT_NE(open, nullptr);
    QMenu* run = submenu(open, "Выполнить");
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));
    QMenu* mapper_menu = submenu(run, "Маппер");
    ASSERT_NE(mapper_menu, nullptr);
    EXPECT_NE(entry(mapper_menu, "Связи ИНН"), nullptr);
    EXPECT_EQ(entry(mapper_menu, "Чужой"), nullptr);
    EXPECT_NE(entry(submenu(run, "Все функции"), "Связи ИНН"), nullptr);
    open->close();

    // A list that arrives after the menu has gone changes nothing and breaks nothing.
    QMenu* closing = window->show_node_context_menu("Иванов Иван", QPoint(10, 10));
    ASSERT_NE(closing, nullptr);
    closing->close();
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));
    EXPECT_EQ(mapper.requests().size(), 2u);
    QMenu* again = window->show_node_context_menu("Иванов Иван", QPoint(10, 10));
    ASSERT_NE(again, nullptr);
    again->close();
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));
}

}  // namespace
