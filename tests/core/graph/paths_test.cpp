// Simple paths between two nodes, and the path search of the graph.

#include "graph/simple_paths.h"
#include "graph_fixture.h"

namespace korval::test {
namespace {

namespace messages = search_messages;

// Five ways from s to t: s-a-b-t (three links) is found before s-c-t (two), then s-m1-t … s-m3-t.
IndexAdjacency five_paths() {
    // s=0 a=1 b=2 c=3 t=4 m1=5 m2=6 m3=7
    return {{1, 3, 5, 6, 7}, {0, 2}, {1, 4}, {0, 4}, {2, 3, 5, 6, 7}, {0, 4}, {0, 4}, {0, 4}};
}

// Builds a complete graph on nodes 0..size-1, with every node listing all the others in ascending
// order. Size 14 gives 14*13 = 182 adjacency entries.
IndexAdjacency clique(int size) {
    IndexAdjacency adjacency(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            if (i != j) adjacency[static_cast<std::size_t>(i)].push_back(j);
    return adjacency;
}

TEST(SimplePaths, ListedInDepthFirstOrderWithinTheDepth) {
    struct Case {
        int depth;
        std::size_t max_paths;
        std::vector<IndexPath> paths;
        PathSearchEnd end;
    };
    // Depth counts links. Depth 3 finds all five paths. Depth 2 drops s-a-b-t, which has three
    // links. Depth 1 and 0 find nothing, because s and t have no direct link. A cap of 2 stops
    // after the first two paths and reports Capped instead of Complete.
    const std::vector<Case> cases = {
        {3, 100, {{0, 1, 2, 4}, {0, 3, 4}, {0, 5, 4}, {0, 6, 4}, {0, 7, 4}}, PathSearchEnd::Complete},
        {2, 100, {{0, 3, 4}, {0, 5, 4}, {0, 6, 4}, {0, 7, 4}}, PathSearchEnd::Complete},
        {1, 100, {}, PathSearchEnd::Complete},
        {0, 100, {}, PathSearchEnd::Complete},
        {3, 2, {{0, 1, 2, 4}, {0, 3, 4}}, PathSearchEnd::Capped},
        // However deep: a path ends at the target, so nothing longer exists here.
        {100000, 100, {{0, 1, 2, 4}, {0, 3, 4}, {0, 5, 4}, {0, 6, 4}, {0, 7, 4}}, PathSearchEnd::Complete},
    };
    // Each case runs on a fresh five_paths(); only max_paths is changed from the default limits.
    for (const Case& c : cases) {
        PathSearchLimits limits;
        limits.max_paths = c.max_paths;
        const PathSearchResult result = find_simple_paths(five_paths(), 0, 4, c.depth, limits);
        EXPECT_EQ(result.paths, c.paths) << "depth " << c.depth << ", at most " << c.max_paths;
        EXPECT_EQ(result.end, c.end) << "depth " << c.depth << ", at most " << c.max_paths;
    }
}

TEST(SimplePaths, PathsMayLeadAroundThroughOtherNodes) {
    // A square s-x-t-y-s with a chord x-y: s-x-t, s-x-y-t, s-y-t, s-y-x-t in that order.
    const IndexAdjacency square = {{1, 3}, {0, 2, 3}, {1, 3}, {2, 0, 1}};
    // On four nodes a depth of 5 places no limit, so every simple path is listed. x's neighbour t
    // comes before y in its list, so s-x-t is found before s-x-y-t.
    const PathSearchResult result = find_simple_paths(square, 0, 2, 5);
    EXPECT_EQ(result.paths, (std::vector<IndexPath>{{0, 1, 2}, {0, 1, 3, 2}, {0, 3, 2}, {0, 3, 1, 2}}));
}

TEST(SimplePaths, FirstShortestIsWhatAStableSortByLengthPutsFirst) {
    // With a depth of 3 the shortest paths have two links. s-c-t is the first of them in
    // depth-first order, ahead of s-m1-t.
    const PathSearchResult result = find_first_shortest_path(five_paths(), 0, 4, 3);
    EXPECT_EQ(result.paths, (std::vector<IndexPath>{{0, 3, 4}}));
    EXPECT_EQ(result.end, PathSearchEnd::Complete);
    // At depth 1 there is no path at all, so the shortest-path search returns nothing as well.
    EXPECT_TRUE(find_first_shortest_path(five_paths(), 0, 4, 1).paths.empty());
    // Unreachable: nothing, however deep.
    IndexAdjacency apart = five_paths();
    // Node 8 has no links, which makes it an unreachable target.
    apart.push_back({});
    EXPECT_TRUE(find_first_shortest_path(apart, 0, 8, 100000).paths.empty());
}

TEST(SimplePaths, CancelIsPolledWhileTheSearchRuns) {
    // In a clique of 14 the target is reachable only through the source's last neighbour, and the
    // search first walks the clique's simple paths (billions of them): only the cancel ends it.
    IndexAdjacency graph = clique(14);
    graph.push_back({0});              // 14: the gate, linked to the source only
    graph.push_back({14});             // 15: the target
    // Listing 14 last puts the only way to the target behind every clique branch in depth-first
    // order.
    graph[0].push_back(14);
    graph[14].push_back(15);
    int polls = 0;
    PathSearchLimits limits;
    // The callback counts its polls and reports cancelled on the fourth. The later check that
    // polls stays 4 shows the search stops polling once it has been told to cancel.
    limits.cancelled = [&] { return ++polls == 4; };
    const PathSearchResult result = find_simple_paths(graph, 0, 15, 100000, limits);
    EXPECT_EQ(result.end, PathSearchEnd::Cancelled);
    EXPECT_EQ(polls, 4);
    // No path was found before the cancel, so nothing partial is returned.
    EXPECT_TRUE(result.paths.empty());
}

TEST(SimplePaths, UnreachableTargetEndsAtOnceOnADenseGraph) {
    // The target, node 40, is isolated. The test expects Complete with no cancel source, so the
    // search must not walk the 40-clique's paths here.
    IndexAdjacency graph = clique(40);
    graph.push_back({});
    const PathSearchResult result = find_simple_paths(graph, 0, 40, 100000);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_EQ(result.end, PathSearchEnd::Complete);
}

// ---- The graph's path search ----

class PathSearchTest : public GraphTest {
protected:
    // The same five ways as five_paths(), as named nodes; "c" is a "ФИО" node, "m*" are phones.
    void build_five_paths() {
        // c gets the type ФИО and every other node the phone type. A type filter can then remove
        // either the s-c-t route or the m1..m3 routes.
        for (const char* name : {"s", "a", "b", "c", "t", "m1", "m2", "m3"})
            add(name, ordered_json::object(), std::string(name) == "c" ? "ФИО" : "Номер телефона");
        for (auto [first, second] : std::vector<std::pair<const char*, const char*>>{
                 {"s", "a"}, {"a", "b"}, {"b", "t"}, {"s", "c"}, {"c", "t"},
                 {"s", "m1"}, {"m1", "t"}, {"s", "m2"}, {"m2", "t"}, {"s", "m3"}, {"m3", "t"}})
            graph.add_edge(first, second);
        // This unlinked node of another type is never on a path. It brings the canvas to nine
        // nodes.
        add("elsewhere", ordered_json::object(), "Адрес");
        // Selecting exactly s and t is what find_connections needs before it asks for parameters.
        graph.select({"s", "t"});
    }

    // Builds the dialog's reply. exit_code 1 means the dialog was accepted, and the cancel test
    // sets it to 0. An empty types map leaves every type searchable.
    static PathParameters answer(const char* kind, int depth, int paths = 10, QHash<QString, bool> types = {}) {
        PathParameters parameters;
        parameters.exit_code = 1;
        parameters.depth = depth;
        parameters.search_type = QString::fromUtf8(kind);
        parameters.paths = paths;
        parameters.types = std::move(types);
        return parameters;
    }

    QStringList visible() { return graph.get_visualized_nodes(); }

    bool has_status(const QString& text, StatusCode code) const {
        for (const auto& status : graph.statuses())
            if (status.text == text && status.code == code) return true;
        return false;
    }
};

TEST_F(PathSearchTest, NothingUnlessExactlyTwoNodesAreSelected) {
    build_five_paths();
    // Selections of zero, one and three nodes are each rejected before the dialog is shown.
    for (const QStringList& selection : {QStringList{}, QStringList{"s"}, QStringList{"s", "a", "t"}}) {
        graph.select(selection);
        graph.path_answers = {answer(messages::N_PATHS, 3)};
        graph.clear_calls();
        const std::size_t statuses = graph.statuses().size();
        graph.find_connections();
        // The queued answer is still unconsumed, so the dialog was never opened. No status and no
        // host call were added either.
        EXPECT_EQ(graph.path_answers.size(), 1u) << selection.join(",").toStdString();
        EXPECT_EQ(graph.statuses().size(), statuses);
        EXPECT_TRUE(graph.calls().isEmpty());
    }
}

TEST_F(PathSearchTest, CancelledDialogEndsAfterTheSetupStatus) {
    build_five_paths();
    PathParameters cancelled = answer(messages::N_PATHS, 3);
    cancelled.exit_code = 0;
    graph.path_answers = {cancelled};
    graph.clear_calls();
    graph.find_connections();
    EXPECT_TRUE(has_status(QString::fromUtf8("Настройка поиска связей между s и t"), StatusCode::YELLOW));
    // Only the setup status was posted: a cancelled dialog ends the search before any path work.
    EXPECT_EQ(graph.statuses().size(), 1u);
    EXPECT_TRUE(graph.calls_named("hide_node").isEmpty());
}

TEST_F(PathSearchTest, NPathsShowsOnlyTheFirstNFound) {
    build_five_paths();
    graph.path_answers = {answer(messages::N_PATHS, 3, 2)};
    graph.find_connections();
    // A limit of two keeps s-a-b-t and s-c-t, and the visible list follows node order.
    EXPECT_EQ(visible(), (QStringList{"s", "a", "b", "c", "t"}));
    EXPECT_TRUE(has_status(QString::fromUtf8(messages::PATHS_FOUND), StatusCode::GREEN));
}

TEST_F(PathSearchTest, ShortestPathShowsTheFirstOfTheShortestAndRefreshesPositions) {
    build_five_paths();
    // c is moved first to check that the search keeps the node's existing canvas position.
    graph.move_on_canvas("c", Position{10, 20});
    graph.path_answers = {answer(messages::SHORTEST_PATH, 3)};
    graph.find_connections();
    EXPECT_EQ(visible(), (QStringList{"s", "c", "t"}));
    EXPECT_EQ(graph.get_node("c")->position(), (Position{10, 20}));
}

TEST_F(PathSearchTest, DepthAndTypesChooseThePaths) {
    struct Case {
        const char* kind;
        int depth;
        QHash<QString, bool> types;
        QStringList shown;
    };
    const QHash<QString, bool> no_names{{"ФИО", false}};
    const QHash<QString, bool> no_phones{{"Номер телефона", false}};
    // Depth 2 drops s-a-b-t. Turning off ФИО drops s-c-t, which leaves s-a-b-t and the three phone
    // routes. The shortest of those is then s-m1-t.
    const std::vector<Case> cases = {
        {messages::N_PATHS, 2, {}, {"s", "c", "t", "m1", "m2", "m3"}},
        {messages::N_PATHS, 3, no_names, {"s", "a", "b", "t", "m1", "m2", "m3"}},
        {messages::SHORTEST_PATH, 3, no_names, {"s", "t", "m1"}},
        // The two ends are searched whatever their type.
        {messages::SHORTEST_PATH, 3, no_phones, {"s", "c", "t"}},
    };
    for (const Case& c : cases) {
        build_five_paths();
        // Every node is shown before each case, so the hiding done by the previous case does not
        // carry over.
        graph.show_all_nodes();
        graph.path_answers = {answer(c.kind, c.depth, 10, c.types)};
        graph.find_connections();
        EXPECT_EQ(visible(), c.shown) << c.kind << " depth " << c.depth;
    }
}

TEST_F(PathSearchTest, NoPathWithinTheDepthLeavesTheCanvas) {
    build_five_paths();
    // At depth 1 there is no path. The status is PATHS_NONE in white, nothing is hidden, and all
    // nine nodes stay visible.
    graph.path_answers = {answer(messages::SHORTEST_PATH, 1)};
    graph.clear_calls();
    graph.find_connections();
    EXPECT_TRUE(has_status(QString::fromUtf8(messages::PATHS_NONE), StatusCode::WHITE));
    EXPECT_TRUE(graph.calls_named("hide_node").isEmpty());
    EXPECT_EQ(visible().size(), 9);
}

TEST_F(PathSearchTest, DocumentsAreAlwaysSearched) {
    add("doc", ordered_json::object(), "Документ");
    add("x", ordered_json::object(), "ФИО");
    add("y", ordered_json::object(), "ФИО");
    graph.add_edge("x", "doc");
    graph.add_edge("doc", "y");
    graph.select({"x", "y"});
    // The document type is turned off, yet the only route x-doc-y still passes through doc.
    graph.path_answers = {answer(messages::SHORTEST_PATH, 3, 10, {{"Документ", false}})};
    graph.find_connections();
    EXPECT_EQ(visible(), (QStringList{"doc", "x", "y"}));
}

TEST_F(PathSearchTest, ListingStopsAtTheCeilingAndSaysSo) {
    // s - 101 nodes - 100 nodes - t, every middle pair linked: 10,100 paths of three links.
    add("s");
    add("t");
    for (int i = 0; i < 101; ++i) {
        const QString name = QStringLiteral("a%1").arg(i);
        add(name);
        graph.add_edge("s", name);
    }
    for (int j = 0; j < 100; ++j) {
        const QString name = QStringLiteral("b%1").arg(j);
        add(name);
        graph.add_edge(name, "t");
        for (int i = 0; i < 101; ++i) graph.add_edge(QStringLiteral("a%1").arg(i), name);
    }
    graph.select({"s", "t"});
    // Asking for 20000 paths is more than MAX_PATHS_SHOWN. PATHS_FOUND is posted, then PATHS_CUT
    // with the ceiling, and only that many paths are drawn.
    graph.path_answers = {answer(messages::N_PATHS, 3, 20000)};
    graph.clear_calls();
    graph.find_connections();
    EXPECT_TRUE(has_status(QString::fromUtf8(messages::PATHS_FOUND), StatusCode::GREEN));
    EXPECT_EQ(graph.statuses().back().text, QString::fromUtf8(messages::PATHS_CUT).arg(GraphData::MAX_PATHS_SHOWN));
    // Each shown path links its three pairs once more.
    EXPECT_EQ(graph.calls_named("draw_edge").size(), 3 * GraphData::MAX_PATHS_SHOWN);

    // Asking for no more than the ceiling is no cut, even when more paths exist.
    graph.select({"s", "t"});
    // Asking for 50, which is under the ceiling, ends on the plain PATHS_FOUND text.
    graph.path_answers = {answer(messages::N_PATHS, 3, 50)};
    graph.find_connections();
    EXPECT_EQ(graph.statuses().back().text, QString::fromUtf8(messages::PATHS_FOUND));
}

// A host whose user presses "cancel" while the search runs.
class CancellingHost : public RecordingGraphHost {
public:
    using RecordingGraphHost::RecordingGraphHost;
    // The cancel is requested before the task is handed on, so the search sees it at its first
    // poll.
    void work_with_threads(GraphTask task) override {
        cancel_path_search();
        GraphData::work_with_threads(std::move(task));
    }
};

TEST(PathSearchCancel, CancelledSearchChangesNothing) {
    SettingsStore store;
    CancellingHost host(store.view());
    // A dense clique whose walk never reaches the target: without the cancel this would not end.
    for (int i = 0; i < 14; ++i) host.add_node(QStringLiteral("k%1").arg(i));
    for (int i = 0; i < 14; ++i)
        for (int j = i + 1; j < 14; ++j) host.add_edge(QStringLiteral("k%1").arg(i), QStringLiteral("k%1").arg(j));
    host.add_node("gate");
    host.add_node("target");
    host.add_edge("k0", "gate");
    host.add_edge("gate", "target");
    host.select({"k0", "target"});
    PathParameters parameters;
    parameters.exit_code = 1;
    parameters.depth = 100000;
    parameters.search_type = QString::fromUtf8(messages::N_PATHS);
    // The answer leaves types and paths at their defaults; a depth of 100000 puts no practical
    // limit on the walk.
    host.path_answers = {parameters};
    host.clear_calls();
    host.find_connections();
    EXPECT_EQ(host.statuses().back().text, QString::fromUtf8(messages::PATHS_CANCELLED));
    // A cancelled search posts PATHS_CANCELLED and hides nothing.
    EXPECT_TRUE(host.calls_named("hide_node").isEmpty());
}

}  // namespace
}  // namespace korval::test
