/*
 * Checks that workbooks are recognised by their bytes and not by their file ending. The same file
 * goes through reader_for, open_workbook and read_document_text, and all three must agree on its
 * kind, its rows and its exported text. Helpers build the inputs in memory: a bare version 4
 * record stream, an .xlsx package read back from disk, and a windows-1251 web page. first_sheet
 * flattens sheet 0 into lists of cell texts for comparison. Further tests run the express reading
 * over misnamed files and call the HTML helpers directly.
 */
#include "biff_builder.h"
#include "documents/document_error.h"
#include "documents/document_readers.h"
#include "documents/document_text.h"
#include "documents/office/express_reading.h"
#include "documents/office/text_table.h"
#include "documents/office/workbook.h"
#include "office_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QTextCodec>

using namespace korval;
using namespace korval::test;

namespace {

// Collects each row's cell texts in visiting order. The callback always returns true, which asks
// for the next row, so the whole sheet is read.
std::vector<QStringList> first_sheet(const QString& path) {
    std::vector<QStringList> rows;
    open_workbook(path)->read_sheet(0, [&](int, const std::vector<Cell>& cells) {
        QStringList line;
        for (const Cell& cell : cells) line << cell.text;
        rows.push_back(line);
        return true;
    });
    return rows;
}

// An Excel 4 worksheet as Excel wrote it: a bare record stream, no container.
QByteArray bare_biff4_sheet() {
    // Writes a start record, then a label with a two-byte length of 5 at A1, a number at B1 and an
    // empty end record. Read back, this gives the single row {"Alpha", "7"} that the cases below
    // expect.
    BiffBuilder sheet;
    sheet.record(0x0409, u16(0x0400) + u16(0x0010) + u16(0));
    sheet.record(0x0204, cell_head(0, 0) + u16(5) + "Alpha");
    sheet.record(0x0203, cell_head(0, 1) + f64(7));
    sheet.record(0x000A, {});
    return sheet.stream();
}

// Writes a real package to disk and returns its bytes, so the caller can store them again under a
// misleading name such as package.xls.
QByteArray xlsx_package(const ScratchDir& dir) {
    write_xlsx(dir.file("made.xlsx"),
               {{"Лист1", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Иванов</t></is></c>"
                          "<c r=\"B1\"><v>12.5</v></c></row>"}});
    return read_file(dir.file("made.xlsx"));
}

// A workbook saved as a web page: its own character set, an entity, a line break inside a cell, a
// script and (when `heading`) a heading outside the table.
QByteArray web_page_workbook(bool heading = true) {
    // The declared windows-1251 charset must match the bytes produced below. The script and the
    // trailing comment both hold <td> text that must not become cells, and the named entities test
    // entity decoding.
    const QString page = QStringLiteral(
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
        "<script>var skip = '<td>no</td>';</script><style>td {color: red}</style></head><body>"
        "%1<table><tr><th>Вид объекта</th><th>Значение</th></tr>"
        "<tr><td>ИНН ЮЛ</td><td x:num>7707083893</td></tr>"
        "<tr><td>Название</td><td>ООО &laquo;Ромашка&raquo;<br>\n  &amp; Ко</td></tr></table><!-- <td>x</td> -->"
        "</body></html>").arg(heading ? "<h1>Отчёт</h1>" : "");
    // Encodes to windows-1251, so the Cyrillic text comes back only if the reader honours the
    // charset the page declares.
    return QTextCodec::codecForName("windows-1251")->fromUnicode(page);
}

}  // namespace

// Workbooks are opened by what they hold, under any workbook ending, by every reader of cells and by
// the text export alike.
TEST(WorkbookOpening, ContentDecidesUnderAnyEnding) {
    ScratchDir dir;
    // One input per case: the file name (its ending disagrees with the content in every case
    // except bare.xls), the raw bytes, the kind reader_for must report, and the rows of sheet 0.
    struct Case {
        const char* name;
        QByteArray content;
        DocumentKind kind;
        std::vector<QStringList> rows;
    };
    // In the web page case the heading outside the table becomes its own row, padded to two cells.
    // The <br>, the newline and the spaces after it collapse to one space. In the semicolon case
    // the quoted field keeps its inner semicolon.
    const std::vector<Case> cases = {
        {"package.xls", xlsx_package(dir), DocumentKind::Xlsx, {{"Иванов", "12.5"}}},
        {"bare.xlsx", bare_biff4_sheet(), DocumentKind::Xls, {{"Alpha", "7"}}},
        {"bare.xls", bare_biff4_sheet(), DocumentKind::Xls, {{"Alpha", "7"}}},
        {"page.xls",
         web_page_workbook(),
         DocumentKind::Html,
         {{"Отчёт", ""}, {"Вид объекта", "Значение"}, {"ИНН ЮЛ", "7707083893"}, {"Название", "ООО «Ромашка» & Ко"}}},
        {"semicolons.xls", "ИНН;Название\n7707083893;\"ООО Ромашка; филиал\"\n", DocumentKind::OtherText,
         {{"ИНН", "Название"}, {"7707083893", "ООО Ромашка; филиал"}}},
        {"tabs.xlsx", "ИНН\tНазвание\r\n7707083893\tООО Ромашка\r\n", DocumentKind::OtherText,
         {{"ИНН", "Название"}, {"7707083893", "ООО Ромашка"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write into the same directory, so the checks after the loop can reuse
        // package.xls and semicolons.xls.
        write_file(dir.file(c.name), c.content);
        EXPECT_EQ(reader_for(dir.file(c.name)).kind, c.kind);
        EXPECT_EQ(first_sheet(dir.file(c.name)), c.rows);
        const QString text = read_document_text(dir.file(c.name), TextOptions{});
        for (const QStringList& row : c.rows)
            for (const QString& cell : row) EXPECT_TRUE(text.contains(cell)) << text.toStdString();
        // Neither markup nor the script's contents may leak into the exported text.
        EXPECT_FALSE(text.contains(QLatin1Char('<')) || text.contains("skip")) << text.toStdString();
    }
    // Neither an RTF document nor plain prose holds a table, so opening either as a workbook must
    // throw, even with an .xls ending.
    write_file(dir.file("letter.xls"), "{\\rtf1 text}");
    write_file(dir.file("prose.xls"), "Just a letter, with no table in it.\n");
    EXPECT_THROW(open_workbook(dir.file("prose.xls")), DocumentError);
    EXPECT_THROW(open_workbook(dir.file("letter.xls")), DocumentError);
    // holds_workbook is stricter than open_workbook. The delimited text opens as a workbook in the
    // loop above, yet it is not reported as holding one, while the package stored under .xls is.
    EXPECT_FALSE(holds_workbook(dir.file("letter.xls")));
    EXPECT_TRUE(holds_workbook(dir.file("package.xls")));
    EXPECT_FALSE(holds_workbook(dir.file("semicolons.xls")));
}

TEST(WorkbookOpening, ExpressReadingOfWorkbooksUnderOtherNames) {
    ScratchDir dir;
    // Only the type name "ИНН ЮЛ" is recognised; the second member is left null.
    const ExpressTypes types{[](const QString& type) { return type == "ИНН ЮЛ"; }, nullptr};
    // Without the heading, the table's header is row 0 and the ИНН row is row 1, which is what the
    // position check below expects.
    write_file(dir.file("page.xls"), web_page_workbook(false));
    const ExpressReading page = document_express_reading(dir.file("page.xls"), types, TextOptions{});
    ASSERT_NE(page.values("ИНН ЮЛ"), nullptr);
    EXPECT_EQ(*page.values("ИНН ЮЛ"), QStringList{"7707083893"});
    EXPECT_EQ(page.positions_of("7707083893")->front().row, 1);

    // A ".csv" that is really a workbook: its cells, by sheet and row.
    write_xlsx(dir.file("made.xlsx"),
               {{"S", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Вид объекта</t></is></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>ИНН ЮЛ</t></is></c><c r=\"B2\"><v>7707083893</v></c></row>"}});
    // The package bytes are copied unchanged into a .csv file. The reading must still find the
    // value by content, and report it in sheet 0.
    write_file(dir.file("list.csv"), read_file(dir.file("made.xlsx")));
    const ExpressReading list = document_express_reading(dir.file("list.csv"), types, TextOptions{});
    ASSERT_NE(list.values("ИНН ЮЛ"), nullptr);
    EXPECT_EQ(list.positions_of("7707083893")->front().sheet, 0);
}

TEST(WorkbookOpening, HtmlRowsKeepCellsAndBlocks) {
    // Decimal and hex character references and &nbsp; decode to text. An empty paragraph yields no
    // row, and loose text becomes its own row. An unclosed <td> still ends where the next one
    // begins, and an unknown entity stays as written.
    EXPECT_EQ(html_rows("<p>a &#1055;&#x0440;&nbsp;b</p><p></p>text<table><tr><td>1<td>2</tr><tr><td>&bogus;</td></table>"),
              (std::vector<QStringList>{{"a Пр b"}, {"text"}, {"1", "2"}, {"&bogus;"}}));
    EXPECT_EQ(html_charset("<meta charset=\"utf-8\">"), "utf-8");
    // The byte-order mark and leading spaces are skipped before the markup is recognised, while a
    // lone "<" in prose is not enough to count as HTML.
    EXPECT_TRUE(looks_like_html("\xEF\xBB\xBF  <!DOCTYPE html><html>"));
    EXPECT_FALSE(looks_like_html("a < b"));
}
