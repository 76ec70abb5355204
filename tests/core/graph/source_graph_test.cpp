// A source reaches the graph only through its port: selection, answers, background work and status.

#include "graph_fixture.h"

#include "graph/source_graph.h"

namespace korval::test {
namespace {

// The port is used only through its source interface, so the test sees what a source sees: the
// graph selection, a task whose result is handed to its completion, and statuses.
TEST_F(GraphTest, SourcePortCarriesSelectionAnswersTasksAndStatus) {
    graph.add_node("Источник-1");
    graph.select({"Источник-1"});
    GraphSourcePort port(graph);
    SourceGraph& source = port;
    EXPECT_EQ(source.selected_objects(), QStringList{"Источник-1"});

    const ordered_json answers = {
        {"Источник-1", {{"SQLite", {{"ФИО", ordered_json::array({{{"TAG", "Иванов"}}})}}}}}};
    QStringList made;
    // The completion has already run when run returns here, so the new node and its link to the
    // source node can be checked at once.
    source.run(TypedGraphTask<ordered_json>{[&](TaskReporter&) { return answers; },
                                            [&](ordered_json result) { made = source.add_answers(result); },
                                            QStringLiteral("Запрос к базе")});
    EXPECT_TRUE(made.contains("Иванов"));
    EXPECT_NE(graph.get_edge("Источник-1", "Иванов"), nullptr);
    // The task's title is the first status recorded.
    EXPECT_EQ(graph.statuses().front().text, "Запрос к базе");

    source.status(QStringLiteral("Готово"), StatusCode::GREEN);
    EXPECT_EQ(graph.statuses().back().text, "Готово");
    EXPECT_EQ(graph.statuses().back().code, StatusCode::GREEN);
}

}  // namespace
}  // namespace korval::test
