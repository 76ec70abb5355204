/*
 * Tests the in-place workbook writer: note text built from match contexts, single cells set by
 * sheet, row and column, and the ways a save can fail. The helpers read the archive through libzip
 * directly. So beyond what sheet_rows shows, a test can check that each untouched entry keeps its
 * stored bytes, CRC and compression method after a save. Failed saves are provoked by lock files,
 * an over-long name and a read-only folder. Each must leave the file's bytes and the folder's
 * listing as they were.
 */
#include "documents/office/xlsx_patcher.h"

#include "office_fixtures.h"
#include "search/result_workbook.h"
#include "search/workbook_notes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

using namespace korval;
using namespace korval::test;

namespace {

// One archive entry as stored: its compressed bytes, not what they inflate to.
struct RawEntry {
    std::string name;
    int method = 0;
    std::uint32_t crc = 0;
    QByteArray data;
};

// Reads every entry in archive order with ZIP_FL_COMPRESSED, so data holds the stored bytes
// exactly. Two saves that inflate to the same XML but were recompressed differently therefore
// compare unequal. Throws if the file is not a zip or an entry reads short. The archive is only
// read, so it is closed with zip_discard.
std::vector<RawEntry> raw_entries(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) throw std::runtime_error("not a zip");
    std::vector<RawEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        RawEntry entry{stat.name, stat.comp_method, stat.crc, {}};
        // comp_size, not stat.size, sizes the buffer because the read below returns compressed
        // bytes.
        entry.data.resize(static_cast<qsizetype>(stat.comp_size));
        zip_file_t* file = zip_fopen_index(archive, i, ZIP_FL_COMPRESSED);
        if (zip_fread(file, entry.data.data(), stat.comp_size) != static_cast<zip_int64_t>(stat.comp_size))
            throw std::runtime_error("short read");
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

// Returns one part inflated, for substring checks on its XML. No return code is checked, so it is
// only meant for a part known to exist in a workbook the test has just written.
QByteArray sheet_xml(const QString& path, const QString& part) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    zip_stat_t stat;
    zip_stat(archive, part.toUtf8().constData(), 0, &stat);
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* file = zip_fopen(archive, part.toUtf8().constData(), 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    zip_discard(archive);
    return data;
}

}  // namespace

// An empty list gives an empty string, and so do contexts that are all empty, without even their
// headers. Otherwise each non-empty context becomes an arrow header with its document name, then
// its text with <b> marks dropped and <br> turned into a newline, then a trailing newline.
TEST(WorkbookNotes, NoteTextJoinsContextsWithoutMarks) {
    const struct {
        std::vector<std::pair<QString, QString>> contexts;
        QString text;
    } cases[] = {
        {{}, ""},
        {{{"a.txt", ""}, {"b.txt", ""}}, ""},
        {{{"a.txt", "по <b>договору</b> от"}, {"b.txt", ""}, {"c.docx", "строка<br>вторая"}},
         "------>(a.txt): по договору от\n------>(c.docx): строка\nвторая\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(workbook_note_text(c.contexts), c.text);
}

// save_data_to_file writes a header row and one row per value, as the expected sheet_rows show.
// Notes are matched against cell text and land in the fourth column of the first row that matches.
TEST(WorkbookNotes, WrittenBesideTheFirstMatchingRowOtherPartsUntouched) {
    ScratchDir dir;
    const QString path = dir.file("book.xlsx");
    RunData data;
    data["a.docx"]["E-mail"] = QStringList{"office@romashka.ru", "info@romashka.ru"};
    data["b.txt"]["ИНН ЮЛ"] = QStringList{"7707083893"};
    save_data_to_file(data, path);
    const auto before = raw_entries(path);

    // Matching ignores case: the first key differs in case from the stored e-mail yet lands on its
    // row. A key found nowhere goes to not_found. An empty text is neither written nor reported.
    // The document-name key hits the same first row, and its text is appended to that cell, so
    // written counts three notes.
    const std::vector<WorkbookNote> notes = {
        {"OFFICE@Romashka.ru", "------>(b.txt): письмо\n"},
        {"7707083893", "------>(a.docx): ИНН\n"},
        {"нет такого", "------>(a.docx): ничего\n"},
        {"a.docx", "второй\n"},  // first met in the row of office@: shares its cell
        {"info@romashka.ru", ""},  // nothing to write
    };
    const WorkbookNotesResult result = write_notes_into_workbook(path, notes);
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(result.not_found, QStringList{"нет такого"});
    EXPECT_EQ(sheet_rows(path), (QStringList{
                                    "Тип|Значение|Документ|",
                                    "E-mail|office@romashka.ru|a.docx|------>(b.txt): письмо\nвторой\n",
                                    "E-mail|info@romashka.ru|a.docx|",
                                    "ИНН ЮЛ|7707083893|b.txt|------>(a.docx): ИНН\n",
                                }));

    // Names and order must match before and after. Only the worksheet part may differ in bytes,
    // CRC or method; every other part must come through exactly as stored.
    const auto after = raw_entries(path);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].name, before[i].name);
        const bool same = after[i].data == before[i].data && after[i].crc == before[i].crc &&
                          after[i].method == before[i].method;
        if (before[i].name == "xl/worksheets/sheet1.xml") {
            EXPECT_FALSE(same);
            ++changed;
        } else {
            EXPECT_TRUE(same) << before[i].name;
        }
    }
    EXPECT_EQ(changed, 1);
}

// A file that is not a zip workbook is rejected with WorkbookPatchError, and its bytes stay as
// they were.
TEST(WorkbookNotes, OnlyXlsxIsWritten) {
    ScratchDir dir;
    write_file(dir.file("book.xls"), "not a workbook");
    EXPECT_THROW(write_notes_into_workbook(dir.file("book.xls"), {{"a", "b\n"}}), WorkbookPatchError);
    EXPECT_EQ(read_file(dir.file("book.xls")), "not a workbook");
}

// Each case writes one sheet with the given rows and optional XML before them. It then sets one
// cell by zero-based row and column and checks both the visible rows and a fragment of the saved
// XML. In the first case no row or cell carries an r attribute, so position comes from order: row
// 0, column 3 is D1, and the new cell is written with an explicit r.
TEST(XlsxPatcher, CellsLandInPlaceInAnyRowLayout) {
    const struct {
        const char* name;
        QByteArray before;
        QByteArray data;
        int row;
        int column;
        QString text;
        QStringList rows;
        QByteArray xml_holds;
    } cases[] = {
        {"rows and cells counted by order", {},
         "<row><c t=\"s\"><v>0</v></c><c><v>1</v></c></row><row><c><v>2</v></c></row>", 0, 3, "x",
         {"a|1||x", "2|||"}, "<c r=\"D1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x</t></is></c>"},
        {"a missing row goes between its neighbours", {},
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>", 1, 1, "x",
         {"1|", "|x", "3|"}, "<row r=\"2\"><c r=\"B2\""},
        {"a styled empty cell keeps its style", {},
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"/><c r=\"C1\"><v>3</v></c></row>", 0, 1, "x",
         {"1|x|3"}, "<c r=\"B1\" s=\"1\" t=\"inlineStr\">"},
        {"an old value is replaced", {}, "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row>", 0, 0, "x",
         {"x"}, "<c r=\"A1\" t=\"inlineStr\"><is>"},
        {"used range and row extent grow", "<dimension ref=\"A1:B1\"/>",
         "<row r=\"1\" spans=\"1:2\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>", 0, 4, "x",
         {"1|2|||x"}, "<dimension ref=\"A1:E1\"/>"},
        {"comments stay", {}, "<!--keep--><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", 0, 1, "x", {"1|x"},
         "<!--keep--><row r=\"1\">"},
        {"texts XML cannot carry are cleaned, escapes kept literal", {}, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
         0, 1, QString("  с пробелами\r\nи _x000D_ знак\x01 <&>\"конец\""),
         {"1|  с пробелами\nи _x000D_ знак <&>\"конец\""}, "_x005F_x000D_"},
    };
    // In the growth case column 4 is E, so the dimension widens from A1:B1 to A1:E1. In the last
    // case \r\n becomes \n and \x01 is dropped. The literal _x000D_ is stored as _x005F_x000D_, so
    // it reads back as typed rather than as an escaped character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.file("book.xlsx");
        // Shared strings hold a single entry, so the first case's t="s" cell with value 0 reads
        // back as a.
        write_xlsx(path, {{"Лист", c.data, c.before}}, "<si><t>a</t></si>");
        XlsxPatcher patcher(path);
        patcher.set_text(0, c.row, c.column, c.text);
        patcher.save();
        EXPECT_EQ(sheet_rows(path), c.rows);
        EXPECT_TRUE(sheet_xml(path, "xl/worksheets/sheet1.xml").contains(c.xml_holds))
            << sheet_xml(path, "xl/worksheets/sheet1.xml").toStdString();
    }
}

// The result is zero-based and counts only cells holding a value or a formula. A styled empty cell
// or an empty <v> does not count, and an empty sheet gives -1. Unnumbered cells count by position,
// and AA is column 26.
TEST(XlsxPatcher, LastUsedColumnCountsValuesAndFormulas) {
    const struct {
        QByteArray data;
        int last;
    } cases[] = {
        {"", -1},
        {"<row r=\"1\"><c r=\"C1\" s=\"1\"/></row>", -1},
        {"<row r=\"2\"><c r=\"B2\"><f>1+1</f></c><c r=\"D2\" s=\"1\"><v></v></c></row>", 1},
        {"<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>", 1},
        {"<row r=\"1\"><c r=\"AA1\" t=\"inlineStr\"><is><t>x</t></is></c></row>", 26},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_xlsx(dir.file("book.xlsx"), {{"Лист", c.data}});
        XlsxPatcher patcher(dir.file("book.xlsx"));
        EXPECT_EQ(patcher.last_used_column(0), c.last) << c.data.toStdString();
    }
}

// Each case must make save throw WorkbookPatchError with the file name in its message. The
// workbook's bytes and the folder's file list, hidden files included, must stay unchanged, so no
// temporary file may be left behind. A lock file beside the workbook, in either naming, counts as
// the workbook being held by another program.
TEST(XlsxPatcher, FailedWriteLeavesTheWorkbookAndReports) {
    const struct {
        const char* name;
        QString file;
        QString beside;  // a file another program leaves while it holds the workbook
    } cases[] = {
        {"open in LibreOffice", "book.xlsx", ".~lock.book.xlsx#"},
        {"open in Excel", "book.xlsx", "~$book.xlsx"},
        // The temporary name (the file's name and a suffix) is longer than a file name may be.
        {"no room for a temporary file", QString(246, 'a') + ".xlsx", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.file(c.file);
        // Written under a short name first: the zip writer needs a temporary name of its own.
        write_xlsx(dir.file("short.xlsx"), {{"Лист", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
        ASSERT_TRUE(QFile::rename(dir.file("short.xlsx"), path));
        if (!c.beside.isEmpty()) write_file(dir.file(c.beside), "");
        const QByteArray original = read_file(path);
        // The listing is taken after the lock file is written, so the lock file is part of what
        // must remain.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        XlsxPatcher patcher(path);
        patcher.set_text(0, 0, 1, "x");
        try {
            patcher.save();
            ADD_FAILURE() << "the write succeeded";
        } catch (const WorkbookPatchError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.file)) << e.what();
        }
        EXPECT_EQ(read_file(path), original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    }
}

// The folder is made read-only so the save cannot create anything beside the workbook. If the
// process can still write there, the test restores permissions and skips.
TEST(XlsxPatcher, ReadOnlyFolderLeavesTheWorkbookAndReports) {
    ScratchDir dir;
    const QString folder = dir.file("ro");
    QDir().mkpath(folder);
    const QString path = folder + "/book.xlsx";
    write_xlsx(path, {{"Лист", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
    const QByteArray original = read_file(path);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // access checks the effective result, because setting permissions does not restrict a
    // privileged user.
    const bool still_writable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    if (still_writable) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user (root): the other failing writes cover the path";
    }
    XlsxPatcher patcher(path);
    patcher.set_text(0, 0, 1, "x");
    EXPECT_THROW(patcher.save(), WorkbookPatchError);
    // Write permission is restored before the checks.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(read_file(path), original);
    // Only the workbook remains: nothing from the failed save survived.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
}
