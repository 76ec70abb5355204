// Visible neighbours: what a node is linked to on the canvas, groups standing for their members.

#include "graph_fixture.h"

namespace korval::test {
namespace {

TEST_F(GraphTest, VisibleNeighboursAreShownNodesOrTheGroupsHoldingNeighbours) {
    for (const char* name : {"Док", "А", "Б", "В", "Г"}) add(QString::fromUtf8(name));
    graph.add_edge("Док", "А");
    graph.add_edge("Док", "Б");
    graph.add_edge("В", "А");
    graph.add_edge("Г", "Г");
    for (const char* name : {"Док", "А", "Б", "В", "Г"}) graph.show_node(QString::fromUtf8(name));
    make_group("Группа ИНН ЮЛ-1(2)", {"А", "Б"});
    graph.show_node("Группа ИНН ЮЛ-1(2)");

    // The document's hidden neighbours are reached through their group.
    EXPECT_EQ(graph.get_visual_node_neighbors("Док"), QStringList{"Группа ИНН ЮЛ-1(2)"});
    // A group sees the neighbours of its members, in display order.
    EXPECT_EQ(graph.get_visual_node_neighbors("Группа ИНН ЮЛ-1(2)"), (QStringList{"Док", "В"}));
    // A hidden member still has visible neighbours; a self-loop does not make a node its own neighbour.
    EXPECT_EQ(graph.get_visual_node_neighbors("А"), (QStringList{"Док", "В"}));
    EXPECT_TRUE(graph.get_visual_node_neighbors("Г").isEmpty());
    EXPECT_TRUE(graph.get_visual_node_neighbors("нет такой").isEmpty());
}

}  // namespace
}  // namespace korval::test
