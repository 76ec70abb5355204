/*
 * Checks workbook_text, which flattens every sheet of a workbook into one string. With for_context
 * false each cell goes on its own "\r\n" line; with true a row's cells are joined around the cell
 * delimiter and the rows are separated by "\r\n".
 */
#include "documents/document_error.h"
#include "documents/office/workbook_text.h"
#include "office_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;
using korval::test::ScratchDir;

TEST(WorkbookText, EmptyCellsUnderTheThreeForms) {
    ScratchDir dir;
    const QString path = dir.file("row.xlsx");
    test::write_xlsx(path, {{"Лист1",
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Иванов</t></is></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><t>Москва</t></is></c></row>"}});
    // Default options keep empty cells, drop collapses the delimiters that an empty cell would
    // repeat, and blank_delimiter empties the delimiter text itself.
    TextOptions keep;
    TextOptions drop;
    drop.remove_repeated_delimiters = true;
    TextOptions blank_delimiter;
    blank_delimiter.cell_delimiter = "";
    // The delimiter is written with a space on each side. For the empty B1 in the keep case this
    // gives " & " + "" + " & ", and once the delimiter is empty the same join leaves the two
    // spaces seen in "Иванов  Москва".
    const struct {
        const TextOptions& options;
        bool for_context;
        const char* text;
    } cases[] = {
        {keep, false, "Иванов\r\n\r\nМосква"},
        {drop, false, "Иванов\r\nМосква"},
        {keep, true, "Иванов &  & Москва"},
        {drop, true, "Иванов & Москва"},
        {blank_delimiter, true, "Иванов  Москва"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(workbook_text(path, c.options, c.for_context), QString::fromUtf8(c.text));
    }
}

TEST(WorkbookText, NumbersSheetsAndLineFeeds) {
    ScratchDir dir;
    const QString path = dir.file("numbers.xlsx");
    test::write_xlsx(path,
                     {{"A", "<row><c><v>1234567894</v></c><c><v>12.5</v></c><c><v>1.0E+3</v></c>"
                            "<c t=\"inlineStr\"><is><t>0012</t></is></c></row>"},
                      {"B", "<row><c t=\"inlineStr\"><is><t>две\nстроки</t></is></c><c t=\"b\"><v>1</v></c></row>"}});
    // 1.0E+3 prints as 1000, and the inline text 0012 keeps its zeros. A line feed inside a cell
    // becomes a space, and the second sheet's cells simply follow the first sheet's.
    EXPECT_EQ(workbook_text(path, TextOptions{}, false), "1234567894\r\n12.5\r\n1000\r\n0012\r\nдве строки\r\n1");
    EXPECT_EQ(workbook_text(path, TextOptions{}, true), "1234567894 & 12.5 & 1000 & 0012\r\nдве строки & 1");
}

TEST(WorkbookText, XlsSampleAndUnreadableFile) {
    // The sample's string formula has no cached text, so its fourth row starts with 0; the spaces
    // around the last sheet's " ВИД Объекта " cell are kept.
    const QString text = workbook_text(test::fixture("office/sample.xls"), TextOptions{}, true);
    EXPECT_TRUE(text.startsWith("Иванов &  & Москва\r\n1234567894 & 12.5 & 02.01.2020\r\n"
                                "02.01.2020 10:30:00 & 1 & 2469135788\r\n0 & #DIV/0! & 1\r\n &  & \r\n"))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.endsWith("№ & Примечание &  ВИД Объекта  & Значение\r\n1 &  & ИНН ЮЛ & 7707083893\r\n"
                              "2 &  & Неизвестный & что-то\r\n3 &  & E-mail  & info@example.ru"));

    ScratchDir dir;
    test::write_file(dir.file("bad.xls"), "plain text");
    // A text file under an .xls ending is not read as text here: workbook_text throws.
    EXPECT_THROW(workbook_text(dir.file("bad.xls"), TextOptions{}, false), DocumentError);
}
