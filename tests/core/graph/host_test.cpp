// The headless host, the recording host and the common end of every action.

#include "graph_fixture.h"

#include "graph/daemon_graph.h"

#include "core/textformats/log_capture.h"

#include <stdexcept>

namespace korval::test {
namespace {

// The headless host is checked on three points. Any type counts as shown, and nothing is
// visualised or offered as a checkbox. A task runs and hands over its result before
// work_with_threads returns. A task that throws has its callback skipped, and its error text goes
// to the log.
TEST_F(GraphTest, HeadlessGraphRunsTasksAtOnceAndDropsFailures) {
    DaemonGraph daemon{store.view()};
    EXPECT_TRUE(daemon.get_type_to_hide("ФИО"));
    EXPECT_TRUE(daemon.get_visualized_nodes().isEmpty());
    EXPECT_TRUE(daemon.types_checkboxes().isEmpty());

    std::optional<int> delivered;
    daemon.work_with_threads(TypedGraphTask<int>{[](TaskReporter& reporter) {
                                                     reporter.status(QStringLiteral("работаю"));
                                                     return 42;
                                                 },
                                                 [&](int result) { delivered = result; },
                                                 QStringLiteral("Добавление документов на схему")});
    // Checked straight after the call, so the result must already be delivered when
    // work_with_threads returns.
    EXPECT_EQ(delivered, 42);

    // The capture starts before the failing task, so the exception's message is caught as it is
    // logged.
    LogCapture log;
    bool called = false;
    // The explicit -> int makes the lambda fit TypedGraphTask<int>, since a body that only throws
    // would otherwise deduce void.
    daemon.work_with_threads(TypedGraphTask<int>{[](TaskReporter&) -> int { throw std::runtime_error("no database"); },
                                                 [&](int) { called = true; },
                                                 std::nullopt});
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains("no database"));
}

// The recording host posts the task's title as a yellow status and each reporter status as red;
// exactly two are expected, so nothing more is posted for the task.
TEST_F(GraphTest, TaskStatusTextsReachTheHost) {
    bool applied = false;
    graph.work_with_threads(TypedGraphTask<void>{[](TaskReporter& reporter) { reporter.status(QStringLiteral("шаг")); },
                                                 [&] { applied = true; }, QStringLiteral("Идет работа")});
    EXPECT_TRUE(applied);
    ASSERT_EQ(graph.statuses().size(), 2u);
    EXPECT_EQ(graph.statuses()[0].text, "Идет работа");
    EXPECT_EQ(graph.statuses()[0].code, StatusCode::YELLOW);
    EXPECT_EQ(graph.statuses()[1].text, "шаг");
    EXPECT_EQ(graph.statuses()[1].code, StatusCode::RED);
}

TEST_F(GraphTest, EndActionRunsItsStepsInOrder) {
    struct Case {
        const char* name;
        bool grouping;
        bool formatting;
        const char* layout;
        QStringList expected;
    };
    // Order expected: hiding by limits hides the zero-relevance node, then visual grouping of the
    // nodes given to end_action with no layout of its own, then formatting, then the chosen
    // layout, then the autosave under the key set below. With both switches off and the no-layout
    // choice, only hiding and saving remain.
    const std::vector<Case> cases{
        {"everything on", true, true, "Круговое распределение",
         {"hide_node lonely", "group_visual a,b|no layout", "auto_format_nodes", "redistribute_nodes Круговое распределение",
          "save_graph temp_1.json"}},
        {"everything off", false, false, "нет", {"hide_node lonely", "save_graph temp_1.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGraphHost host{store.view()};
        // Written after the host is built and still obeyed, so the host reads settings through the
        // store's view when end_action runs.
        setting("Автоматическое визуальное группирование вершин") = c.grouping;
        setting("Автоматическое форматирование вершин") = c.formatting;
        setting("Автораспределение вершин") = c.layout;
        host.set_autosave_key(QStringLiteral("temp_1.json"));
        NodeInit lonely;
        lonely.data = {{"RELEVANCE", 0.0}};
        host.add_node("lonely", std::move(lonely));
        host.add_node("a");
        host.add_node("b");
        host.add_edge("a", "b");
        // Dropped so that only the calls end_action makes are compared.
        host.clear_calls();

        host.end_action(QStringLiteral("Готово"), {"a", "b"});
        EXPECT_EQ(host.calls(), c.expected);
        ASSERT_FALSE(host.statuses().empty());
        EXPECT_EQ(host.statuses().back().text, "Готово");
        EXPECT_EQ(host.statuses().back().code, StatusCode::GREEN);
    }
}

// Zero-relevance nodes go out of view, and each is registered with the neighbour count it had
// then, zero for weak.
TEST_F(GraphTest, HidingByLimitsRemembersWhatTheNodeHadWhenHidden) {
    NodeInit weak;
    weak.data = {{"RELEVANCE", 0.0}};
    graph.add_node("weak", weak);
    graph.add_node("other", weak);
    graph.add_node("strong");
    graph.hide_by_parameters();
    EXPECT_FALSE(graph.is_visible("weak"));
    EXPECT_TRUE(graph.is_visible("strong"));
    ASSERT_NE(graph.hidden_by_parameters_nodes().find("weak"), nullptr);
    EXPECT_EQ(graph.hidden_by_parameters_nodes().find("weak")->neighbors, 0);

    // Linked later, it stays hidden: the register keeps the count it had.
    graph.add_edge("weak", "strong");
    // Removing a hidden node takes it out of the register on the next pass.
    graph.remove_node("other");
    graph.hide_by_parameters();
    EXPECT_FALSE(graph.is_visible("weak"));
    EXPECT_EQ(graph.hidden_by_parameters_nodes().find("other"), nullptr);
}

// Without a place, update_node_position copies the node's place from the recording canvas, which
// is the origin until move_on_canvas sets one.
TEST_F(GraphTest, RecordingHostTakesPositionsFromItsCanvasAndAnswersFromItsScript) {
    graph.add_node("a");
    graph.update_node_position("a");
    EXPECT_EQ(graph.get_node("a")->position(), (Position{}));
    graph.move_on_canvas("a", Position{3, 4});
    graph.update_node_position("a");
    EXPECT_EQ(graph.get_node("a")->position(), (Position{3, 4}));

    // The first box takes the scripted answer; the second, given no buttons, answers OK, and both
    // are kept with their texts.
    graph.message_answers = {QStringLiteral("Да")};
    EXPECT_EQ(graph.show_message_box({"Вопрос", "Продолжить?", QStringLiteral("Да"), QStringLiteral("Нет"), {}}), "Да");
    EXPECT_EQ(graph.show_message_box({"Ошибка", "Текст", {}, {}, {}}), "OK");
    ASSERT_EQ(graph.messages().size(), 2u);
    EXPECT_EQ(graph.messages()[0].text, "Продолжить?");

    // Node a, added without a type, is hidden by this call, and the type's flag turns false.
    graph.hide_by_type(false, QStringLiteral("Документ"));
    EXPECT_FALSE(graph.is_visible("a"));
    EXPECT_FALSE(graph.get_type_to_hide(QStringLiteral("Документ")));
    EXPECT_EQ(graph.hidden_nodes(), QStringList{"a"});
}

}  // namespace
}  // namespace korval::test
