// Shared objects, text search and showing or hiding nodes by their meta values.

#include "graph_fixture.h"

namespace korval::test {
namespace {

namespace messages = search_messages;

// Adds to the shared graph fixture a lookup over the status messages the graph records while it
// works.
class SearchTest : public GraphTest {
protected:
    // Walks every recorded status and needs the text and the code to match in the same entry; an
    // empty status list gives false.
    bool has_status(const QString& text, StatusCode code) const {
        for (const auto& status : graph.statuses())
            if (status.text == text && status.code == code) return true;
        return false;
    }
};

// Two people of one type taken from the same document share a phone but stay unlinked. A company
// from that document and a person from another document are linked to everyone holding the same
// number.
TEST_F(SearchTest, SharedPhoneLinksNodesUnlessTheyAreAlikeFromOneDocument) {
    add("doc.txt", {}, "Документ");
    add("Иванов", {{"Источник", "doc.txt"}, {"Телефон", "+79123456789, моб."}}, "ФИО");
    add("Петров", {{"Источник", "doc.txt"}, {"Контакт", "тел. 912-3456789, доб. 2"}}, "ФИО");
    add("Ромашка", {{"Источник", "doc.txt"}, {"Телефон", "+79123456789;"}}, "Компания");
    add("Сидоров", {{"Источник", "other.txt"}, {"Телефон", "912-3456789 (рабочий)"}}, "ФИО");
    // A source's name is not the node's text: the phone in it is not searched.
    add("Смирнов", {{"Источник", "+79123456789 "}}, "ФИО");
    // Only the phone type is switched on, so the phone is found whatever attribute holds it: here
    // a phone field and also a contact field with extra words around the number.
    TypeFilter phones;
    phones[QStringLiteral("Номер телефона")] = true;
    graph.find_matches(phones);

    EXPECT_EQ(graph.get_edge("Иванов", "Петров"), nullptr);
    // Every spelling, whether with the country prefix or with a hyphen, is expected to reduce to
    // the same ten digits, so one edge text serves all five pairs.
    const std::string expected = "Номер телефона: 9123456789";
    for (auto [first, second] : std::vector<std::pair<const char*, const char*>>{
             {"Иванов", "Ромашка"}, {"Петров", "Ромашка"}, {"Иванов", "Сидоров"}, {"Петров", "Сидоров"},
             {"Ромашка", "Сидоров"}}) {
        const EdgeGraphFactory* edge = graph.get_edge(first, second);
        ASSERT_NE(edge, nullptr) << first << " - " << second;
        EXPECT_EQ(text(edge->data["EDGE_TEXT"]), expected);
        // From the earlier node to this one, recorded as coming from this one.
        EXPECT_EQ(text(edge->data["FROM"]), second);
        // The edge relevance is copied from the relevance stored for the phone field type.
        EXPECT_EQ(edge->data["RELEVANCE"], store.fields["Номер телефона"]["RELEVANCE"]);
    }
    // The node whose number sits only in its source name gets no link, and the search does not
    // link the document node itself either.
    EXPECT_TRUE(graph.get_node_neighbors("Смирнов").isEmpty());
    EXPECT_TRUE(graph.get_node_neighbors("doc.txt").isEmpty());
    // Grouping runs once after matching, with the layout argument.
    EXPECT_EQ(graph.calls_named("group_visual"), QStringList{"group_visual |layout"});
    // Progress is reported as a yellow search step and a red linking step, and the last status is
    // the green completion message.
    EXPECT_TRUE(has_status(QString::fromUtf8(messages::MATCHES_SEARCH), StatusCode::YELLOW));
    EXPECT_TRUE(has_status(QString::fromUtf8(messages::MATCHES_LINKING), StatusCode::RED));
    EXPECT_EQ(graph.statuses().back().text, QString::fromUtf8(messages::MATCHES_DONE));
    EXPECT_EQ(graph.statuses().back().code, StatusCode::GREEN);
}

// A selected group searches as its two members, so they are linked to each other. The unselected
// third node with the same address is left out.
TEST_F(SearchTest, MatchesUseTheSelectionWithGroupsStandingForTheirMembers) {
    add("a", {{"E-mail", "one@example.com"}}, "ФИО");
    add("b", {{"Почта", "one@example.com"}}, "Компания");
    add("c", {{"Почта", "one@example.com"}}, "Адрес");
    make_group("group", {"a", "b"}, "ФИО");
    graph.select({"group"});
    TypeFilter mails;
    mails[QStringLiteral("E-mail")] = true;
    graph.find_matches(mails);
    ASSERT_NE(graph.get_edge("a", "b"), nullptr);
    // The edge text names the chosen type, even though the second node keeps the address under a
    // different attribute name.
    EXPECT_EQ(text(graph.get_edge_data("a", "b")["EDGE_TEXT"]), "E-mail: one@example.com");
    EXPECT_EQ(graph.get_edge("a", "c"), nullptr);
}

// The query is expected to be trimmed and compared without regard to case. It is matched against
// node names, attribute names and values, and meta values such as the type.
TEST_F(SearchTest, TextSearchLooksAtNamesAttributesAndMeta) {
    add("Иванов", {{"Телефон", "123"}}, "ФИО");
    add("ООО Ромашка", {{"Адрес", "Москва"}}, "Компания");
    add("doc", {}, "Документ");
    make_group("Группа", {"doc"}, "Документ");
    struct Case {
        const char* query;
        QStringList found;
    };
    const std::vector<Case> cases = {
        // Every plain node has a relevance, so its attribute name finds them all; never the group.
        {" RELEVANCE ", {"Иванов", "ООО Ромашка", "doc"}},
        {"ромашка", {"ООО Ромашка"}},
        {"МОСКВА", {"ООО Ромашка"}},
        {"телефон", {"Иванов"}},
        {"компания", {"ООО Ромашка"}},
        {"in_group", {"Иванов", "ООО Ромашка", "doc"}},
        {"нет такого", {}},
    };
    // Results are compared as whole ordered lists, so nodes come back in the order they were
    // added.
    for (const Case& c : cases) EXPECT_EQ(graph.search_nodes(QString::fromUtf8(c.query)), c.found) << c.query;
}

// Meta lookups return nodes in insertion order with the group last. Hiding and showing by a meta
// value respect groups and the hide limits.
TEST_F(SearchTest, MetaValuesSelectHideAndShowNodes) {
    add("x", {}, "ФИО");
    add("doc", {}, "Документ");
    add("y", {}, "ФИО");
    add("weak", {{"RELEVANCE", 0.0}}, "ФИО");
    add("member", {}, "ФИО");
    graph.add_edge("x", "doc");
    make_group("ФИО(1)", {"member"}, "ФИО");

    EXPECT_EQ(graph.select_nodes_by_meta_data("type", "ФИО"), (QStringList{"x", "y", "weak", "member", "ФИО(1)"}));
    EXPECT_EQ(graph.select_nodes_by_meta_data("grouped", true), QStringList{"ФИО(1)"});
    EXPECT_TRUE(graph.select_nodes_by_meta_data("type", "Адрес").isEmpty());
    // Distinct values come back in first-seen order, so the type list has two entries though five
    // nodes share the first.
    EXPECT_EQ(graph.get_all_field_values("type"), (ordered_json{"ФИО", "Документ"}));
    EXPECT_EQ(graph.get_all_field_values("grouped"), (ordered_json{false, true}));

    // Hiding by type takes every node of that type, the group included, leaving only the document.
    graph.hide_nodes_by_data("type", "ФИО");
    EXPECT_EQ(graph.get_visualized_nodes(), QStringList{"doc"});

    // Shown again, except the member (drawn through its group) and the node within the hide limits
    // (no links, relevance 0).
    setting(graph_settings::AUTO_FORMATTING) = true;
    // Calls are cleared so the counts below cover only the show step.
    graph.clear_calls();
    graph.show_nodes_by_data("type", "ФИО");
    EXPECT_EQ(graph.get_visualized_nodes(), (QStringList{"x", "doc", "y", "ФИО(1)"}));
    // The zero-relevance node without links is kept in the set hidden by parameters rather than
    // shown.
    EXPECT_NE(graph.hidden_by_parameters_nodes().find("weak"), nullptr);
    // With auto formatting on, one formatting pass runs for the whole show, not one per node.
    EXPECT_EQ(graph.calls_named("auto_format_nodes").size(), 1);
    // The link of x was drawn again.
    EXPECT_EQ(graph.calls_named("draw_edge"), QStringList{"draw_edge x|doc|"});
}

// Hiding all nodes turns off each type's filter flag, and showing all turns them back on. Showing
// all also skips the group member and the zero-relevance node without links.
TEST_F(SearchTest, AllNodesSwitchTheTypeFiltersAndSkipGroupMembers) {
    add("x", {}, "ФИО");
    add("weak", {{"RELEVANCE", 0.0}}, "Адрес");
    add("member", {}, "ФИО");
    make_group("ФИО(1)", {"member"}, "ФИО");
    graph.set_types_checkboxes({"ФИО", "Адрес"});

    graph.hide_all_nodes();
    EXPECT_TRUE(graph.get_visualized_nodes().isEmpty());
    EXPECT_FALSE(graph.get_type_to_hide("ФИО"));
    EXPECT_FALSE(graph.get_type_to_hide("Адрес"));

    graph.show_all_nodes();
    EXPECT_EQ(graph.get_visualized_nodes(), (QStringList{"x", "ФИО(1)"}));
    EXPECT_TRUE(graph.get_type_to_hide("ФИО"));
    EXPECT_TRUE(graph.get_type_to_hide("Адрес"));
    // Showing everything records no formatting pass in this fixture.
    EXPECT_TRUE(graph.calls_named("auto_format_nodes").isEmpty());
}

// With nothing selected, cards open for every visible node in order, skipping the hidden one. With
// a selection, only the selected node gets a card.
TEST_F(SearchTest, CardsOfTheSelectionOrOfEveryVisibleNode) {
    add("a");
    add("b");
    add("c");
    graph.hide_node("c");
    graph.show_visualized_nodes_cards();
    EXPECT_EQ(graph.calls_named("show_node_card"), (QStringList{"show_node_card a", "show_node_card b"}));
    graph.clear_calls();
    graph.select({"b"});
    graph.show_visualized_nodes_cards();
    EXPECT_EQ(graph.calls_named("show_node_card"), QStringList{"show_node_card b"});

    // Moving a node changes the position read back from the node itself.
    graph.move_node("a", Position{5, 6});
    EXPECT_EQ(graph.get_node("a")->position(), (Position{5, 6}));
}

}  // namespace
}  // namespace korval::test
