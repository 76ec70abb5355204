// Documents on the graph: document nodes, their objects read in the background, the results window's
// graph laid out, answers turned into nodes, relevance by hand, pasted texts and folders of files.

#include "graph/document_parsing_job.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/square_grid.h"
#include "search/documents_matches_parser.h"
#include "search/matches_graph.h"

#include "support/recording_graph_host.h"
#include "support/search_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korval::test {
namespace {

using nlohmann::ordered_json;

// Later edits to env.settings reach the host and the parser, as custom_type and the context
// setting rely on.
class DocumentsTest : public ::testing::Test {
protected:
    SearchEnvironment env;
    // env is declared first, so it is built before the host and parser that read its settings.
    RecordingGraphHost graph{GraphSettings(env.settings)};
    std::shared_ptr<DocumentsMatchesParser> parser =
        std::make_shared<DocumentsMatchesParser>(SearchSettings::of(env.settings), ParserOptions{.minimal_init = true});

    // The parser and the temp folder are set before any document call; a test can still set the
    // parser to null afterwards.
    DocumentsTest() {
        graph.set_document_parser(parser);
        graph.set_documents_temp_folder(env.dir.file("temp"));
    }

    QString doc_path(const QString& name) const { return QDir(env.docs()).filePath(name); }

    // A user-defined type read by one expression, with its preformat.
    void custom_type(const char* type, const char* expression, const char* preformat) {
        // The type has no attributes; its preformat names the cleaner its values pass through.
        env.settings.custom_types()[type] = {{"name", type}, {"attributes", ordered_json::array()}, {"preformat", preformat}};
        env.settings.regular_expressions()[type] = ordered_json::array({expression});
        // Both flags switch the type on for reading; the 0.5 relevance comes back on each record.
        env.settings.fields()[type] = {{"parsing", true}, {"matching", true}, {"RELEVANCE", 0.5}};
    }

    // A node standing for a document at `path` (as add_documents makes it, without the reading).
    void document_node(const QString& name, const QString& path) {
        // Only the type and LOCATION are set, enough for document_parsing to find the file.
        NodeInit init;
        init.meta = ordered_json{{"type", "Документ"}};
        init.data = ordered_json{{"LOCATION", utf8(path)}};
        graph.add_node(name, std::move(init));
    }

    QString edge_text(const QString& a, const QString& b) {
        // An edge without EDGE_TEXT reads as an empty string.
        return json_text(graph.get_edge_data(a, b).value("EDGE_TEXT", ordered_json("")));
    }
    QString type_of(const QString& name) { return graph.get_node(name)->type(); }
    QString attribute(const QString& name, const char* key) {
        return json_text(graph.get_node_data(name).value(key, ordered_json()));
    }
};

TEST_F(DocumentsTest, FolderGivesOneDocumentNodePerFileWithItsObjectsLinkedAndGrouped) {
    // Raised before reading, so the new tax-number node carries 0.8.
    env.settings.fields()["ИНН ЮЛ"]["RELEVANCE"] = 0.8;
    env.document("a.txt", "ИНН 1234567894, почта office@romashka.ru и sales@romashka.ru\n");
    env.document("b.txt", "здесь ничего нет\n");

    // A folder is passed, and each file inside it becomes one document node.
    graph.add_documents({env.docs()}, Position{100, 50});

    // Side by side from the given position on, never one on another.
    EXPECT_EQ(graph.get_node("a.txt")->position(), (Position{100, 50}));
    // The second document is 1400 to the right on the same row, the spacing the results layout
    // uses too.
    EXPECT_EQ(graph.get_node("b.txt")->position(), (Position{1500, 50}));
    for (const char* name : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(graph.has_node(name));
        EXPECT_EQ(type_of(name), "Документ");
        EXPECT_EQ(attribute(name, "LOCATION"), doc_path(name));
        // The recording host logs each shown card as a call.
        EXPECT_TRUE(graph.calls().contains(QStringLiteral("show_node_card ") + name));
    }
    // The only object of its type is drawn at once; the two e-mails wait for their group.
    ASSERT_TRUE(graph.has_node("1234567894"));
    EXPECT_EQ(type_of("1234567894"), "ИНН ЮЛ");
    EXPECT_TRUE(graph.is_visible("1234567894"));
    EXPECT_EQ(attribute("1234567894", "Источник"), "a.txt");
    EXPECT_DOUBLE_EQ(graph.get_node("1234567894")->relevance(), 0.8);
    EXPECT_EQ(edge_text("a.txt", "1234567894"), "Извлеченные реквизиты");
    // The document-to-object edge carries its own relevance of 0.9 and a FROM naming the document.
    EXPECT_DOUBLE_EQ(json_number(graph.get_edge_data("a.txt", "1234567894")["RELEVANCE"]), 0.9);
    EXPECT_EQ(json_text(graph.get_edge_data("a.txt", "1234567894")["FROM"]), "a.txt");

    const ModifiedNode* group = graph.group_of("office@romashka.ru");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(graph.group_of("sales@romashka.ru"), group);
    // The group takes the type of its members.
    EXPECT_EQ(group->type(), "E-mail");
    // The document without objects stays alone.
    EXPECT_TRUE(graph.get_node_neighbors("b.txt").isEmpty());
    ASSERT_FALSE(graph.statuses().empty());
    // The last status is green and starts with the finished text.
    EXPECT_EQ(graph.statuses().back().code, StatusCode::GREEN);
    EXPECT_TRUE(graph.statuses().back().text.startsWith("Обработка полученных данных завершена."));
}

TEST_F(DocumentsTest, ReadingResultsOfEmptyMissingAndFailingDocuments) {
    env.document("empty.txt", "пусто\n");
    env.document("gone.txt", "ИНН 1234567894\n");
    env.document("bad.txt", "договор 1\n");
    document_node("empty.txt", doc_path("empty.txt"));
    document_node("gone.txt", doc_path("gone.txt"));
    document_node("bad.txt", doc_path("bad.txt"));
    QFile::remove(doc_path("gone.txt"));

    const ordered_json result = graph.document_parsing({"empty.txt", "gone.txt"});
    // Empty and missing documents both give an empty Parser object, not an error.
    EXPECT_EQ(result.dump(), R"({"empty.txt":{"Parser":{}},"gone.txt":{"Parser":{}}})");

    // A document that cannot be read at all (here: an expression that does not compile).
    custom_type("Договор", "договор ([", "");
    const ordered_json failed = graph.document_parsing({"bad.txt"});
    // The failure is one "ВНИМАНИЕ" entry whose TAG holds the full path and whose source is the
    // node name.
    const ordered_json expected = {{"bad.txt",
                                    {{"Parser",
                                      {{"ВНИМАНИЕ",
                                        ordered_json::array({{{"TAG", utf8("Ошибка при чтении: " + doc_path("bad.txt"))},
                                                              {"Источник", "bad.txt"},
                                                              {"EDGE_TEXT", "Ошибка при чтении"},
                                                              {"NODE_TYPE", "ВНИМАНИЕ"}}})}}}}}};
    // Three nodes remain: the records are returned, not drawn.
    EXPECT_EQ(failed, expected);
    // Reading never changes the graph.
    EXPECT_EQ(graph.graph().node_count(), 3u);
}

TEST_F(DocumentsTest, FailingDocumentBecomesItsWarningNode) {
    custom_type("Договор", "договор ([", "");
    env.document("bad.txt", "договор 1\n");
    // add_documents turns the same failure record into a warning node linked to the document.
    graph.add_documents({doc_path("bad.txt")});
    const QString warning = "Ошибка при чтении: " + doc_path("bad.txt");
    ASSERT_TRUE(graph.has_node(warning));
    EXPECT_EQ(type_of(warning), "ВНИМАНИЕ");
    EXPECT_EQ(edge_text("bad.txt", warning), "Ошибка при чтении");
}

TEST_F(DocumentsTest, UserTypeValuesGoThroughTheCleanerNamedByPreformat) {
    // The legal tax-number cleaner keeps the number whose check digit is right.
    custom_type("Код", "код (\\d{10})", "ИНН ЮЛ");
    env.document("a.txt", "код 1234567894 и код 1234567890\n");
    document_node("a.txt", doc_path("a.txt"));
    const ordered_json records = graph.document_parsing({"a.txt"})["a.txt"]["Parser"]["Код"];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["TAG"], "1234567894");
    EXPECT_EQ(records[0]["NODE_TYPE"], "Код");
    EXPECT_EQ(records[0]["EDGE_RELEVANCE"], 0.9);
    // The record keeps the cleaner's source type as NODE_TYPE, the fixed 0.9 edge relevance and
    // the type's own 0.5.
    EXPECT_EQ(records[0]["RELEVANCE"], 0.5);
    EXPECT_FALSE(records[0].contains("CONTEXT"));
}

TEST_F(DocumentsTest, ContextsJoinTheRecordsWhenSwitchedOn) {
    // With this on, each record holds the line around its match in CONTEXT.
    env.settings.settings()["Извлечение контекста из Drag-and-drop документов"] = true;
    env.document("a.txt", "первая строка\nпоставщик ИНН 1234567894\n");
    document_node("a.txt", doc_path("a.txt"));
    const ordered_json records = graph.document_parsing({"a.txt"})["a.txt"]["Parser"]["ИНН ЮЛ"];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(json_text(records[0]["CONTEXT"]).contains("поставщик ИНН 1234567894")) << records.dump();
}

TEST_F(DocumentsTest, WithoutParserNothingIsAddedAndTheStatusSaysSo) {
    // Each of the three entry points then posts one status and adds nothing, not even the temp
    // folder for the pasted text.
    graph.set_document_parser(nullptr);
    env.document("a.txt", "ИНН 1234567894\n");
    graph.add_documents({env.docs()});
    graph.add_files(env.docs());
    graph.add_temp_document("ИНН 1234567894");
    EXPECT_EQ(graph.graph().node_count(), 0u);
    EXPECT_FALSE(QDir(env.dir.file("temp")).exists());
    ASSERT_EQ(graph.statuses().size(), 3u);
    EXPECT_EQ(graph.statuses()[0].text, document_messages::NO_PARSER);
    // The first status is red with the no-parser text.
    EXPECT_EQ(graph.statuses()[0].code, StatusCode::RED);
}

TEST_F(DocumentsTest, ResultsGraphDocumentsInARowObjectsAroundThemWithContextLabels) {
    env.document("a.txt", "ИНН 1234567894\n");
    MatchesGraph start;
    const auto node = [&](const char* name, const char* type) {
        // Each start node is typed and marked as not grouped.
        start.nodes[name].meta = ordered_json{{"type", type}, {"grouped", false}};
    };
    node("1234567894", "ИНН ЮЛ");
    node("a.txt", "Документ");
    node("x@y.ru", "E-mail");
    node("b.txt", "Документ");
    node("z@y.ru", "E-mail");
    // The tax number links to both documents; the e-mails link only to a.txt.
    start.edges = {{"1234567894", "a.txt"}, {"x@y.ru", "a.txt"}, {"z@y.ru", "a.txt"}, {"1234567894", "b.txt"}};
    // Only a.txt has a path; b.txt still becomes a document node through its start type.
    OrderedMap<QString, QString> paths;
    paths["a.txt"] = doc_path("a.txt");
    ContextsTable contexts;
    contexts.add_column("a.txt");
    contexts.add_column("b.txt");
    // Only the tax number in a.txt has a context.
    contexts.set("1234567894", "a.txt", "<1>ИНН 1234567894");

    graph.add_documents_start(start, paths, &contexts);

    EXPECT_EQ(graph.get_node("a.txt")->position(), (Position{0, 0}));
    EXPECT_EQ(graph.get_node("b.txt")->position(), (Position{1400, 0}));
    EXPECT_EQ(attribute("a.txt", "LOCATION"), doc_path("a.txt"));
    EXPECT_EQ(type_of("b.txt"), "Документ");
    // Around a.txt by type: the tax number first, then the two e-mails.
    const auto around_a = get_square_distribution({0, 0}, {"1234567894", "x@y.ru", "z@y.ru"});
    EXPECT_EQ(graph.get_node("x@y.ru")->position(), around_a[1].second);
    EXPECT_EQ(attribute("x@y.ru", "Источник"), "a.txt");
    // A context leads the edge text, joined by "<br>"; without one the text is only the default.
    EXPECT_EQ(edge_text("a.txt", "1234567894"), "<1>ИНН 1234567894<br>Извлеченные реквизиты");
    EXPECT_EQ(edge_text("b.txt", "1234567894"), "Извлеченные реквизиты");
    EXPECT_EQ(json_text(graph.get_edge_data("a.txt", "x@y.ru")["FROM"]), "a.txt");
    const ModifiedNode* group = graph.group_of("x@y.ru");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(graph.group_of("z@y.ru"), group);
    EXPECT_EQ(graph.group_of("1234567894"), nullptr);
    // The tax number found in both documents joins no group and is drawn on its own, with its links.
    EXPECT_TRUE(graph.is_visible("1234567894"));
    // Grouped e-mails are hidden behind their group.
    EXPECT_FALSE(graph.is_visible("x@y.ru"));
}

TEST_F(DocumentsTest, AnswerRowsAreNamedByTagTagColumnOrPattern) {
    graph.add_node("Источник-1");
    // One row has a TAG, one only tag columns, one neither, and the last a TAG equal to the
    // source's own name.
    const ordered_json answers = {
        {"Источник-1",
         {{"SQLite",
           {{"ФИО",
             ordered_json::array({{{"TAG", "Иванов"}},
                                  {{"I_PHONE", "79990001122"}, {"I_ITN", "7707083893"}},
                                  {{"ADDRESS", "Москва"}},
                                  {{"TAG", "Источник-1"}}})}}}}}};
    const QStringList members = graph.work_with_dbms_nodes(answers);

    // The second row is named by its I_ITN value, the third by source, database and a row number
    // counted from 1.
    for (const char* name : {"Иванов", "7707083893", "Источник-1: SQLite, №3"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(graph.has_node(name));
        EXPECT_EQ(type_of(name), "ФИО");
        EXPECT_EQ(attribute(name, "Источник"), "Источник-1");
        EXPECT_NE(graph.get_edge("Источник-1", name), nullptr);
        EXPECT_FALSE(graph.is_visible(name));
    }
    // The source's own name adds nothing; three nodes of one type fold into one group.
    EXPECT_EQ(graph.graph().node_count(), 5u);
    const ModifiedNode* group = graph.group_of("Иванов");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(members.contains(group->name()));
    // The final status counts the three added nodes.
    EXPECT_EQ(graph.statuses().back().text, "Обработка полученных данных завершена. 3 вершин добавлено.");
}

TEST_F(DocumentsTest, AnswerRowsRelevanceEdgesAndRowsWithoutEdge) {
    graph.add_node("S");
    graph.add_node("n1");
    graph.add_node("n2");
    const ordered_json answers = {
        {"S",
         {{"API",
           {{"Компания",
             ordered_json::array({{{"TAG", "A"}, {"RELEVANCE", "не число"}, {"EDGE_RELEVANCE", "x"}},
                                  {{"TAG", "B"}, {"RELEVANCE", "0.8"}, {"EDGE_RELEVANCE", "0.6"}, {"EDGE_TEXT", "владеет"},
                                   {"EXCLUDE_CONTEXT", "ооо  зао"}},
                                  {{"TAG", "C"}, {"WITHOUT_EDGE", true}, {"NODE_TYPE", "Адрес"}},
                                  {{"NODE_TYPE", "edge"}, {"source", "n1"}, {"destination", "n2"}, {"EDGE_TEXT", "связь"},
                                   {"k", "v"}}})}}}}}};
    // The third argument marks a script step, which gives the short yellow status checked below.
    graph.work_with_dbms_nodes(answers, {}, true);

    // A node relevance that is not a number falls back to 0.5, while a text edge relevance is
    // stored as it is.
    EXPECT_DOUBLE_EQ(graph.get_node("A")->relevance(), 0.5);
    EXPECT_EQ(graph.get_edge_data("S", "A").value("RELEVANCE", ordered_json()), "x");
    EXPECT_DOUBLE_EQ(graph.get_node("B")->relevance(), 0.8);
    const ordered_json& b_edge = graph.get_edge_data("S", "B");
    EXPECT_DOUBLE_EQ(json_number(b_edge["RELEVANCE"]), 0.6);
    // EXCLUDE_CONTEXT is split on runs of spaces and upper-cased.
    EXPECT_EQ(b_edge["EXCLUDE_CONTEXT"], ordered_json::array({"ООО", "ЗАО"}));
    EXPECT_EQ(edge_text("S", "B"), "владеет");
    // Without an edge: drawn, not linked, no source attribute.
    EXPECT_TRUE(graph.is_visible("C"));
    EXPECT_EQ(graph.get_edge("S", "C"), nullptr);
    EXPECT_FALSE(graph.get_node_data("C").contains("Источник"));
    // NODE_TYPE in a row replaces the answer's type.
    EXPECT_EQ(type_of("C"), "Адрес");
    // An "edge" row joins two named nodes and keeps the rest of the row on the edge.
    EXPECT_EQ(edge_text("n1", "n2"), "связь");
    EXPECT_EQ(graph.get_edge_data("n1", "n2")["k"], "v");
    // FROM names the edge's source end.
    EXPECT_EQ(json_text(graph.get_edge_data("n1", "n2")["FROM"]), "n1");
    // Inside a script step: a short status, no end of action.
    EXPECT_EQ(graph.statuses().back().text, "3 вершин добавлено");
    EXPECT_EQ(graph.statuses().back().code, StatusCode::YELLOW);
}

TEST_F(DocumentsTest, RelevanceByHandReachesGroupMembers) {
    graph.add_node("p");
    graph.add_node("m1");
    graph.add_node("m2");
    NodeInit init;
    init.meta = ordered_json{{"type", "ИНН ЮЛ"}, {"grouped", true}};
    graph.add_node("g", std::move(init));
    for (const char* member : {"m1", "m2"}) graph.add_group_member("g", member, {});
    const struct {
        const char* kind;
        double relevance;
    } cases[] = {{"Высокая", 1.0}, {"Средняя", 0.5}, {"Низкая", 0.1}, {"другое", 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        graph.select({"g", "p"});
        graph.change_relevance(c.kind);
        // The group's members change too, though only g and p are selected.
        for (const char* name : {"p", "g", "m1", "m2"}) EXPECT_DOUBLE_EQ(graph.get_node(name)->relevance(), c.relevance);
    }
}

TEST_F(DocumentsTest, PastedTextBecomesATimeNamedDocumentNeverOverwritten) {
    graph.add_temp_document("ИНН 1234567894 — ёлка\n");
    graph.add_temp_document("второй текст\n");
    const QFileInfoList files = QDir(env.dir.file("temp")).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    // The name is a date, a dash and a time, with an optional " (n)" counter, so two texts pasted
    // in one second never share a file.
    const QRegularExpression form(R"(^\d\d\.\d\d\.\d{4} - \d\d-\d\d-\d\d( \(\d+\))?\.txt$)");
    QStringList contents;
    for (const QFileInfo& file : files) {
        EXPECT_TRUE(form.match(file.fileName()).hasMatch()) << file.fileName().toStdString();
        EXPECT_TRUE(graph.has_node(file.fileName()));
        contents << QString::fromUtf8(read_file(file.filePath()));
    }
    // The files come in name order, which need not be paste order, so the contents are compared
    // sorted.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"ИНН 1234567894 — ёлка\n", "второй текст\n"}));
    // The pasted text is read too: its tax number becomes a node.
    EXPECT_TRUE(graph.has_node("1234567894"));
}

TEST_F(DocumentsTest, FolderOfFilesLinksEachFileToTheFolderNode) {
    env.document("a.txt", "ИНН 1234567894\n");
    env.document("sub/b.csv", "x;y\n");
    // A link back to the top and a FIFO add nothing: the folder is walked as a search walks it.
    QFile::link("..", doc_path("sub/up"));
    // The FIFO has a csv name yet becomes no node.
    ASSERT_EQ(::mkfifo(QFile::encodeName(doc_path("sub/pipe.csv")).constData(), 0600), 0);
    graph.add_files(env.docs(), Position{10, 20});

    ASSERT_TRUE(graph.has_node(env.docs()));
    // The folder node takes the given position.
    EXPECT_EQ(graph.get_node(env.docs())->position(), (Position{10, 20}));
    for (const char* file : {"a.txt", "sub/b.csv"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(graph.get_edge(env.docs(), doc_path(file)), nullptr);
    }
    // Files of one folder play one role: they fold into one group.
    const ModifiedNode* group = graph.group_of(doc_path("a.txt"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(graph.group_of(doc_path("sub/b.csv")), group);
    // Four nodes: the folder, two files and their group.
    EXPECT_EQ(graph.graph().node_count(), 4u);
    EXPECT_EQ(type_of(doc_path("a.txt")), "Документ");
    EXPECT_EQ(attribute(doc_path("a.txt"), "LOCATION"), doc_path("a.txt"));
    // Each file's source is the folder path.
    EXPECT_EQ(attribute(doc_path("a.txt"), "Источник"), env.docs());
    // Files are listed, not read.
    EXPECT_FALSE(graph.has_node("1234567894"));
}

TEST_F(DocumentsTest, DocumentsOfNodesAndSources) {
    // The paths need not exist; only LOCATION is read.
    document_node("a.txt", "/x/a.txt");
    document_node("b.txt", "/x/b.txt");
    // "нет такой" names no node and is dropped from v's sources.
    graph.add_node("v", NodeInit{.data = ordered_json{{"Источник", "a.txt"}, {"Источник1", "нет такой"}, {"Источник2", "b.txt"}}});
    NodeInit init;
    init.meta = ordered_json{{"type", "Документ"}, {"grouped", true}};
    graph.add_node("g", std::move(init));
    graph.add_group_member("g", "b.txt", {});

    // A group gives its members' documents and a node its sources' documents, each path once in
    // first-seen order: b from g, then a.
    EXPECT_EQ(graph.get_documents_from_nodes(QStringList{"g", "v", "a.txt"}), (QStringList{"/x/b.txt", "/x/a.txt"}));
    graph.select({"a.txt"});
    EXPECT_EQ(graph.get_documents_from_nodes(), QStringList{"/x/a.txt"});
    graph.select({});
    // With an empty selection every document node is taken.
    EXPECT_EQ(graph.get_documents_from_nodes(), (QStringList{"/x/a.txt", "/x/b.txt"}));
    graph.open_document("a.txt");
    graph.open_document("v");
    // A node that is not a document opens nothing.
    EXPECT_EQ(graph.calls_named("open"), QStringList{"open /x/a.txt"});
    EXPECT_EQ(graph.sources("v"), (QStringList{"a.txt", "b.txt"}));
    // The sources' formatted data are joined by a newline.
    EXPECT_EQ(graph.get_sources_context("v"),
              graph.get_formated_node_data("a.txt") + "\n" + graph.get_formated_node_data("b.txt"));
}

TEST_F(DocumentsTest, LineStyleByRelevanceAndGroupEnds) {
    for (const char* name : {"a", "b", "c", "d", "e"}) graph.add_node(name);
    graph.add_edge("a", "b", QString("t1"), ordered_json{{"RELEVANCE", 0.9}});
    graph.add_edge("a", "c", QString("t1<br>t2"), ordered_json{{"RELEVANCE", 0.5}});
    graph.add_edge("a", "d", QString(), ordered_json{{"RELEVANCE", 0.3}});
    const struct {
        const char* first;
        const char* second;
        EdgeFormatParams expected;
    } cases[] = {
        {"a", "b", {"t1", 1.5, {154, 205, 50}, 1}},
        {"a", "c", {"t1<br>t2", 1.5, {0, 0, 139}, 1}},
        {"a", "d", {"", 0.5, {80, 80, 80}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(graph.format_edge_params(c.first, c.second), c.expected);
    }
    NodeInit init;
    init.meta = ordered_json{{"type", "ФИО"}, {"grouped", true}};
    graph.add_node("g", std::move(init));
    for (const char* member : {"b", "c", "e"}) graph.add_group_member("g", member, {});
    // Against a group only members linked to a count, so e leaves the count at 2; the colour is
    // that of the 0.9 edge.
    EXPECT_EQ(graph.format_edge_params("a", "g"), (EdgeFormatParams{"t1<br>t2", 5.0, {154, 205, 50}, 2}));
    // A given text replaces the computed one.
    EXPECT_EQ(graph.format_edge_params("a", "g", QString("свой")).text, "свой");
    // e has no edges, so none count.
    EXPECT_EQ(graph.format_edge_params("e", "g").count, 0);
}

TEST_F(DocumentsTest, InsignificantNodeBecomesLinksBetweenItsNeighbours) {
    for (const char* name : {"a", "b", "c"}) graph.add_node(name);
    // x and y have the same low relevance; x has three neighbours, y only one.
    graph.add_node("x", NodeInit{.data = ordered_json{{"RELEVANCE", 0.3}}});
    graph.add_node("y", NodeInit{.data = ordered_json{{"RELEVANCE", 0.3}}});
    for (const char* name : {"a", "b", "c"}) graph.add_edge("x", name);
    graph.add_edge("a", "b", QString("было"));
    graph.add_edge("y", "a");

    graph.convert_irrelevant();

    EXPECT_FALSE(graph.is_visible("x"));
    // x is hidden inside a group, not removed.
    EXPECT_TRUE(graph.get_node("x")->in_group());
    // With one neighbour y has no pair to link, so it stays.
    EXPECT_TRUE(graph.is_visible("y"));
    for (const auto& [first, second] : {std::pair{"a", "b"}, {"a", "c"}, {"b", "c"}}) {
        SCOPED_TRACE(std::string(first) + second);
        ASSERT_NE(graph.get_edge(first, second), nullptr);
        // Each edge between x's neighbours, old or new, records x in INNER_NODES.
        EXPECT_EQ(graph.get_edge_data(first, second)["INNER_NODES"], ordered_json::array({"x"}));
    }
    // The existing edge keeps its own text.
    EXPECT_EQ(edge_text("a", "b"), "было");
    EXPECT_DOUBLE_EQ(json_number(graph.get_edge_data("b", "c")["RELEVANCE"]), 0.49);
    // Only one edge-format request reaches the host in the whole conversion.
    EXPECT_EQ(graph.calls_named("format_edge").size(), 1);
}

TEST_F(DocumentsTest, ObjectsFromNodeTextBecomeLinkedNodes) {
    graph.add_node("карточка", NodeInit{.data = ordered_json{{"Описание", "ИНН 1234567894, почта office@romashka.ru"}}});
    // The existing e-mail node is reused, not duplicated.
    graph.add_node("office@romashka.ru", NodeInit{.meta = ordered_json{{"type", "E-mail"}}});

    QStringList involved = graph.get_nodes_objects({"карточка"}, QStringList{"ИНН ЮЛ", "E-mail"});

    involved.sort();
    // The result holds the source node and each object node, found or made.
    EXPECT_EQ(involved, (QStringList{"1234567894", "office@romashka.ru", "карточка"}));
    EXPECT_EQ(type_of("1234567894"), "ИНН ЮЛ");
    EXPECT_TRUE(graph.is_visible("1234567894"));
    for (const char* object : {"1234567894", "office@romashka.ru"}) {
        SCOPED_TRACE(object);
        EXPECT_EQ(attribute(object, "Источник"), "карточка");
        EXPECT_EQ(edge_text("карточка", object), "Извлеченные реквизиты");
    }
    EXPECT_EQ(graph.statuses().front().text, "Извлечение реквизитов: ИНН ЮЛ, E-mail");
    // The first status names the sought types, the last the count found.
    EXPECT_EQ(graph.statuses().back().text, "Извлечено 2 реквизитов");
}

TEST_F(DocumentsTest, PicturesAreCopiedAndShowThemselvesAboveTheViewCentre) {
    // Any readable file stands in for a picture here: the reading is the parser's concern.
    env.document("scan1.txt", "ИНН 1234567894\n");
    env.document("scan2.txt", "пусто\n");
    graph.add_images({doc_path("scan1.txt"), doc_path("scan2.txt")});

    // The places are around (0, -400), in the order the files were passed.
    const auto places = get_square_distribution({0, -400}, {"scan1.txt", "scan2.txt"});
    for (const auto& [name, position] : places) {
        SCOPED_TRACE(name.toStdString());
        const QString copy = QDir(env.dir.file("temp")).filePath(name);
        EXPECT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(graph.get_node(name)->position(), position);
        // ICON and LOCATION both point to the copy in the temp folder, not the original.
        EXPECT_EQ(attribute(name, "ICON"), copy);
        EXPECT_EQ(attribute(name, "LOCATION"), copy);
        EXPECT_EQ(type_of(name), "Документ");
    }
    EXPECT_EQ(graph.statuses().front().text, "Добавление вершин-изображений на схему");
    // The copies are also read, so scan1's tax number is linked.
    EXPECT_TRUE(graph.get_edge("scan1.txt", "1234567894"));
}

}  // namespace
}  // namespace korval::test
