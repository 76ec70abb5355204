/*
 * Runs the model's own layouts through LayoutHost and checks the results: the layout names against
 * the automatic layout setting, the scale rule, exact hierarchical places, the radius of the ring
 * layouts, rooms that never overlap on several shapes, and force layouts that give finite,
 * repeatable places, report progress and can be cancelled. Graphs are built with add_found, whose
 * source links form the tree the hierarchy follows, while nodes found from a source that is not
 * shown stay out of its reach. Tests that need state of their own build a fresh settings store and
 * host per case, so no layout starts from places another one left.
 */
#include "layout_fixture.h"

#include "common/run_control.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>

namespace korval::test {
namespace {

// The names are UTF-8 C strings, converted once here so tests can pass and compare QString values.
const QString CENTRAL = QString::fromUtf8(graph_layouts::CENTRAL);
const QString CIRCULAR = QString::fromUtf8(graph_layouts::CIRCULAR);
const QString ISLAND = QString::fromUtf8(graph_layouts::ISLAND);
const QString CONCENTRIC = QString::fromUtf8(graph_layouts::CONCENTRIC);
const QString HIERARCHICAL = QString::fromUtf8(graph_layouts::HIERARCHICAL);

// Kept in GRAPH_LAYOUTS order, which the next test ties to the setting's choices.
QStringList all_layouts() {
    QStringList names;
    for (const char* name : GRAPH_LAYOUTS) names.push_back(QString::fromUtf8(name));
    return names;
}

// The setting offers the no-layout choice first and then the five layouts in GRAPH_LAYOUTS order,
// so a layout added to one list must go into the other at the same place.
TEST(GraphLayoutNames, AreTheChoicesOfTheAutomaticLayoutSetting) {
    const ordered_json& choices = default_settings().at(graph_settings::AUTO_LAYOUT);
    ASSERT_EQ(choices.size(), 6u);
    EXPECT_EQ(choices[0], graph_settings::NO_LAYOUT);
    ASSERT_EQ(std::size(GRAPH_LAYOUTS), 5u);
    for (std::size_t i = 0; i < std::size(GRAPH_LAYOUTS); ++i) EXPECT_EQ(choices[i + 1], GRAPH_LAYOUTS[i]);
}

// Pinned at three counts: 120 for one node, 120·20^0.95 ≈ 2066 at twenty, then 250·21^0.53 ≈ 1255
// at twenty-one, so the value drops where the rule switches.
TEST(GraphLayoutScale, GrowsSlowerAboveTwentyNodes) {
    EXPECT_DOUBLE_EQ(layout_scale(1), 120.0);
    EXPECT_DOUBLE_EQ(layout_scale(20), 120.0 * std::pow(20.0, 0.95));
    EXPECT_DOUBLE_EQ(layout_scale(21), 250.0 * std::pow(21.0, 0.53));
}

// A document with two leaves and a well linked object X, which has three leaves of its own; with
// the default "Короткая связь" [1.0, 2] the leaves have short links, D–X is long.
TEST_F(LayoutTest, HierarchyPutsShortLeavesOneGapBelowAndOthersFiveGaps) {
    add_found(graph, "D");
    for (const char* leaf : {"A", "B"}) add_found(graph, leaf, "D");
    add_found(graph, "X", "D");
    // Added as X3, X1, X2 but expected as X1, X2, X3 from left to right, because children are
    // ordered by name.
    for (const char* leaf : {"X3", "X1", "X2"}) add_found(graph, leaf, "X");
    // Found from a node that is not shown: the root does not reach these, they keep their places.
    add_found(graph, "P", "hidden source");
    add_found(graph, "Q", "P");
    // The two places cancel out, keeping the mean at the origin while showing that unreached nodes
    // are not moved.
    graph.update_node_position("P", Position{-5000, 8});
    graph.update_node_position("Q", Position{5000, -8});

    graph.redistribute_nodes(HIERARCHICAL);

    // Mean of the current places over the scale: (0, 0) here. Columns are as wide as a node's room
    // (280), so the boxes of one row never touch.
    const struct {
        const char* name;
        Position expected;
    } rows[] = {
        {"D", {0, 0}},        {"A", {-140, 250}},    {"B", {140, 250}},      {"X", {0, 1250}},
        {"X1", {-280, 1500}}, {"X2", {0, 1500}},     {"X3", {280, 1500}},    {"P", {-5000, 8}},
        {"Q", {5000, -8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(position(row.name).x, row.expected.x, 1e-9);
        EXPECT_NEAR(position(row.name).y, row.expected.y, 1e-9);
    }
}

TEST(HierarchyPos, OrdersChildrenByTheirNamesWithNeighbouringSiblings) {
    // Long links everywhere: "z" goes next to its neighbour "a", before "m".
    LayoutGraph input;
    input.names = QStringList{"m", "z", "a"};
    input.edges = {{1, 2, LONG_LINK_WEIGHT}};
    input.root_links = {0, 1, 2};
    const LayoutPositions places = hierarchy_pos(input);
    ASSERT_EQ(places.size(), 3u);
    // Root width 15 (three subtrees of 5) at y = −15; children five gaps lower, in blocks of 5 columns.
    EXPECT_EQ(places[2], (Position{-5, -10}));
    EXPECT_EQ(places[1], (Position{0, -10}));
    EXPECT_EQ(places[0], (Position{5, -10}));
}

// Ten thousand levels, each node found from the one before; a walk that recursed once per level
// would go that many frames deep.
TEST_F(LayoutTest, HierarchyOfALongChainNeedsNoDeepStack) {
    constexpr int count = 10'000;
    add_found(graph, "n0");
    for (int i = 1; i < count; ++i) add_found(graph, QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i - 1));

    graph.redistribute_nodes(HIERARCHICAL);

    for (int i : {0, 1, count / 2, count - 1}) {
        SCOPED_TRACE(i);
        // Every step is one gap (250) straight down, so node i sits at (0, 250·i).
        EXPECT_EQ(position(QStringLiteral("n%1").arg(i)), (Position{0, 250.0 * i}));
    }
}

TEST_F(LayoutTest, RingLayoutsKeepEveryNodeAtTheScaleFromTheCentre) {
    const QStringList names{"a", "b", "c", "d", "e", "f"};
    for (const QString& name : names) {
        add_found(graph, name, name == "a" ? QString() : QStringLiteral("a"));
        graph.update_node_position(name, Position{1000, 500});
    }
    const double scale = layout_scale(names.size() + 1);  // the root is laid out too
    // All nodes share the place (1000, 500), and the centre is that place divided by the scale.
    const Position centre{1000 / scale, 500 / scale};
    const struct {
        QString layout;
        Position first;
    } cases[] = {{CIRCULAR, {centre.x + scale, centre.y}}, {CONCENTRIC, {centre.x - scale, centre.y}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.layout.toStdString());
        // Places are reset before each layout, so both cases start from the same centre.
        for (const QString& name : names) graph.update_node_position(name, Position{1000, 500});
        graph.redistribute_nodes(row.layout);
        QSet<QString> places;
        for (const QString& name : names) {
            EXPECT_NEAR(distance(position(name), centre), scale, 1e-6);
            // Places are rounded to three decimals as text, so nodes that coincide to that
            // precision collapse into one entry and fail the size check.
            places.insert(QStringLiteral("%1,%2").arg(position(name).x, 0, 'f', 3).arg(position(name).y, 0, 'f', 3));
        }
        EXPECT_EQ(places.size(), names.size());
        EXPECT_NEAR(position("a").x, row.first.x, 1e-6);
        EXPECT_NEAR(position("a").y, row.first.y, 1e-6);
    }
}

// Shapes that used to end with boxes on top of each other: a star, a tree, two hubs sharing some
// leaves, and two hundred nodes of four documents.
void build_star(GraphData& graph) {
    add_found(graph, "Центр");
    for (int i = 0; i < 40; ++i) add_found(graph, QStringLiteral("Луч %1").arg(i), "Центр");
}

void build_tree(GraphData& graph) {
    add_found(graph, "Корень");
    for (int a = 0; a < 4; ++a) {
        const QString branch = QStringLiteral("Ветвь %1").arg(a);
        add_found(graph, branch, "Корень");
        for (int b = 0; b < 6; ++b) {
            const QString twig = QStringLiteral("Ветка %1-%2").arg(a).arg(b);
            add_found(graph, twig, branch);
            for (int c = 0; c < 2; ++c) add_found(graph, QStringLiteral("Лист %1-%2-%3").arg(a).arg(b).arg(c), twig);
        }
    }
}

// Each document first gets its own objects. Objects 0, 7, 14, … of document d are then also linked
// from document (d + 1) % documents, so the last document wraps onto the first; with 25 objects
// these are 0, 7, 14 and 21.
void build_documents_sharing(GraphData& graph, int documents, int objects) {
    for (int d = 0; d < documents; ++d) {
        const QString document = QStringLiteral("Документ %1").arg(d);
        add_found(graph, document);
        for (int i = 0; i < objects; ++i) add_found(graph, QStringLiteral("Объект %1-%2").arg(d).arg(i), document);
    }
    // Every seventh object also occurs in the next document.
    for (int d = 0; d < documents; ++d)
        for (int i = 0; i < objects; i += 7)
            graph.add_edge(QStringLiteral("Документ %1").arg((d + 1) % documents), QStringLiteral("Объект %1-%2").arg(d).arg(i));
}

// Shapes range from 41 to 200 nodes. Every layout runs on each shape in a fresh store and host, so
// none starts from places another layout left.
TEST_F(LayoutTest, NoTwoNodeRoomsOverlapAfterAnyLayout) {
    const struct {
        const char* name;
        std::function<void(GraphData&)> build;
    } shapes[] = {
        {"star", build_star},
        {"tree", build_tree},
        {"two hubs", [](GraphData& g) { build_documents_sharing(g, 2, 25); }},
        {"200 nodes", [](GraphData& g) { build_documents_sharing(g, 4, 49); }},
    };
    for (const auto& shape : shapes) {
        for (const QString& layout : all_layouts()) {
            SCOPED_TRACE(std::string(shape.name) + " / " + layout.toStdString());
            SettingsStore fresh;
            LayoutHost host{fresh.view()};
            shape.build(host);
            host.redistribute_nodes(layout);
            const QStringList visible = host.get_visualized_nodes();
            // Guards against a shape that built or showed too few nodes for the check to mean
            // anything.
            ASSERT_GE(visible.size(), 40);
            std::vector<std::pair<QString, PlaneBox>> rooms;
            for (const QString& name : visible) {
                const Position at = host.get_node(name)->position();
                // A room is relative to its node, so it is shifted by the node's place before
                // boxes are compared.
                PlaneBox room = host.node_room(name);
                room.x += at.x;
                room.y += at.y;
                rooms.emplace_back(name, room);
            }
            // Every overlapping pair is counted, but only the first three are reported by name, to
            // keep the output short.
            int overlapping = 0;
            for (std::size_t i = 0; i < rooms.size(); ++i)
                for (std::size_t j = i + 1; j < rooms.size(); ++j)
                    if (rooms[i].second.overlaps(rooms[j].second)) {
                        if (overlapping++ < 3) ADD_FAILURE() << rooms[i].first.toStdString() << " overlaps " << rooms[j].first.toStdString();
                    }
            EXPECT_EQ(overlapping, 0);
        }
    }
}

TEST_F(LayoutTest, HierarchyPutsManyLeavesInABlockOfRowsBelowTheirNode) {
    build_star(graph);
    // With three links of its own it hangs on a long link: five gaps down, or below the block.
    add_found(graph, "Дальний", "Центр");
    for (const char* far : {"Дальний 1", "Дальний 2"}) add_found(graph, far, "Дальний");
    graph.redistribute_nodes(HIERARCHICAL);
    // Forty rays on short links: nine columns 280 apart, five rows one gap apart, every row centred
    // under the centre.
    ASSERT_EQ(hierarchy_block_columns(40), 9);
    // Small counts stay in one row: three and eight leaves give three and eight columns.
    EXPECT_EQ(hierarchy_block_columns(3), 3);
    EXPECT_EQ(hierarchy_block_columns(8), 8);
    const Position centre = position("Центр");
    QMap<double, QList<double>> rows;
    for (int i = 0; i < 40; ++i) {
        const Position ray = position(QStringLiteral("Луч %1").arg(i));
        rows[ray.y - centre.y].push_back(ray.x - centre.x);
    }
    EXPECT_EQ(rows.keys(), (QList<double>{250, 500, 750, 1000, 1250}));
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        QList<double> xs = row.value();
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs.size(), row.key() < 1250 ? 9 : 4);
        // First and last offsets summing to zero means each row, full or not, is centred under the
        // centre.
        EXPECT_NEAR(xs.front() + xs.back(), 0.0, 1e-9);
        for (int i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 280.0, 1e-9);
    }
    EXPECT_NEAR(position("Дальний").y - centre.y, 1500.0, 1e-9);
}

// Two documents with 14 objects each, some shared, a hidden node and a weakly linked pair.
void build_documents(GraphData& graph) {
    for (int d = 0; d < 2; ++d) {
        const QString document = QStringLiteral("Документ %1").arg(d);
        add_found(graph, document);
        for (int i = 0; i < 14; ++i) add_found(graph, QStringLiteral("Объект %1-%2").arg(d).arg(i), document);
    }
    graph.add_edge("Документ 1", "Объект 0-3");
    graph.add_edge("Объект 0-1", "Объект 1-1");
    // Found from document 0 and then hidden, at a place the force layouts must leave alone.
    add_found(graph, "Скрытый", "Документ 0");
    graph.hide_node("Скрытый");
    graph.update_node_position("Скрытый", Position{3, 4});
}

// Two hosts built the same way must get the same places, so nothing in these layouts varies
// between runs. Each place must also be finite, within one scale of the origin on each axis, and
// more than one unit from every other place.
TEST(ForceLayouts, GiveFiniteDistinctReproduciblePlaces) {
    for (const QString& layout : {CENTRAL, ISLAND}) {
        SCOPED_TRACE(layout.toStdString());
        SettingsStore first_store;
        SettingsStore second_store;
        LayoutHost first(first_store.view());
        LayoutHost second(second_store.view());
        build_documents(first);
        build_documents(second);
        first.redistribute_nodes(layout);
        second.redistribute_nodes(layout);

        const QStringList visible = first.get_visualized_nodes();
        ASSERT_EQ(visible.size(), 30);
        // Thirty shown nodes plus the root.
        const double scale = layout_scale(31);
        for (int i = 0; i < visible.size(); ++i) {
            const Position at = first.get_node(visible[i])->position();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << visible[i].toStdString();
            EXPECT_LE(std::abs(at.x), scale + 1e-6);
            EXPECT_LE(std::abs(at.y), scale + 1e-6);
            EXPECT_EQ(at, second.get_node(visible[i])->position()) << visible[i].toStdString();
            for (int j = 0; j < i; ++j)
                EXPECT_GT(distance(at, first.get_node(visible[j])->position()), 1.0)
                    << visible[i].toStdString() << " / " << visible[j].toStdString();
        }
        EXPECT_EQ(first.get_node("Скрытый")->position(), (Position{3, 4}));
    }
}

TEST(ForceLayouts, CopeWithPartsTheRootDoesNotReach) {
    // Only found-from nodes whose sources are not shown: the root stands alone.
    LayoutGraph input;
    input.names = QStringList{"a", "b", "c", "d"};
    // Two separate pairs with no links to the root, so the graph falls into parts; each part still
    // needs a finite place for every node.
    input.edges = {{0, 1, 5}, {2, 3, 1}};
    for (const auto& places :
         {force_directed_layout(input, 100, {}), kamada_kawai_layout(input, 100, {})}) {
        ASSERT_EQ(places.size(), 4u);
        for (const auto& at : places) {
            ASSERT_TRUE(at.has_value());
            EXPECT_TRUE(std::isfinite(at->x) && std::isfinite(at->y));
        }
    }
}

TEST(ForceLayouts, ReportTheirStepsAndStopWhenAsked) {
    LayoutGraph input;
    for (int i = 0; i < 40; ++i) {
        input.names.push_back(QString::number(i));
        if (i > 0) input.edges.push_back({i - 1, i, LONG_LINK_WEIGHT});
        input.root_links.push_back(i);
    }
    for (const QString& layout : {CENTRAL, ISLAND}) {
        SCOPED_TRACE(layout.toStdString());
        RunControl watched;
        std::vector<std::pair<int, int>> steps;
        // Progress steps are collected, and each must have its done count within 0..total.
        watched.set_progress([&](int done, int total, const QString&) { steps.emplace_back(done, total); });
        const auto places = lay_out(layout, input, 100, {}, 0.0, &watched);
        ASSERT_TRUE(places.has_value());
        EXPECT_EQ(places->size(), 40u);
        ASSERT_FALSE(steps.empty());
        for (const auto& [done, total] : steps) {
            EXPECT_GE(done, 0);
            EXPECT_LE(done, total);
        }
        // The same picture with or without a control.
        EXPECT_EQ(*places, *lay_out(layout, input, 100, {}));

        RunControl stopped;
        stopped.cancel();
        // A control cancelled before the call makes lay_out throw RunCancelled instead of
        // returning places.
        EXPECT_THROW(lay_out(layout, input, 100, {}, 0.0, &stopped), RunCancelled);
    }
}

// A host whose user presses "Отмена" as soon as the layout starts.
class CancellingHost : public LayoutHost {
public:
    using LayoutHost::LayoutHost;
    // Records the wait's text and label, then runs the work with a control that is already
    // cancelled, so the layout meets a cancel request from its start.
    void run_waiting(const QString& text, const QString& label, const std::function<void(RunControl&)>& work) override {
        waits.push_back(text + " / " + label);
        RunControl control;
        control.cancel();
        work(control);
    }
    QStringList waits;
};

TEST(LayoutCancel, LeavesEveryNodeWhereItWas) {
    SettingsStore store;
    CancellingHost graph(store.view());
    add_found(graph, "a");
    add_found(graph, "b", "a");
    add_found(graph, "c", "a");
    graph.update_node_position("a", Position{1, 2});
    graph.update_node_position("b", Position{3, 4});
    graph.update_node_position("c", Position{5, 6});
    // Only the two force layouts are run here; waits shows that each went through run_waiting
    // once, with the layout's name in the text.
    for (const QString& layout : {CENTRAL, ISLAND}) {
        graph.redistribute_nodes(layout);
        EXPECT_EQ(graph.get_node("a")->position(), (Position{1, 2}));
        EXPECT_EQ(graph.get_node("b")->position(), (Position{3, 4}));
        EXPECT_EQ(graph.get_node("c")->position(), (Position{5, 6}));
        EXPECT_EQ(graph.statuses().back().text, "Перераспределение отменено");
    }
    EXPECT_EQ(graph.waits, (QStringList{"Перераспределение вершин: " + CENTRAL + " / Шагов выполнено",
                                        "Перераспределение вершин: " + ISLAND + " / Шагов выполнено"}));
}

// A user's node bears the root's name and carries its own data. Laying out must not add the root,
// must not change that node's data or links, and must not draw or remove edges, yet the node
// itself is placed like any other.
TEST_F(LayoutTest, TheRootNeverEntersTheGraphEvenUnderAUsersNodeOfItsName) {
    const QString root_name = QStringLiteral("ДОБАВЛЕН ВРУЧНУЮ");
    NodeInit init;
    init.data = ordered_json{{"Телефон", "1"}, {"Источник", "Документ"}};
    add_found(graph, "Документ");
    graph.add_node(root_name, std::move(init));
    graph.add_edge("Документ", root_name);
    add_found(graph, "Объект", root_name);
    const ordered_json data_before = graph.get_node_data(root_name);
    const QStringList order_before = graph.get_visualized_nodes();

    for (const QString& layout : all_layouts()) {
        SCOPED_TRACE(layout.toStdString());
        graph.clear_calls();
        graph.update_node_position(root_name, Position{12345, 12345});
        graph.redistribute_nodes(layout);
        // The three are Документ, the user's node and Объект; a root added for layout would make
        // four.
        EXPECT_EQ(graph.graph().node_count(), 3u);
        EXPECT_EQ(graph.get_visualized_nodes(), order_before);
        EXPECT_EQ(graph.get_node_data(root_name), data_before);
        EXPECT_EQ(graph.get_node_neighbors(root_name), (QStringList{"Документ", "Объект"}));
        EXPECT_NE(position(root_name), (Position{12345, 12345}));  // laid out like any other node
        EXPECT_TRUE(graph.calls_named("draw_edge").isEmpty());
        EXPECT_TRUE(graph.calls_named("remove_edge").isEmpty());
    }
}

// With automatic formatting on, the layout's start and end statuses are followed by formatting's
// own red and green pair.
TEST_F(LayoutTest, ReportsItsProgressAndFormatsWhenAsked) {
    add_found(graph, "a");
    add_found(graph, "b", "a");
    setting(graph_settings::AUTO_FORMATTING) = true;
    graph.redistribute_nodes(CIRCULAR);
    std::vector<std::pair<QString, StatusCode>> statuses;
    for (const auto& status : graph.statuses()) statuses.emplace_back(status.text, status.code);
    const std::vector<std::pair<QString, StatusCode>> expected{
        {"Перераспределение вершин: Круговое распределение", StatusCode::RED},
        {"Вершины перераспределены", StatusCode::GREEN},
        {"Автоматическое форматирование вершин", StatusCode::RED},
        {"Автоматическое форматирование вершин завершено", StatusCode::GREEN},
    };
    EXPECT_EQ(statuses, expected);
}

// A name that no layout matches moves nothing and posts no status at all.
TEST_F(LayoutTest, AnUnknownLayoutLeavesEverythingAlone) {
    add_found(graph, "a");
    graph.update_node_position("a", Position{1, 2});
    graph.redistribute_nodes("Спиральное распределение");
    EXPECT_EQ(position("a"), (Position{1, 2}));
    EXPECT_TRUE(graph.statuses().empty());
}

TEST_F(LayoutTest, EveryLayoutCopesWithNoVisibleNodes) {
    add_found(graph, "hidden");
    graph.hide_node("hidden");
    graph.update_node_position("hidden", Position{1, 2});
    for (const QString& layout : all_layouts()) graph.redistribute_nodes(layout);
    // Five layouts with two statuses each, even with nothing to place.
    EXPECT_EQ(graph.statuses().size(), 10u);
    EXPECT_EQ(position("hidden"), (Position{1, 2}));
}

// Nodes are dragged only on the canvas, and the layout reads those places. a and b average to
// (3000, 3000); divided by the scale for three nodes, the root counted, that gives the centre, and
// a lands one scale from it.
TEST_F(LayoutTest, TakesPlacesTheUserDraggedNodesToForTheCentre) {
    add_found(graph, "a");
    add_found(graph, "b", "a");
    graph.move_on_canvas("a", Position{3000, 0});
    graph.move_on_canvas("b", Position{3000, 6000});
    graph.redistribute_nodes(CIRCULAR);
    const double scale = layout_scale(3);
    EXPECT_NEAR(distance(position("a"), Position{3000 / scale, 3000 / scale}), scale, 1e-6);
}

}  // namespace
}  // namespace korval::test
