// The view rules, node and link texts, and the words two nodes share.

#include "sources/field_view_rules.h"
#include "graph/node_view.h"
#include "graph_fixture.h"

namespace korval::test {
namespace {

QStringList keys_of(const ordered_json& data) {
    QStringList keys;
    for (const auto& item : data.items()) keys.push_back(QString::fromStdString(item.key()));
    return keys;
}

TEST(NodeView, RulesRegroupMergeHideAndSort) {
    const ordered_json data = {{"TAG", "x"},         {"Телефон", "1"},  {"Телефон1", "2"}, {"Адрес", "Москва"},
                               {"Пусто", ""},        {"Ноль", 0},       {"RELEVANCE", 0.5}, {"Почта", "a@b.ru"},
                               {"Сайт", "b.ru"}};
    struct Case {
        const char* label;
        ordered_json rules;
        QStringList defaults;
        QStringList keys;
        std::vector<std::pair<std::string, ordered_json>> values;
    };
    const std::vector<Case> cases = {
        {"no rules: values only", ordered_json::object(), {}, {"TAG", "Телефон", "Телефон1", "Адрес", "RELEVANCE", "Почта", "Сайт"}, {}},
        {"default fields keep empty ones unless hidden",
         {{"hide_fields", {"ноль"}}},
         {"Пусто", "Ноль"},
         {"TAG", "Телефон", "Телефон1", "Адрес", "Пусто", "RELEVANCE", "Почта", "Сайт"},
         {}},
        {"groups rename in place",
         {{"groups", {{"Связь", {"Телефон", "Почта"}}, {"Адрес", {"Адрес"}}}}},
         {},
         {"TAG", "Связь(Телефон)", "Связь(Телефон1)", "Адрес", "RELEVANCE", "Связь(Почта)", "Сайт"},
         {{"Связь(Почта)", "a@b.ru"}}},
        {"merged fields joined by the separator",
         {{"merged_fields", {{"Телефоны", {"Телефон"}}}}, {"separator", "; "}},
         {},
         {"TAG", "Телефоны", "Адрес", "RELEVANCE", "Почта", "Сайт"},
         {{"Телефоны", "1; 2"}}},
        {"hide patterns match at the start",
         {{"hide_fields", {"RELEVANCE", "Тел", "ресс"}}},
         {},
         {"TAG", "Адрес", "Почта", "Сайт"},
         {}},
        {"sorting patterns in turn, the rest after",
         {{"sorting_fields", {"Сайт", "Тел"}}},
         {},
         {"Сайт", "Телефон", "Телефон1", "TAG", "Адрес", "RELEVANCE", "Почта"},
         {}},
    };
    for (const Case& c : cases) {
        const FieldViewRules rules = FieldViewRules::from_json(c.rules);
        const ordered_json shown = NodeView::get_visual_data(data, false, rules, c.defaults);
        EXPECT_EQ(keys_of(shown), c.keys) << c.label;
        for (const auto& [key, value] : c.values) EXPECT_EQ(shown[key], value) << c.label;
    }
    EXPECT_TRUE(NodeView::get_visual_data(data, true, FieldViewRules{}).empty()) << "a group shows nothing";
}

class NodeTextTest : public GraphTest {};

TEST_F(NodeTextTest, HiddenRelevanceLimitAndHtml) {
    add("узел", {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
    // The name heads the text, and with a limit of 2 the lines after B are replaced by "и
    // другие...".
    EXPECT_EQ(graph.get_formated_node_data("узел", true, false, {}, 2), "узел\nA: 1\nB: 2\nи другие...");
    EXPECT_EQ(graph.get_formated_node_data("узел", false, true, {"B", "RELEVANCE"}),
              "<u>B</u>: 2<br><u>RELEVANCE</u>: 0.5<br>");
    // The node has exactly seven lines, user fields then TAG and RELEVANCE, so a limit of 7 adds
    // no "и другие...".
    EXPECT_EQ(graph.get_formated_node_data("узел", false, false, {}, 7), "A: 1\nB: 2\nC: 3\nD: 4\nE: 5\nTAG: узел\nRELEVANCE: 0.5\n")
        << "no more lines than the limit: nothing added";

    setting("node_view") = {{"groups", ordered_json::object()}, {"hide_fields", {"RELEVANCE"}}};
    EXPECT_FALSE(graph.get_formated_node_data("узел").contains("RELEVANCE"));

    add("a");
    add("b");
    make_group("ИНН ЮЛ (2)", {"a", "b"});
    // A group's text lists its members' names, one per line, after its own.
    EXPECT_EQ(graph.get_formated_node_data("ИНН ЮЛ (2)", true, true), "ИНН ЮЛ (2)<br>a<br>b<br>");
}

TEST_F(NodeTextTest, EdgeTextOfPlainAndGroupEnds) {
    add("a");
    add("b");
    graph.add_edge("a", "b", QStringLiteral("Телефон: 1"));
    // A plain edge holds the relevance 0.49, its source, the given text and an empty exclusion
    // list.
    EXPECT_EQ(graph.get_formated_edge_data("a", "b"),
              "<u>RELEVANCE</u>: 0.49<br><u>FROM</u>: a<br><u>EDGE_TEXT</u>: Телефон: 1<br><u>EXCLUDE_CONTEXT</u>: []<br>");

    add("doc");
    QStringList members;
    for (int i = 0; i < 40; ++i) {
        const QString name = QString("m%1").arg(i);
        add(name);
        graph.add_edge("doc", name, i == 0 ? std::optional<QString>("первая") : std::nullopt);
        members.push_back(name);
    }
    make_group("ИНН ЮЛ (40)", members);
    const QString text = graph.get_formated_edge_data("ИНН ЮЛ (40)", "doc");
    // Only m0's edge has a text, which takes its place as the first line; m1 to m29 follow, making
    // 30 lines, so m30 to m39 are left out.
    EXPECT_TRUE(text.startsWith("первая<br>m1 ⟺ doc<br>m2 ⟺ doc<br>")) << text.toStdString();
    EXPECT_EQ(text.count("<br>"), 30);
    EXPECT_TRUE(text.endsWith("m29 ⟺ doc<br>")) << text.toStdString();
}

TEST_F(NodeTextTest, SharedWordsComeFromHiddenAttributes) {
    setting("node_view") = {{"groups", ordered_json::object()}, {"hide_fields", {"Почта", "Заметка"}}};
    // The "Шown" attribute is not hidden, so its "Ромашка" plays no part in the comparison.
    add("первый", {{"Почта", "Ivan.Petrov@mail.ru"}, {"Заметка", "ООО Ромашка, ул. Ленина."}, {"Шown", "Ромашка видна"}});
    add("второй", {{"Почта", "ivan.petrov@MAIL.RU."}, {"Заметка", "ооо ромашка; ленина"}});
    // Words are compared upper-cased with trailing punctuation dropped, so the two differently
    // cased e-mails, one ending in a dot, match as one word.
    EXPECT_EQ(graph.find_same("первый", "второй"), (QSet<QString>{"IVAN.PETROV@MAIL.RU", "РОМАШКА", "ЛЕНИНА"}))
        << "e-mails stay whole, three-letter words are not shared";

    setting("Минимальная длина слова при сравнении контекстов") = 7;
    // At a minimum of 7 the six-letter ЛЕНИНА drops out, while the seven-letter РОМАШКА stays.
    EXPECT_EQ(graph.find_same("первый", "второй"), (QSet<QString>{"IVAN.PETROV@MAIL.RU", "РОМАШКА"}));

    setting("node_view") = {{"groups", ordered_json::object()}, {"hide_fields", ordered_json::array()}};
    // Only hidden attributes are compared, so hiding nothing leaves no shared words.
    EXPECT_TRUE(graph.find_same("первый", "второй").isEmpty()) << "shown attributes are not compared";
}

}  // namespace
}  // namespace korval::test
