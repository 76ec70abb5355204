// Renaming, merging, retyping, free names and removal with their bookkeeping.

#include "graph_fixture.h"

namespace korval::test {
namespace {

TEST_F(GraphTest, RenameMovesTheNodeToTheEndAndKeepsTheCallersHandle) {
    add("doc");
    ModifiedNode* node = add("a", ordered_json::object(), "ИНН ЮЛ");
    // b refers to a through Источник and to doc through Источник1, so the test can check that only
    // references to the old name change.
    add("b", {{"Источник", "a"}, {"Источник1", "doc"}});
    add("m", ordered_json::object(), "ИНН ЮЛ");
    graph.add_edge("a", "doc", QStringLiteral("нашли"));
    graph.add_edge("a", "b");
    graph.add_edge("doc", "m");
    make_group("g", {"a", "m"});
    graph.select({"a"});

    // The rename returns the same object, with its name and TAG changed, moved to the end of the
    // node order after g.
    ModifiedNode* renamed = graph.rename_node("a", "z");
    EXPECT_EQ(renamed, node);
    EXPECT_EQ(node->name(), "z");
    EXPECT_EQ(node->data()["TAG"], "z");
    EXPECT_EQ(node_order(), (QStringList{"doc", "b", "m", "g", "z"}));
    // Edge data naming the node in FROM is rewritten, while other edge fields such as EDGE_TEXT
    // are kept.
    EXPECT_EQ(graph.get_edge_data("doc", "z")["FROM"], "z");
    EXPECT_EQ(graph.get_edge_data("doc", "z")["EDGE_TEXT"], "нашли");
    EXPECT_EQ(graph.get_edge_data("b", "z")["FROM"], "z");
    EXPECT_EQ(graph.get_node_data("b")["Источник"], "z");
    EXPECT_EQ(graph.get_node_data("b")["Источник1"], "doc");
    // The group lists it under the new name with the neighbours it joined with.
    const ModifiedNode* group = graph.get_node("g");
    EXPECT_FALSE(group->members().contains("a"));
    ASSERT_TRUE(group->members().contains("z"));
    // The member entry keeps the neighbours the node had when it was grouped, which are doc and b.
    EXPECT_EQ(*group->members().find("z"), (ordered_json{{"neighbors", {"doc", "b"}}}));
    EXPECT_EQ(graph.get_group_name("z"), "g");
    // get_group_name returns the name itself for a node in no group, which is now the case for a.
    EXPECT_EQ(graph.get_group_name("a"), "a");
    // The doc's neighbours list it last.
    EXPECT_EQ(graph.get_node_neighbors("doc"), (QStringList{"m", "z"}));
    // The selection follows the node to its new name.
    EXPECT_EQ(graph.get_selected_nodes_names(), QStringList{"z"});
    // Setting the name through the node is the same rename.
    node->set_name("y");
    EXPECT_EQ(graph.get_node("y"), node);
}

struct MergeCase {
    const char* name;
    double first_relevance;
    double second_relevance;
    const char* survivor;
    const char* gone;
    friend void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }
};

class RenameOntoExisting : public GraphTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(RenameOntoExisting, MergesIntoTheMoreRelevantNode) {
    const MergeCase& c = GetParam();
    add("doc1");
    add("doc2");
    add("a", {{"RELEVANCE", c.first_relevance}, {"Телефон", "1"}});
    add("b", {{"RELEVANCE", c.second_relevance}, {"Телефон", "2"}});
    add("c", {{"Источник", "a"}});
    graph.add_edge("doc1", "a", QStringLiteral("из первого"));
    graph.add_edge("a", "c");
    graph.add_edge("doc2", "b", QStringLiteral("из второго"));
    graph.add_edge("doc1", "b", QStringLiteral("тоже"));

    ModifiedNode* survivor = graph.rename_node("a", "b");
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->name(), c.survivor);
    EXPECT_FALSE(graph.has_node(c.gone));
    const QString name = c.survivor;
    // The survivor has three neighbours: doc1, doc2 and c. The doc1 edges that went to both a and
    // b become one.
    EXPECT_EQ(graph.get_node_neighbors(name).size(), 3);
    for (const char* neighbor : {"doc1", "doc2", "c"}) EXPECT_NE(graph.get_edge(name, neighbor), nullptr) << neighbor;
    // Both phone numbers are kept; the survivor's own value holds the plain name.
    QStringList phones{json_text(survivor->data()["Телефон"]), json_text(survivor->data()["Телефон1"])};
    phones.sort();
    EXPECT_EQ(phones, (QStringList{"1", "2"}));
    EXPECT_EQ(graph.get_node_data("c")["Источник"], c.survivor);
    EXPECT_EQ(graph.get_edge_data("c", name)["FROM"], utf8(name));
    EXPECT_FALSE(graph.is_visible(c.gone));
}

// Equal relevance keeps the node being renamed onto, b.
INSTANTIATE_TEST_SUITE_P(Cases, RenameOntoExisting,
                         ::testing::Values(MergeCase{"SecondMoreRelevant", 0.3, 0.8, "b", "a"},
                                           MergeCase{"FirstMoreRelevant", 0.9, 0.2, "a", "b"},
                                           MergeCase{"EqualKeepsTheSecond", 0.5, 0.5, "b", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphTest, MergingLinkedNodesLeavesASelfLink) {
    add("a");
    add("b");
    graph.add_edge("a", "b", QStringLiteral("связь"));
    // a and b were linked, so after the merge their edge becomes b's self-link, and the edge count
    // stays 1.
    ModifiedNode* survivor = graph.merge_node("a", "b");
    EXPECT_EQ(survivor->name(), "b");
    EXPECT_EQ(graph.get_node_neighbors("b"), QStringList{"b"});
    EXPECT_EQ(graph.get_edge_data("b", "b")["FROM"], "b");
    EXPECT_EQ(graph.graph().edge_count(), 1u);
}

TEST_F(GraphTest, MergeMovesGroupBookkeeping) {
    for (const char* name : {"d1", "d2", "d3"}) add(name);
    for (const char* name : {"a", "a2", "b", "b2"}) add(name, ordered_json::object(), "ИНН ЮЛ");
    graph.add_edge("d1", "a");
    graph.add_edge("d1", "a2");
    graph.add_edge("d2", "b");
    graph.add_edge("d3", "b");
    graph.add_edge("d2", "b2");
    make_group("ga", {"a"});
    make_group("gb", {"b", "b2"});

    graph.merge_node("a", "b");
    // "a" left its group, which was left empty and removed; "b" lists the neighbours of both.
    EXPECT_FALSE(graph.has_node("ga"));
    // The merged b keeps its own neighbours d2 and d3 first, then gains d1 from a.
    EXPECT_EQ(*graph.get_node("gb")->members().find("b"), (ordered_json{{"neighbors", {"d2", "d3", "d1"}}}));
    EXPECT_EQ(graph.get_group_name("b"), "gb");
    EXPECT_NE(graph.get_edge("b", "d1"), nullptr);
}

TEST_F(GraphTest, ChangingTheTypeRenamesNodesNamedAfterIt) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* expected;
    };
    // A name of the form type-suffix follows the type change, as ФИО-2 becomes Фамилия-2. Other
    // names stay as they are, and keeping the same type changes nothing.
    for (const Case& c : {Case{"ФИО-2", "ФИО", "Фамилия", "Фамилия-2"}, Case{"Иванов", "ФИО", "Фамилия", "Иванов"},
                          Case{"Адрес", "Адрес", "Адрес", "Адрес"}}) {
        add(c.name, ordered_json::object(), c.from);
        ModifiedNode* node = graph.change_node_type(c.name, c.to);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name(), c.expected);
        EXPECT_EQ(node->type(), c.to);
        // Each case's node is removed so the next case starts from an empty graph.
        graph.remove_node(c.expected);
    }
    // Retyping onto the name of an existing node merges the two.
    add("Фамилия-2", ordered_json::object(), "Фамилия");
    add("ФИО-2", {{"Имя", "Иван"}}, "ФИО");
    ModifiedNode* node = graph.change_node_type("ФИО-2", "Фамилия");
    EXPECT_EQ(node->name(), "Фамилия-2");
    EXPECT_EQ(node->data()["Имя"], "Иван");
    // The retyped node merges into the existing Фамилия-2, keeping the attribute Имя, and one node
    // remains.
    EXPECT_EQ(graph.graph().node_count(), 1u);
}

TEST_F(GraphTest, FreeNamesCountFromTwo) {
    EXPECT_EQ(graph.generate_node_name("Адрес"), "Адрес");
    graph.add_node_manually("Адрес");
    // A taken base name gets suffixes counted from 2: Адрес-2, then Адрес-3.
    EXPECT_EQ(graph.generate_node_name("Адрес"), "Адрес-2");
    graph.add_node_manually("Адрес");
    EXPECT_EQ(graph.generate_node_name("Адрес"), "Адрес-3");
    EXPECT_EQ(graph.get_node("Адрес-2")->type(), "Адрес");
    // Each manual add opens the new node's card.
    EXPECT_EQ(graph.calls_named("show_node_card"), (QStringList{"show_node_card Адрес", "show_node_card Адрес-2"}));
    graph.remove_node("Адрес");
    // Once the base name is free again it is offered first.
    EXPECT_EQ(graph.generate_node_name("Адрес"), "Адрес");
}

TEST_F(GraphTest, RemovingMembersRenamesTheGroupAndTheLastOneRemovesIt) {
    add("doc");
    QStringList members{"1", "2", "3"};
    for (const QString& member : members) {
        add(member, ordered_json::object(), "ИНН ЮЛ");
        graph.add_edge("doc", member);
    }
    // Group names read "Группа <type>-<index>(<count>)", and the count follows the membership.
    make_group("Группа ИНН ЮЛ-1(3)", members);
    graph.move_on_canvas("Группа ИНН ЮЛ-1(3)", Position{5, 5});

    // Removing a member renames the group from (3) to (2) while keeping its canvas position.
    graph.remove_node("1");
    EXPECT_FALSE(graph.has_node("Группа ИНН ЮЛ-1(3)"));
    ModifiedNode* group = graph.get_node("Группа ИНН ЮЛ-1(2)");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->position(), (Position{5, 5}));
    EXPECT_EQ(graph.get_group_name("2"), "Группа ИНН ЮЛ-1(2)");

    // A taken name raises the index, never merges two groups.
    add("Группа ИНН ЮЛ-1(1)");
    graph.remove_node("2");
    EXPECT_TRUE(graph.has_node("Группа ИНН ЮЛ-2(1)"));
    EXPECT_EQ(graph.get_group_name("3"), "Группа ИНН ЮЛ-2(1)");

    graph.remove_node("3");
    EXPECT_FALSE(graph.has_node("Группа ИНН ЮЛ-2(1)"));
    // Removing the last member removes the group, which leaves doc and the plain node.
    EXPECT_EQ(node_order(), (QStringList{"doc", "Группа ИНН ЮЛ-1(1)"}));
}

TEST_F(GraphTest, GroupNamesWithBracketsOrHyphensInTheTypeKeepThem) {
    add("a", ordered_json::object(), "Счет-(1)");
    add("b", ordered_json::object(), "Счет-(1)");
    make_group("Группа Счет-(1)-1(2)", {"a", "b"}, "Счет-(1)");
    graph.remove_node("a");
    // The count is taken from the final brackets, so the brackets and hyphen inside the type
    // survive the rename.
    EXPECT_TRUE(graph.has_node("Группа Счет-(1)-1(1)"));
}

TEST_F(GraphTest, RemovingAGroupRemovesItsMembersUnlessAskedNotTo) {
    add("a", ordered_json::object(), "ИНН ЮЛ");
    add("b", ordered_json::object(), "ИНН ЮЛ");
    make_group("g", {"a", "b"});
    // Passing false ungroups a and b but keeps them; a default removal also takes the members
    // away.
    graph.remove_node("g", false);
    EXPECT_TRUE(graph.has_node("a"));
    EXPECT_EQ(graph.get_group_name("a"), "a");

    make_group("g", {"a", "b"});
    graph.remove_node("g");
    EXPECT_EQ(graph.graph().node_count(), 0u);
}

}  // namespace
}  // namespace korval::test
