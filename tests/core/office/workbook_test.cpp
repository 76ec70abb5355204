/*
 * Exercises the workbook readers through open_workbook. The inputs are .xlsx packages built with
 * write_xlsx, the shipped samples in both formats, encrypted packages, and damaged or oversized
 * inputs that must end in DocumentError. read_all gathers every visited row with its index, and
 * texts reduces those rows to cell texts, so most checks compare whole sheets at once. date_cell,
 * is_date_format_code, is_builtin_date_format and the size cap of ZipArchive::read are tested on
 * their own.
 */
#include "documents/document_error.h"
#include "documents/office/workbook.h"
#include "documents/office/zip_archive.h"
#include "office_encryption.h"
#include "office_fixtures.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

using namespace korval;
using korval::test::ScratchDir;

namespace {

// Keeps row indexes and cells side by side, so a test can check both which rows were visited and
// what they held.
struct SheetRows {
    std::vector<int> indexes;
    std::vector<std::vector<Cell>> rows;
};

// Visits every row of one sheet. The callback always returns true, so reading never stops early.
SheetRows read_all(WorkbookReader& reader, int sheet) {
    SheetRows result;
    reader.read_sheet(sheet, [&](int index, const std::vector<Cell>& cells) {
        result.indexes.push_back(index);
        result.rows.push_back(cells);
        return true;
    });
    return result;
}

std::vector<QStringList> texts(const SheetRows& sheet) {
    std::vector<QStringList> result;
    for (const auto& row : sheet.rows) {
        QStringList line;
        for (const Cell& cell : row) line << cell.text;
        result.push_back(line);
    }
    return result;
}

// Styles shared by several tests. In cellXfs, entry 0 is General, 1 uses built-in format 14, 2 the
// custom date-time format 164, and 3 the custom format 165, whose "d" is quoted text. A cell's s
// attribute indexes cellXfs, so the date format in cellStyleXfs does not turn unstyled cells into
// dates.
const QByteArray STYLES =
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"&quot;d&quot;0.00\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";

}  // namespace

TEST(Xlsx, CellKindsAndValues) {
    ScratchDir dir;
    const QString path = dir.file("kinds.xlsx");
    // Row 3 is missing from the XML, and row 1 has three cells where row 4 has six; this exercises
    // the gap filling and padding checked below. Shared string 1 is made of two runs plus a
    // phonetic part, and string 2 carries an _x000D_ escape.
    test::write_xlsx(
        path,
        {{"Данные",
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t>Инлайн</t></is></c></row>"
          "<row r=\"2\"><c r=\"A2\"><v>1234567894</v></c><c r=\"B2\" t=\"n\"><v>12.5</v></c>"
          "<c r=\"C2\" s=\"1\"><v>43832</v></c><c r=\"D2\" s=\"2\"><v>43832.4375</v></c>"
          "<c r=\"E2\" s=\"3\"><v>7</v></c></row>"
          "<row r=\"4\"><c r=\"B4\" t=\"b\"><v>1</v></c><c r=\"C4\" t=\"str\"><f>A1&amp;B1</f><v>итог</v></c>"
          "<c r=\"D4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"E4\"><f>A2*2</f><v>2469135788</v></c>"
          "<c r=\"F4\" t=\"b\"><f>FALSE()</f><v>0</v></c></row>"
          "<row r=\"5\"><c r=\"A5\" t=\"d\"><v>2020-01-02T10:30:00</v></c><c r=\"B5\" s=\"1\"/>"
          "<c r=\"C5\" t=\"s\"><v>2</v></c></row>"}},
        "<si><t>Иванов</t></si>"
        "<si><r><rPr><b/></rPr><t>Моск</t></r><r><t xml:space=\"preserve\">ва </t></r><rPh><t>ФОНЕТИКА</t></rPh></si>"
        "<si><t>строка_x000D_\nвторая</t></si>",
        STYLES);

    const auto reader = open_workbook(path);
    ASSERT_EQ(reader->sheet_count(), 1);
    EXPECT_EQ(reader->sheet_name(0), "Данные");
    const SheetRows sheet = read_all(*reader, 0);
    EXPECT_EQ(sheet.indexes, (std::vector<int>{0, 1, 2, 3, 4}));  // the missing row 3 comes as an empty row
    for (const auto& row : sheet.rows) EXPECT_EQ(row.size(), 6u);  // padded to the widest row
    // Dates print as day.month.year with dots whatever the format code says, so style 2's dd/mm
    // code still gives "02.01.2020 10:30:00". The rich string joins its runs, keeps the preserved
    // trailing space and drops the phonetic text. _x000D_ followed by the newline becomes "\r\n".
    const std::vector<QStringList> expected = {
        {"Иванов", "Москва ", "Инлайн", "", "", ""},
        {"1234567894", "12.5", "02.01.2020", "02.01.2020 10:30:00", "7", ""},
        {"", "", "", "", "", ""},
        {"", "1", "итог", "#DIV/0!", "2469135788", "0"},
        {"02.01.2020 10:30:00", "", "строка\r\nвторая", "", "", ""},
    };
    EXPECT_EQ(texts(sheet), expected);

    const auto& r = sheet.rows;
    EXPECT_EQ(r[0][0].kind, CellKind::Text);
    EXPECT_EQ(r[0][3].kind, CellKind::Empty);
    // A2 has no style, so it stays a Number even though cellStyleXfs names a date format.
    EXPECT_EQ(r[1][0].kind, CellKind::Number);
    EXPECT_DOUBLE_EQ(r[1][0].number, 1234567894.0);
    EXPECT_EQ(r[1][2].kind, CellKind::Date);
    EXPECT_DOUBLE_EQ(r[1][2].number, 43832.0);
    EXPECT_EQ(r[1][4].kind, CellKind::Number);  // a quoted "d" is no date token
    EXPECT_EQ(r[3][1].kind, CellKind::Boolean);
    EXPECT_EQ(r[3][2].kind, CellKind::Text);
    EXPECT_EQ(r[3][3].kind, CellKind::Error);
    EXPECT_EQ(r[3][4].kind, CellKind::Number);
    // A t="d" cell stores an ISO date-time text; it comes back as the serial 43832.4375, the same
    // value D2 stores as a number.
    EXPECT_EQ(r[4][0].kind, CellKind::Date);
    EXPECT_DOUBLE_EQ(r[4][0].number, 43832.4375);
    EXPECT_EQ(r[4][1].kind, CellKind::Empty);  // a styled cell without a value
}

TEST(Xlsx, SheetsInWorkbookOrderAndEarlyStop) {
    ScratchDir dir;
    const QString path = dir.file("order.xlsx");
    test::write_xlsx(path,
                     {{"Первый", "<row r=\"1\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>"
                                 "<row r=\"2\"><c t=\"inlineStr\"><is><t>b</t></is></c></row>"},
                      {"Второй", "<row><c t=\"inlineStr\"><is><t>c</t></is></c><c><v>2</v></c></row>",
                       "<dimension ref=\"A1:D1\"/>"}});
    const auto reader = open_workbook(path);
    ASSERT_EQ(reader->sheet_count(), 2);
    EXPECT_EQ(reader->sheet_name(0), "Первый");
    EXPECT_EQ(reader->sheet_name(1), "Второй");
    // The width ends at the last value, whatever <dimension> declares.
    EXPECT_EQ(texts(read_all(*reader, 1)), (std::vector<QStringList>{{"c", "2"}}));

    int visited = 0;
    // ++visited makes the count 1, and 1 < 1 is false, so the callback asks to stop after the
    // first row and no second row is visited.
    reader->read_sheet(0, [&](int, const std::vector<Cell>&) { return ++visited < 1; });
    EXPECT_EQ(visited, 1);
    // Sheet index 2 is one past the last sheet and must throw rather than read nothing.
    EXPECT_THROW(reader->read_sheet(2, [](int, const std::vector<Cell>&) { return true; }), DocumentError);
}

TEST(Xlsx, HostileSheetsFailCleanly) {
    ScratchDir dir;
    const QString path = dir.file("hostile.xlsx");
    // A declared width of 16384 columns and one row near the end, holding nothing: nothing to visit.
    test::write_xlsx(path, {{"a", "<row r=\"1048576\"/>", "<dimension ref=\"A1:XFD1\"/>"}});
    int rows = 0;
    std::size_t cells = 0;
    const auto count = [&](int, const std::vector<Cell>& row) {
        ++rows;
        cells += row.size();
        return true;
    };
    // A declared dimension plus one empty final row yields no rows at all. Rows are visited only
    // up to the last one that holds a value.
    open_workbook(path)->read_sheet(0, count);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cells, 0u);

    // Cells far out in every row: more cells to hand on than any real sheet has.
    QByteArray far;
    // 5000 rows each end at column XFD, the 16384th column, which makes 5000 × 16384 = 81,920,000
    // cells to hand on. Reading must throw; compare StrayFarCellKeepsEveryRow, where only one row
    // is that wide.
    for (int row = 1; row <= 5000; ++row) far += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"XFD" + QByteArray::number(row) + "\"><v>1</v></c></row>";
    test::write_xlsx(path, {{"a", far}});
    EXPECT_THROW(open_workbook(path)->read_sheet(0, count), DocumentError);

    // Rich-text runs nested far beyond any real file: read to a depth, without exhausting the stack.
    const int depth = 200000;
    // The first shared string nests 200000 <r> runs around its text, and the sheet's only cell
    // refers to it. The expected {""} shows that text below the reading depth is dropped instead
    // of being reached by recursion.
    test::write_xlsx(path, {{"a", "<row><c t=\"s\"><v>0</v></c></row>"}},
                     "<si>" + QByteArray("<r>").repeated(depth) + "<t>x</t>" + QByteArray("</r>").repeated(depth) +
                         "</si><si><r><t>y</t></r></si>");
    EXPECT_EQ(texts(read_all(*open_workbook(path), 0)), (std::vector<QStringList>{{""}}));
}

// One stray cell far out (XFD5000) below a table of 14 rows: the sheet is sparse, not damaged, and every
// stored cell is kept; with or without the dimension a writer records.
TEST(Xlsx, StrayFarCellKeepsEveryRow) {
    ScratchDir dir;
    QByteArray table;
    for (int row = 1; row <= 14; ++row)
        table += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) +
                 "\" t=\"inlineStr\"><is><t>Иванов " + QByteArray::number(row) + "</t></is></c><c r=\"B" +
                 QByteArray::number(row) + "\"><v>" + QByteArray::number(7700000000LL + row) + "</v></c></row>";
    // The stray value makes row 5000 16384 cells wide. The 14 table rows keep their two cells, and
    // rows 15 to 4999 come back empty.
    table += "<row r=\"5000\"><c r=\"XFD5000\"><v>42</v></c></row>";
    // Runs once with a dimension declaring A1:XFD5000 and once without any, so the result cannot
    // depend on the declaration.
    for (const QByteArray& dimension : {QByteArray("<dimension ref=\"A1:XFD5000\"/>"), QByteArray()}) {
        const QString path = dir.file("sparse.xlsx");
        test::write_xlsx(path, {{"a", table, dimension}});
        const SheetRows sheet = read_all(*open_workbook(path), 0);
        ASSERT_EQ(sheet.rows.size(), 5000u);
        for (int row = 0; row < 14; ++row)
            EXPECT_EQ(texts(sheet)[row], (QStringList{"Иванов " + QString::number(row + 1),
                                                      QString::number(7700000000LL + row + 1)}));
        EXPECT_TRUE(sheet.rows[14].empty());
        ASSERT_EQ(sheet.rows.back().size(), 16384u);
        EXPECT_EQ(sheet.rows.back().back().text, "42");
    }
}

// A table of three rows inside a declared A1:AH65536, with formatted empty cells out to AH and formatted
// empty rows down to the last row of the sheet: only the table is visited.
TEST(Xlsx, DeclaredAndFormattedEmptinessIsNotVisited) {
    ScratchDir dir;
    const QString path = dir.file("formatted.xlsx");
    QByteArray data;
    for (int row = 1; row <= 3; ++row) {
        const QByteArray n = QByteArray::number(row);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Иванов " + n + "</t></is></c>";
        if (row == 2) data += "<c r=\"C2\"><v>" + n + "</v></c>";
        // Each table row ends in a styled empty cell at AH, which must not widen the sheet past
        // column C, the last column that holds a value.
        data += "<c r=\"AH" + n + "\" s=\"1\"/></row>";
    }
    // Styled empty B cells every 4099 rows from row 4 on, plus one at AH1048576. This is
    // formatting alone, and none of it may add rows.
    for (int row = 4; row <= 1048576; row += 4099) data += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"B" + QByteArray::number(row) + "\" s=\"1\"/></row>";
    data += "<row r=\"1048576\"><c r=\"AH1048576\" s=\"1\"/></row>";
    test::write_xlsx(path, {{"a", data, "<dimension ref=\"A1:AH65536\"/>"}}, {}, STYLES);
    const SheetRows sheet = read_all(*open_workbook(path), 0);
    // The width of 3 comes from C2's value; rows 1 and 3 are padded to it.
    EXPECT_EQ(texts(sheet), (std::vector<QStringList>{{"Иванов 1", "", ""}, {"Иванов 2", "", "2"}, {"Иванов 3", "", ""}}));
}

// A cell naming a shared string the workbook lacks is left empty; the rest of the sheet stays.
TEST(Xlsx, MissingSharedStringEmptiesOnlyItsCell) {
    ScratchDir dir;
    const QString path = dir.file("strings.xlsx");
    // B1 names index 7 of a one-item table, and A2 names the non-numeric index "x". Both cells
    // come back empty, while C1 and B2 read normally.
    test::write_xlsx(path,
                     {{"a", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>7</v></c>"
                            "<c r=\"C1\"><v>5</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>x</v></c>"
                            "<c r=\"B2\" t=\"s\"><v>0</v></c></row>"}},
                     "<si><t>Иванов</t></si>");
    EXPECT_EQ(texts(read_all(*open_workbook(path), 0)),
              (std::vector<QStringList>{{"Иванов", "", "5"}, {"", "Иванов", ""}}));
}

// Packages encrypted with the default password (agile and standard encryption) read as if plain;
// any other password is refused as such.
TEST(Xlsx, DefaultPasswordPackagesAreDecrypted) {
    ScratchDir dir;
    const QString plain = dir.file("plain.xlsx");
    test::write_xlsx(plain, {{"Лист", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7700000001</v></c></row>"}},
                     "<si><t>ООО Ромашка</t></si>");
    const QByteArray zip = test::read_file(plain);
    const QString path = dir.file("protected.xlsx");
    // Runs both encryption schemes. With the default password the package must read exactly as the
    // plain one; with any other password, opening must throw a DocumentError whose message
    // mentions the password protection.
    for (const auto kind : {test::PackageEncryption::Agile, test::PackageEncryption::Standard}) {
        SCOPED_TRACE(static_cast<int>(kind));
        test::write_file(path, test::encrypt_package(zip, kind, "VelvetSweatshop"));
        const auto reader = open_workbook(path);
        EXPECT_EQ(reader->sheet_name(0), "Лист");
        EXPECT_EQ(texts(read_all(*reader, 0)), (std::vector<QStringList>{{"ООО Ромашка", "7700000001"}}));

        test::write_file(path, test::encrypt_package(zip, kind, "secret"));
        // Only DocumentError is caught, so any other exception still fails the test, and a normal
        // return is reported by ADD_FAILURE.
        try {
            open_workbook(path);
            ADD_FAILURE() << "a package with a real password was opened";
        } catch (const DocumentError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("protected by a password"));
        }
    }
}

TEST(Xlsx, LibreOfficeSampleMatchesXlsSample) {
    // The same workbook saved by LibreOffice in both formats reads the same, cell for cell.
    const std::vector<QStringList> first_sheet = {
        {"Иванов", "", "Москва"},
        {"1234567894", "12.5", "02.01.2020"},
        {"02.01.2020 10:30:00", "1", "2469135788"},
        {"Петров", "#DIV/0!", "1"},
        {"", "", ""},
    };
    for (const char* name : {"office/sample.xlsx", "office/sample.xls"}) {
        SCOPED_TRACE(name);
        // The same expected rows hold for both samples, apart from the string formula cell
        // adjusted below for the BIFF file.
        const auto reader = open_workbook(test::fixture(name));
        ASSERT_EQ(reader->sheet_count(), 2);
        EXPECT_EQ(reader->sheet_name(0), "Люди");
        EXPECT_EQ(reader->sheet_name(1), "Объекты");
        const SheetRows sheet = read_all(*reader, 0);
        ASSERT_EQ(sheet.rows.size(), 6u);
        const std::vector<QStringList> all = texts(sheet);
        std::vector<QStringList> expected = first_sheet;
        // LibreOffice stores no text result for a string formula in BIFF (the cached value is 0).
        const bool biff = QString(name).endsWith(".xls");
        if (biff) expected[3][0] = "0";
        // Only the first five rows are compared in full; the sixth holds the long continued string
        // checked separately.
        EXPECT_EQ(std::vector<QStringList>(all.begin(), all.begin() + 5), expected);
        // A shared string longer than one record, continued over CONTINUE records.
        EXPECT_TRUE(all[5][0].startsWith("Длинная строка Длинная"));
        // The long text is the phrase "Длинная строка" 400 times with single spaces between, hence
        // 400 times its length plus 399 separators.
        EXPECT_EQ(all[5][0].size(), QStringLiteral("Длинная строка").size() * 400 + 399);
        EXPECT_EQ(all[5][1], "после");
        EXPECT_EQ(sheet.rows[1][2].kind, CellKind::Date);
        // In the BIFF sample the string formula has only a numeric cached result, so the cell is a
        // Number; the .xlsx sample keeps it as Text.
        EXPECT_EQ(sheet.rows[3][0].kind, biff ? CellKind::Number : CellKind::Text);
        EXPECT_EQ(sheet.rows[3][1].kind, CellKind::Error);
        EXPECT_EQ(sheet.rows[3][2].kind, CellKind::Boolean);
    }
}

TEST(Workbook, DateSerials) {
    // Serials below 1 print only the time. Serial 60 is the 29 February 1900 that the 1900 system
    // counts, so 61 is 1 March. In the 1904 system serial 0 is 1 January 1904, and 42370 reaches
    // the same day as 43832 does in the 1900 system. Negative serials and 3e6 are not dates; they
    // stay Numbers, printed without an exponent.
    const struct {
        double serial;
        bool date1904;
        CellKind kind;
        const char* text;
    } cases[] = {
        {43832, false, CellKind::Date, "02.01.2020"},
        {43832.4375, false, CellKind::Date, "02.01.2020 10:30:00"},
        {43832.99999999, false, CellKind::Date, "03.01.2020"},  // rounds to the next midnight
        {1, false, CellKind::Date, "01.01.1900"},
        {59, false, CellKind::Date, "28.02.1900"},
        {60, false, CellKind::Date, "29.02.1900"},
        {61, false, CellKind::Date, "01.03.1900"},
        {0.5, false, CellKind::Date, "12:00:00"},
        {0, true, CellKind::Date, "01.01.1904"},
        {42370, true, CellKind::Date, "02.01.2020"},
        {-1, false, CellKind::Number, "-1"},
        {3e6, false, CellKind::Number, "3000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        // date_cell chooses the kind itself: a serial outside the date range gives a Number cell
        // with plain number text.
        const Cell cell = date_cell(c.serial, c.date1904);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
    }
}

TEST(Workbook, DateFormatCodes) {
    // A code counts as a date only through date or time tokens that are not quoted or escaped.
    // Quoted text, a backslash-escaped d, a bracketed colour and _ padding do not count. A [$-419]
    // locale prefix or elapsed [h] hours still leave the code a date.
    const struct {
        const char* code;
        bool is_date;
    } cases[] = {
        {"dd.mm.yyyy", true},         {"h:mm AM/PM", true},      {"[$-419]d mmmm yyyy", true},
        {"General", false},           {"0.00", false},           {"#,##0\\ \"руб.\"", false},
        {"\"day\" 0", false},         {"[Red]0.00", false},      {"0.00\\d", false},
        {"_-* #,##0_-", false},       {"[h]:mm:ss", true},       {"@", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_date_format_code(QString::fromUtf8(c.code)), c.is_date) << c.code;
    EXPECT_TRUE(is_builtin_date_format(14));
    EXPECT_TRUE(is_builtin_date_format(22));
    EXPECT_TRUE(is_builtin_date_format(46));
    EXPECT_FALSE(is_builtin_date_format(0));
    EXPECT_FALSE(is_builtin_date_format(49));
}

TEST(Workbook, UnreadableFilesThrow) {
    ScratchDir dir;
    // Each input fails at a different stage: bytes that are no ZIP, bytes that are no compound
    // file, a ZIP without a workbook part, a workbook part cut off inside a sheet element, an .ods
    // file of arbitrary text, and a path that does not exist.
    test::write_file(dir.file("text.xlsx"), "not a zip at all");
    test::write_file(dir.file("text.xls"), "not a compound file either, but long enough to have a header");
    test::write_zip(dir.file("empty.xlsx"), {{"hello.txt", "hi"}});
    test::write_zip(dir.file("broken.xlsx"),
                    {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\""}});
    test::write_file(dir.file("table.ods"), "whatever");
    for (const char* name : {"text.xlsx", "text.xls", "empty.xlsx", "broken.xlsx", "table.ods", "missing.xlsx"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(open_workbook(dir.file(name)), DocumentError);
    }
}

TEST(Xls, TruncatedOrDamagedFilesThrowCleanly) {
    const QByteArray sample = test::read_file(test::fixture("office/sample.xls"));
    ScratchDir dir;
    const QString path = dir.file("cut.xls");
    // Cut anywhere: the reader either fails with DocumentError or reads what is there.
    const std::vector<qsizetype> sizes = {0, 100, 511, 600, 2048, sample.size() / 2, sample.size() - 700};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        test::write_file(path, sample.left(size));
        // Every cut in the list must end in DocumentError, either at opening or while every sheet
        // is read. The cuts range from the empty file to one that lost its last 700 bytes.
        EXPECT_THROW(
            {
                const auto reader = open_workbook(path);
                for (int sheet = 0; sheet < reader->sheet_count(); ++sheet)
                    reader->read_sheet(sheet, [](int, const std::vector<Cell>&) { return true; });
            },
            DocumentError);
    }
    // Flipped bytes in the tables and records must never read outside the data.
    for (int offset = 512; offset < sample.size(); offset += 97) {
        // Each run flips one byte with 0xA5, at every 97th offset from 512 on. A normal read and a
        // DocumentError are both accepted, while any other exception or a crash fails the test.
        QByteArray damaged = sample;
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0xA5);
        test::write_file(path, damaged);
        try {
            const auto reader = open_workbook(path);
            for (int sheet = 0; sheet < reader->sheet_count(); ++sheet)
                reader->read_sheet(sheet, [](int, const std::vector<Cell>&) { return true; });
        } catch (const DocumentError&) {
        }
    }
}

TEST(Zip, ReadsAreCapped) {
    ScratchDir dir;
    const QString path = dir.file("big.zip");
    test::write_zip(path, {{"big.xml", QByteArray(100000, 'a')}});
    const ZipArchive zip(path);
    // The second argument is the largest size allowed: a limit of exactly 100000 bytes passes, a
    // limit one byte lower throws, and so does reading an entry that is missing.
    EXPECT_EQ(zip.read("big.xml", 100000).size(), 100000);
    EXPECT_THROW(zip.read("big.xml", 99999), DocumentError);
    EXPECT_THROW(zip.read("other.xml", 10), DocumentError);
    EXPECT_FALSE(zip.contains("other.xml"));
}
