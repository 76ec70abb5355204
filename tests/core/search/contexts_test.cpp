/*
 * Tests the context builders. It covers how line lists are formatted into document and full
 * contexts, and how recorded word forms are searched in place of a value. It also covers how the
 * results table is filled from a fixture run over two documents and one watch list.
 */
#include "search/contexts.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

// With five lines, three are shown in full; after them come the fourth marker, an ellipsis and the
// last number. Document contexts use <n> markers and newlines, full contexts use [n] and <br>. A
// line over 200 characters is cut to 200 and gets " ...". No lines give an empty string.
TEST(Contexts, BothLayouts) {
    const QStringList five = {"a 1", "a 2", "a 3", "a 4", "a 5"};
    EXPECT_EQ(get_document_context(five, {}), "<1>a 1\n<2>a 2\n<3>a 3\n<4>...<5>");
    EXPECT_EQ(get_full_context(five, 200, 3), "[1] a 1<br>\n[2] a 2<br>\n[3] a 3\n[4]...[5]");
    const QString long_line(250, QChar(u'ж'));
    EXPECT_EQ(get_document_context({long_line}, {}), QString(200, QChar(u'ж')) + " ...");
    EXPECT_EQ(get_full_context({long_line}, 200, 3), QString(200, QChar(u'ж')) + " ...");
    EXPECT_EQ(get_full_context({}, 200, 3), "");
    EXPECT_EQ(get_document_context({"x", "y"}, {}), "<1>x\n<2>y");
}

// Without recorded forms, the base form finds nothing in lines that hold only inflected forms.
// Once a form is recorded, lines holding it match, the upper-case line included.
TEST(Contexts, RecordedFormsAreSearchedInsteadOfTheValue) {
    const QStringList lines = {"выдано Иванову Ивану Ивановичу", "прочее", "ИВАНОВУ ИВАНУ ИВАНОВИЧУ еще раз"};
    EXPECT_TRUE(value_lines(lines, "Иванов Иван Иванович", nullptr).isEmpty());
    RecordedForms forms;
    forms.add("Иванов Иван Иванович", "Иванову Ивану Ивановичу");
    EXPECT_EQ(value_lines(lines, "Иванов Иван Иванович", &forms), (QStringList{lines[0], lines[2]}));
}

// A document cell holds the line containing the value. A list cell holds the list's row with its
// fields joined by spaces. A value absent from a document gets an empty cell.
TEST(Contexts, DocumentAndListColumnsOfTheResultsTable) {
    SearchFixture f;
    f.document("a.txt", "первая строка ИНН 7707083893\nвторая\n");
    f.document("b.txt", "ИНН 7707083893 и ИНН 1234567894\n");
    write_file(f.dir.file("lists/watch.csv"), "ИНН ЮЛ;1234567894;из реестра\n");
    ParserOptions options{.documents_directory_path = f.docs(), .special_dictionaries_path = f.dir.file("lists")};
    options.use_dicts = true;
    auto parser = f.run(options);
    ContextsTable table;
    DocumentsContextsInput input;
    input.tables = &parser->tables();
    input.types = QStringList{"ИНН ЮЛ"};
    input.names_with_paths = &parser->names_with_paths();
    input.positions = &parser->objects_rows_indexes();
    input.list_names = QStringList{"watch.csv"};
    get_documents_contexts(table, input);
    EXPECT_EQ(table.get("7707083893", "a.txt"), "первая строка ИНН 7707083893");
    EXPECT_EQ(table.get("1234567894", "watch.csv"), "ИНН ЮЛ 1234567894 из реестра");
    EXPECT_EQ(table.get("1234567894", "a.txt"), "");
}
