// Links: defaults, label stacking, relevance of repeated and group links, representatives.

#include "graph_fixture.h"

namespace korval::test {
namespace {

// An edge is found by its two ends in either order: added as a→b, it is read back as ("b","a"),
// with FROM keeping "a" and the relevance taken from the initial-relevance setting, 0.49 here.
TEST_F(GraphTest, NewEdgeGetsTheInitialRelevanceFromAndEmptyText) {
    add("a");
    add("b");
    const auto result = graph.add_edge("a", "b");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "");
    EXPECT_FALSE(result->group_edge);
    EXPECT_EQ(graph.get_edge_data("b", "a"),
              (ordered_json{{"RELEVANCE", 0.49}, {"FROM", "a"}, {"EDGE_TEXT", ""}, {"EXCLUDE_CONTEXT", ordered_json::array()}}));

    // The setting is read where it lives: a change is seen by the next edge.
    setting("Начальная значимость рёбер") = 0.3;
    add("c");
    // The extra data entry is stored with the edge but does not change the relevance, which comes
    // from the setting just set to 0.3.
    graph.add_edge("c", "a", std::nullopt, {{"Роль", "учредитель"}});
    EXPECT_DOUBLE_EQ(graph.get_edge_data("a", "c")["RELEVANCE"].get<double>(), 0.3);
    EXPECT_EQ(graph.get_edge_data("a", "c")["FROM"], "c");
    // An end that is not in the graph makes add_edge return a result that tests false.
    EXPECT_FALSE(graph.add_edge("a", "missing"));
}

TEST_F(GraphTest, LabelsStackNewestFirst) {
    add("a");
    add("b");
    EXPECT_EQ(graph.add_edge("a", "b", QStringLiteral("a"))->text, "a");
    // Adding b→a reaches the same edge, so the new "b" goes in front of the stored "a", joined by
    // "<br>"; a later add with no text leaves this label as it is.
    EXPECT_EQ(graph.add_edge("b", "a", QStringLiteral("b"))->text, "b<br>a");
    EXPECT_EQ(graph.add_edge("a", "b")->text, "b<br>a");
    EXPECT_EQ(graph.get_edge_data("a", "b")["EDGE_TEXT"], "b<br>a");
    // A text that comes with the data counts as the stored one.
    add("c");
    // The edge is new, yet the EDGE_TEXT passed in the data is treated as the older label, so the
    // argument text is put before it.
    const auto result = graph.add_edge("a", "c", QStringLiteral("контекст"), {{"EDGE_TEXT", "Извлеченные реквизиты"}});
    EXPECT_EQ(result->text, "контекст<br>Извлеченные реквизиты");
}

// A second add of the same pair keeps the larger relevance, 0.8 over 0.6, while the newer data
// replaces the other keys, here Роль and FROM, and the edge count stays at one.
TEST_F(GraphTest, RepeatedEdgeKeepsTheHigherRelevanceAndTakesNewEntries) {
    add("a");
    add("b");
    graph.add_edge("a", "b", std::nullopt, {{"RELEVANCE", 0.8}, {"Роль", "директор"}});
    graph.add_edge("b", "a", std::nullopt, {{"RELEVANCE", 0.6}, {"Роль", "учредитель"}, {"FROM", "b"}});
    const ordered_json& data = graph.get_edge_data("a", "b");
    EXPECT_DOUBLE_EQ(data["RELEVANCE"].get<double>(), 0.8);
    EXPECT_EQ(data["Роль"], "учредитель");
    EXPECT_EQ(data["FROM"], "b");
    EXPECT_EQ(graph.graph().edge_count(), 1u);
}

// A doc→group edge takes the highest of its own initial relevance and the doc's links to the first
// three members: 0.7 in the first case, 0.49 when all member links are lower, and still 0.49 when
// the 0.9 link is the fourth.
TEST_F(GraphTest, GroupEdgeTakesTheStrongestOfTheFirstThreeMemberLinks) {
    struct Case {
        const char* name;
        std::vector<double> member_links;
        double expected;
    };
    for (const Case& c : {Case{"strongest", {0.2, 0.7, 0.4}, 0.7}, Case{"own relevance", {0.1, 0.1}, 0.49},
                          Case{"only three looked at", {0.1, 0.1, 0.1, 0.9}, 0.49}}) {
        SCOPED_TRACE(c.name);
        add("doc");
        QStringList members;
        for (std::size_t i = 0; i < c.member_links.size(); ++i) {
            const QString member = QStringLiteral("m%1").arg(i);
            add(member, ordered_json::object(), "ИНН ЮЛ");
            graph.add_edge("doc", member, std::nullopt, {{"RELEVANCE", c.member_links[i]}});
            members.push_back(member);
        }
        make_group("g", members);
        const auto result = graph.add_edge("doc", "g");
        EXPECT_TRUE(result->group_edge);
        EXPECT_DOUBLE_EQ(graph.get_edge_data("doc", "g")["RELEVANCE"].get<double>(), c.expected);
        // Removing only the group and the document leaves no node, so the members go with their
        // group and each case starts from an empty graph.
        graph.remove_node("g");
        graph.remove_node("doc");
        EXPECT_EQ(graph.graph().node_count(), 0u);
    }
}

TEST_F(GraphTest, LinkingAMemberLinksItsGroup) {
    add("m1", ordered_json::object(), "ИНН ЮЛ");
    add("m2", {{"RELEVANCE", 0.9}}, "ИНН ЮЛ");
    make_group("g", {"m1", "m2"});
    // A group is as relevant as its most relevant member.
    EXPECT_DOUBLE_EQ(graph.get_node("g")->relevance(), 0.9);
    add("x");
    graph.add_edge("x", "m1", QStringLiteral("нашли"));
    // Linking x to the member m1 also creates an x–g edge, recorded with FROM "x" and an empty
    // text rather than the "нашли" label of the member link.
    ASSERT_NE(graph.get_edge("x", "g"), nullptr);
    EXPECT_EQ(graph.get_edge_data("g", "x")["FROM"], "x");
    EXPECT_EQ(graph.get_edge_data("g", "x")["EDGE_TEXT"], "");
}

// Shared words come from the search rules; here a host supplies them so that the linking rule is seen.
class SharedWordsHost : public RecordingGraphHost {
public:
    using RecordingGraphHost::RecordingGraphHost;
    QSet<QString> find_same(const QString&, const QString&) override { return {"ИВАНОВ", "ПЕТРОВ"}; }
};

TEST_F(GraphTest, AutomaticContextRaisesTheEdgeUnlessItComesFromADocument) {
    setting("Автоматическое извлечение контекста рёбер") = true;
    SharedWordsHost host{store.view()};
    NodeInit person;
    person.meta = {{"type", "ФИО"}};
    host.add_node("a", person);
    host.add_node("b", person);
    host.add_node("doc");

    // With the setting on and both ends of the person type, CONTEXT is the shared words minus
    // EXCLUDE_CONTEXT: ПЕТРОВ is dropped, ИВАНОВ stays, and the relevance ends at 0.51 instead of
    // 0.49.
    host.add_edge("a", "b", std::nullopt, {{"EXCLUDE_CONTEXT", {"ПЕТРОВ"}}});
    EXPECT_EQ(host.get_edge_data("a", "b")["CONTEXT"], "ИВАНОВ");
    EXPECT_DOUBLE_EQ(host.get_edge_data("a", "b")["RELEVANCE"].get<double>(), 0.51);

    // "doc" is added with no meta, and its edge gets no CONTEXT and keeps the initial 0.49.
    host.add_edge("doc", "a");
    EXPECT_FALSE(host.get_edge_data("doc", "a").contains("CONTEXT"));
    EXPECT_DOUBLE_EQ(host.get_edge_data("doc", "a")["RELEVANCE"].get<double>(), 0.49);
    EXPECT_FALSE(host.get_edge_context("a", "missing"));
}

TEST_F(GraphTest, RemovingAMissingEdgeOrNodeDoesNothing) {
    add("a");
    // Neither the edge a–b nor the node b exists; both calls leave the single node a in place.
    graph.remove_edge("a", "b");
    graph.remove_node("b");
    EXPECT_EQ(graph.graph().node_count(), 1u);
}

}  // namespace
}  // namespace korval::test
