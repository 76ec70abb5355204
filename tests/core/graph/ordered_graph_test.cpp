/*
 * Tests OrderedGraph<int, QString>, an undirected graph that keeps its nodes, and each node's
 * neighbours, in insertion order. The helpers read names back through nodes() and adjacency().
 * sample() builds the four-node graph most tests start from, with three plain edges and one
 * self-loop. The tests check order after add, remove, relabel and move_to_end. They also check
 * that adding an existing key keeps the old value, and that each edge is one shared record seen
 * from both ends.
 */
#include "graph/ordered_graph.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace korval {
namespace {

using Graph = OrderedGraph<int, QString>;

QStringList node_names(const Graph& graph) {
    QStringList names;
    for (const auto& [name, entry] : graph.nodes()) names.push_back(name);
    return names;
}

QStringList neighbor_names(const Graph& graph, const QString& name) {
    QStringList names;
    // adjacency() is dereferenced without a check, so callers pass only names present in the
    // graph.
    for (const auto& [neighbor, edge] : *graph.adjacency(name)) names.push_back(neighbor);
    return names;
}

Graph sample() {
    Graph graph;
    for (const char* name : {"a", "b", "c", "d"}) graph.add_node(name, 0);
    graph.add_edge("a", "b", "ab");
    graph.add_edge("c", "a", "ca");
    graph.add_edge("a", "d", "ad");
    // The self-loop b-b is what lets the tests check that a node can be its own single neighbour.
    graph.add_edge("b", "b", "bb");
    return graph;
}

TEST(OrderedGraph, KeepsInsertionOrderOfNodesAndNeighbours) {
    const Graph graph = sample();
    EXPECT_EQ(node_names(graph), (QStringList{"a", "b", "c", "d"}));
    // The neighbours of a come in edge-insertion order: b from ab, c from ca, d from ad. The
    // direction an edge was added in does not change where it is listed.
    EXPECT_EQ(neighbor_names(graph, "a"), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(neighbor_names(graph, "b"), (QStringList{"a", "b"}));
    // There are four edges, ab, ca, ad and bb; the self-loop is counted once.
    EXPECT_EQ(graph.edge_count(), 4u);
    // One record per edge, seen from both ends; a self-loop is one neighbour.
    EXPECT_EQ(*graph.edge("c", "a"), "ca");
    EXPECT_EQ(graph.edge("a", "c"), graph.edge("c", "a"));
    // b's neighbours are a and b itself, so the self-loop raises the degree by one, not two.
    EXPECT_EQ(graph.degree("b"), 2u);
}

TEST(OrderedGraph, AddingAnExistingNodeOrEdgeKeepsTheOldValue) {
    Graph graph = sample();
    const auto [node, added] = graph.add_node("b", 7);
    EXPECT_FALSE(added);
    EXPECT_EQ(*node, 0);
    const auto [edge, edge_added] = graph.add_edge("b", "a", "new");
    EXPECT_FALSE(edge_added);
    EXPECT_EQ(*edge, "ab");
    // An edge to an absent node is refused with a null record; the missing node is not created.
    EXPECT_EQ(graph.add_edge("a", "missing", "x").first, nullptr);
}

TEST(OrderedGraph, RemovingANodeTakesItsEdgesAndKeepsTheOrder) {
    Graph graph = sample();
    ASSERT_TRUE(graph.remove_node("a"));
    EXPECT_EQ(node_names(graph), (QStringList{"b", "c", "d"}));
    // Removing a drops ab, ca and ad, so only b's self-loop is left, which is one edge.
    EXPECT_EQ(neighbor_names(graph, "b"), (QStringList{"b"}));
    EXPECT_TRUE(neighbor_names(graph, "c").isEmpty());
    EXPECT_EQ(graph.edge_count(), 1u);
    EXPECT_FALSE(graph.remove_node("a"));

    ASSERT_TRUE(graph.remove_edge("b", "b"));
    EXPECT_EQ(graph.edge_count(), 0u);
    EXPECT_FALSE(graph.remove_edge("b", "b"));
}

TEST(OrderedGraph, RelabelMovesTheNodeToTheEndAndKeepsItsValueAndEdges) {
    Graph graph = sample();
    int* value = graph.node("b");
    *value = 42;
    QString* edge = graph.edge("a", "b");
    // The extra edge c-b makes b's neighbour order a, b, c before the rename.
    graph.add_edge("c", "b", "cb");

    ASSERT_TRUE(graph.relabel("b", "z"));
    EXPECT_EQ(node_names(graph), (QStringList{"a", "c", "d", "z"}));
    EXPECT_EQ(graph.node("z"), value);
    EXPECT_EQ(graph.edge("a", "z"), edge);
    // The renamed node keeps its own neighbour order (the self-loop renamed in place)...
    EXPECT_EQ(neighbor_names(graph, "z"), (QStringList{"a", "z", "c"}));
    // ...and each neighbour lists it last.
    EXPECT_EQ(neighbor_names(graph, "a"), (QStringList{"c", "d", "z"}));
    // The sample's four edges plus cb make five; relabel neither adds nor drops an edge.
    EXPECT_EQ(graph.edge_count(), 5u);
    EXPECT_FALSE(graph.has_node("b"));
    EXPECT_FALSE(graph.relabel("a", "c"));
}

TEST(OrderedGraph, VisitsEveryEdgeOnceInNodeOrder) {
    const Graph graph = sample();
    QStringList seen;
    graph.for_each_edge([&](const QString& first, const QString& second, const QString& edge) {
        seen.push_back(first + second + "=" + edge);
    });
    // Each edge is reported once, from the node that comes first in node order. ca is seen as a
    // then c, because a precedes c.
    EXPECT_EQ(seen, (QStringList{"ab=ab", "ac=ca", "ad=ad", "bb=bb"}));
}

TEST(OrderedGraph, MoveToEnd) {
    Graph graph = sample();
    ASSERT_TRUE(graph.move_to_end("a"));
    EXPECT_EQ(node_names(graph), (QStringList{"b", "c", "d", "a"}));
    // An unknown name is refused, and the order is left as it was.
    EXPECT_FALSE(graph.move_to_end("missing"));
}

}  // namespace
}  // namespace korval
