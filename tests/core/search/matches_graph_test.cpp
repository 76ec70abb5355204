#include "search/context_comparison.h"
#include "search/matches_graph.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {

std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

TEST(MatchesGraph, PlacesAndValuesWithEdges) {
    Tables tables;
    // ИНН ЮЛ: a source column "Oracle" (text cells) before the documents; the value "b.txt" is also a document.
    tables["ИНН ЮЛ"] = MatchTable::from_cells({"Значение", "ТЧ", "Oracle", "a.txt", "b.txt"},
                                              {{QString("1234567894"), 1.0, true, true, true},
                                               {QString("7707083893"), 0.5, QString(), true, false}});
    tables["E-mail"] = MatchTable::from_cells({"Значение", "ТЧ", "a.txt", "c.txt"},
                                              {{QString("b.txt"), 1.0, true, false},
                                               {QString("x@y.ru"), 1.0, true, false}});
    tables["Пароль"] = MatchTable::from_cells({"Значение", "ТЧ", "a.txt"}, {{QString("секрет"), 1.0, true}});
    const MatchesGraph graph = build_matches_graph(tables);

    // "Oracle" is a source, not a place; "c.txt" holds nothing; the value "b.txt" is the document node.
    std::vector<std::string> names;
    for (const QString& name : graph.nodes.keys()) names.push_back(text(name));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "1234567894", "7707083893", "b.txt", "x@y.ru", "секрет"}));
    EXPECT_EQ(graph.nodes.at("a.txt").meta,
              (nlohmann::ordered_json{{"type", "Документ"}, {"grouped", false}, {"background", "Документ.png"}}));
    EXPECT_EQ(graph.nodes.at("b.txt").meta["type"], "Документ");
    EXPECT_EQ(graph.nodes.at("1234567894").meta,
              (nlohmann::ordered_json{{"type", "ИНН ЮЛ"}, {"grouped", false}, {"background", "ИНН_ЮЛ.png"}}));
    EXPECT_FALSE(graph.nodes.at("секрет").meta.contains("background"));  // a user type has no built-in picture
    EXPECT_EQ(graph.nodes.at("x@y.ru").position, (Position{0, 0}));
    EXPECT_TRUE(graph.nodes.at("x@y.ru").data.is_object() && graph.nodes.at("x@y.ru").data.empty());

    EXPECT_EQ(graph.edges.size(), 6u);
    EXPECT_TRUE(graph.has_edge("1234567894", "a.txt"));
    EXPECT_TRUE(graph.has_edge("1234567894", "b.txt"));
    EXPECT_TRUE(graph.has_edge("b.txt", "a.txt"));  // the value that is a document links to the place holding it
    EXPECT_FALSE(graph.has_edge("7707083893", "b.txt"));

    const OrderedMap<QString, QString> paths =
        matches_graph_paths(graph, {{"a.txt", "/docs/a.txt"}, {"c.txt", "/docs/c.txt"}, {"b.txt", "/docs/b.txt.old"}});
    EXPECT_EQ(paths.keys(), std::vector<QString>{"a.txt"});
}

TEST(ContextComparison, WordsMarksAndOrder) {
    const QString search = comparison_search_text("ООО Ромашка", {"Ромашки"});
    EXPECT_EQ(context_words("[1] ООО \"Ромашка\" (договора), #поставки ромашки", search, 4),
              (QSet<QString>{"договора", "поставки"}));
    EXPECT_EQ(context_words("договора поставки", search, 9), QSet<QString>{});

    // Blanks in a word stand for any character; the longer found text wins over the shorter.
    EXPECT_EQ(mark_words("см. e-mail и E MAIL", {"e mail"}), "см. <b>e-mail</b> и <b>E MAIL</b>");
    EXPECT_EQ(mark_words("<b>договора</b>", {"b договора  b"}), "<b>договора</b>");
    // Case is ignored as an expression of the word ignores it; the blank takes one whole character
    // (an emoji too) but never a line feed.
    EXPECT_EQ(mark_words("ДОГОВОР, Договор и договор", {"договор"}), "<b>ДОГОВОР</b>, <b>Договор</b> и <b>договор</b>");
    EXPECT_EQ(mark_words("ΣΟΦΙΑ и σοφια", {"σοφια"}), "<b>ΣΟΦΙΑ</b> и <b>σοφια</b>");
    EXPECT_EQ(mark_words("акт😀сверки, акт\nсверки", {"акт сверки"}), "<b>акт😀сверки</b>, акт\nсверки");
    EXPECT_EQ(mark_words("ааааа", {"аа"}), "<b>аа</b><b>аа</b>а");  // occurrences do not overlap

    const std::vector<ContextRow> rows{
        {"a", {}, {"один общий текст", "другой общий набор"}},   // 1 shared word
        {"b", {}, {"ничего", "разного"}},                          // none
        {"c", {}, {"слово первое", "слово первое", ""}},           // 2 shared words
        {"d", {}, {"общий", "общий"}},                             // 1 shared word, later than "a"
    };
    const std::vector<ComparedRow> compared = compare_contexts(rows, 4);
    ASSERT_EQ(compared.size(), 3u);
    EXPECT_EQ(compared[1].shared_words, 2);
    EXPECT_EQ(compared[1].cells, (QSet<int>{0, 1}));
    EXPECT_EQ(compared_rows_order(4, compared), (std::vector<int>{2, 3, 0, 1}));
}
