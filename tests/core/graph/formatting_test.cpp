/*
 * Checks how nodes are formatted from their relevance and their count of neighbours. Each
 * formatting rule is a relevance and neighbour-count pair read from the settings under a fixed
 * name, with a fallback when the stored value is not a pair. auto_format_nodes reads the rules on
 * every call and leaves hidden neighbours out of the count. For each node it issues the opacity,
 * label colour, size and label visibility calls in that order, between a red start status and a
 * green end status.
 */
#include "layout_fixture.h"

namespace korval::test {
namespace {

// Each rule is built from a fresh store, so the expected pairs are the defaults, and each name
// must also appear in default_settings.
TEST(FormattingRules, AreReadUnderTheNamesOfTheSettings) {
    SettingsStore store;
    const GraphSettings settings = store.view();
    const struct {
        FormattingRule rule;
        const char* name;
        FormattingRule expected;
    } rows[] = {
        {dim_icon_rule(settings), graph_settings::DIM_ICON, {1.0, 2}},
        {highlight_label_rule(settings), graph_settings::HIGHLIGHT_LABEL, {1.0, 0}},
        {shrink_icon_rule(settings), graph_settings::SHRINK_ICON, {0.75, 2}},
        {hide_label_rule(settings), graph_settings::HIDE_LABEL, {1.0, 2}},
        {short_link_rule(settings), graph_settings::SHORT_LINK, {1.0, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(default_settings().contains(row.name));
        EXPECT_EQ(row.rule.relevance, row.expected.relevance);
        EXPECT_EQ(row.rule.neighbors, row.expected.neighbors);
    }
    // A stored value that is not a pair makes formatting_rule fall back to the pair passed in, so
    // the relevance reads 0.3.
    store.settings[graph_settings::DIM_ICON] = "не пара";
    EXPECT_EQ(formatting_rule(store.view(), graph_settings::DIM_ICON, {0.3, 4}).relevance, 0.3);
}

// A node "N" of the given relevance with `neighbors` leaves, formatted with the default rules.
TEST_F(LayoutTest, FormattingFollowsRelevanceAndVisibleNeighbours) {
    // With the default rules, a node at 0.5 with one neighbour is dimmed, shrunk to 100 and
    // unlabelled, and three neighbours undo all three; at 1.0 it keeps its opacity and size 200,
    // but its label stays hidden with two or fewer neighbours.
    const struct {
        double relevance;
        int neighbors;
        QStringList expected;
    } rows[] = {
        {0.5, 1, {"change_node_opacity N|0.25", "change_node_size N|100", "hide_node_label N"}},
        {0.5, 3, {"change_node_opacity N|default", "change_node_size N|200", "show_node_label N"}},
        // Boundaries: equal relevance and equal counts are inside "≤" and outside "<".
        {0.75, 2, {"change_node_opacity N|0.25", "change_node_size N|100", "hide_node_label N"}},
        {1.0, 2,
         {"change_node_opacity N|default", "change_label_color N", "change_node_size N|200", "hide_node_label N"}},
        {1.0, 0,
         {"change_node_opacity N|default", "change_label_color N", "change_node_size N|200", "hide_node_label N"}},
        {1.0, 3,
         {"change_node_opacity N|default", "change_label_color N", "change_node_size N|200", "show_node_label N"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.relevance << " / " << row.neighbors);
        SettingsStore local_store;
        LayoutHost host(local_store.view());
        add_found(host, "N", {}, row.relevance);
        for (int i = 0; i < row.neighbors; ++i) add_found(host, QStringLiteral("leaf %1").arg(i), "N", 0.5);
        // A hidden neighbour does not count.
        add_found(host, "hidden", "N", 0.5);
        host.hide_node("hidden");
        // Drops the calls made while building and hiding nodes, so only formatting calls are
        // compared.
        host.clear_calls();

        host.auto_format_nodes();

        QStringList calls;
        for (const QString& call : host.calls())
            if (call.contains(" N|") || call.endsWith(" N")) calls.push_back(call);
        EXPECT_EQ(calls, row.expected);
    }
}

// Only the exact value 1.0 gets a highlighted label; 0.99 does not.
TEST_F(LayoutTest, HighlightGoesExactlyToTheNodesOfFullRelevance) {
    const struct {
        const char* name;
        double relevance;
    } nodes[] = {{"a", 1.0}, {"b", 0.99}, {"c", 0.5}, {"d", 1.0}};
    for (const auto& node : nodes) add_found(graph, node.name, {}, node.relevance);
    graph.auto_format_nodes();
    EXPECT_EQ(graph.calls_named("change_label_color"), (QStringList{"change_label_color a", "change_label_color d"}));
    ASSERT_EQ(graph.statuses().size(), 2u);
    EXPECT_EQ(graph.statuses()[0].text, "Автоматическое форматирование вершин");
    EXPECT_EQ(graph.statuses()[0].code, StatusCode::RED);
    EXPECT_EQ(graph.statuses()[1].text, "Автоматическое форматирование вершин завершено");
    EXPECT_EQ(graph.statuses()[1].code, StatusCode::GREEN);
}

TEST_F(LayoutTest, FormattingReadsTheCurrentSettings) {
    add_found(graph, "N", {}, 0.5);
    for (int i = 0; i < 3; ++i) add_found(graph, QStringLiteral("leaf %1").arg(i), "N", 0.9);
    // Set after the nodes exist, the new rules still apply: with dimming at {0.6, 3}, N at 0.5
    // with three leaves is dimmed, which the default rule would not do, while the leaves at 0.9
    // keep the default; with label hiding at {0.4, 5}, N's 0.5 is above 0.4, so its label shows.
    setting(graph_settings::DIM_ICON) = ordered_json::array({0.6, 3});
    setting(graph_settings::HIDE_LABEL) = ordered_json::array({0.4, 5});
    graph.auto_format_nodes();
    EXPECT_TRUE(graph.calls_named("change_node_opacity").contains("change_node_opacity N|0.25"));
    EXPECT_TRUE(graph.calls_named("change_node_opacity").contains("change_node_opacity leaf 0|default"));
    EXPECT_TRUE(graph.calls_named("show_node_label").contains("show_node_label N"));
}

}  // namespace
}  // namespace korval::test
