/*
 * Checks the document-text layer through real files in a scratch directory: how a format is taken
 * from a path, what text each plain format yields, which failures are logged and which are thrown,
 * how outside programs are run, how large text files are cut into blocks, and how a text export is
 * written beside its document. Every extracted text is expected to end in a line feed followed by
 * one space, so an empty or undecodable file gives "\n " rather than an empty string. The export
 * tests share one TextExportRecord per directory. Their calls must run in the order written,
 * because each save picks its name from what earlier saves left on disk.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QFile>
#include <QFileInfo>

#include "documents/program_run.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/document_text.h"
#include "documents/text_export.h"
#include "log_capture.h"
#include "support/test_support.h"

using namespace korval;

TEST(DocumentFormat, FormatsAndExtensions)
{
    // The list is pinned at 13 entries, with its first entry, its eighth and its last checked, so
    // a reordering shows up here; the last entry is a caption, not a dotted extension.
    ASSERT_EQ(AVAILABLE_FORMATS.size(), 13);
    EXPECT_EQ(AVAILABLE_FORMATS.first(), ".docx");
    EXPECT_EQ(AVAILABLE_FORMATS.at(7), ".doc");
    EXPECT_EQ(AVAILABLE_FORMATS.last(), "Прочие текстовые форматы");

    const std::vector<std::pair<QString, QString>> cases = {
        {"C:\\Документы\\Report.DOCX", ".docx"},
        {"/data/archive.tar.gz", ".gz"},
        {"/data/folder.d/noext", ""},
        {"/data/.profile", ".profile"},
        {"mixed/path\\name.Pdf", ".pdf"},
        {"bare.txt", ".txt"},
        {"/data/dot.", "."},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(format_of(path), format) << path.toStdString();
}

TEST(DocumentText, PlainFormatsEndWithLineFeedAndBlank)
{
    test::ScratchDir dir;
    test::write_file(dir.file("a.txt"), "line 1\r\nline 2");
    test::write_file(dir.file("a.rtf"), R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2\par})");
    test::write_file(dir.file("a.csv"), "Вид объекта;Значение\r\nИНН ЮЛ;7707083893\r\n");
    test::write_file(dir.file("a.log"), "other\rformat");
    test::write_file(dir.file("empty.txt"), "");

    EXPECT_EQ(get_document_text(dir.file("a.txt"), TextOptions{}), "line 1\r\nline 2\n ");  // bytes decoded as they are
    // After the RTF word come two line feeds: one for its \par, then the common "\n " ending.
    EXPECT_EQ(get_document_text(dir.file("a.rtf"), TextOptions{}), "Привет\n\n ");
    // CSV row breaks become LF, and the file's own final break is kept, which is why it ends in
    // "\n\n ".
    EXPECT_EQ(get_document_text(dir.file("a.csv"), TextOptions{}), "Вид объекта;Значение\nИНН ЮЛ;7707083893\n\n ");
    // A lone CR in a .log file becomes LF, unlike the CR LF that the .txt case keeps.
    EXPECT_EQ(get_document_text(dir.file("a.log"), TextOptions{}), "other\nformat\n ");
    // Even an empty file gets the ending.
    EXPECT_EQ(get_document_text(dir.file("empty.txt"), TextOptions{}), "\n ");

    // Undecodable text gives empty text; an unreadable text file is an error for the caller.
    TextOptions strict;
    // A forced encoding is the only one tried, so these bytes cannot fall back to another code
    // page.
    strict.encoding = "utf-8";
    test::write_file(dir.file("bad.txt"), "\xFF\xFE\xFD");
    // Failed decoding is not an exception here; the result is the ending alone.
    EXPECT_EQ(get_document_text(dir.file("bad.txt"), strict), "\n ");
    // A missing .csv or .txt throws DocumentError, whereas unreadable office documents are logged
    // and give empty text (next test).
    EXPECT_THROW(get_document_text(dir.file("missing.csv"), TextOptions{}), DocumentError);
    EXPECT_THROW(get_document_text(dir.file("missing.txt"), TextOptions{}), DocumentError);
}

TEST(DocumentText, UnreadableOfficeDocumentIsLoggedAndEmpty)
{
    test::ScratchDir dir;
    // Archives by their signature, damaged after it.
    test::write_file(dir.file("broken.docx"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
    test::write_file(dir.file("broken.xlsx"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
    test::LogCapture logs;
    // A missing .xls is handled like a damaged archive: it is logged and gives the ending, and
    // nothing is thrown.
    for (const QString name : {"broken.docx", "broken.xlsx", "missing.xls"}) {
        EXPECT_EQ(get_document_text(dir.file(name), TextOptions{}), "\n ") << name.toStdString();
        // The log record names the full path, followed by ": " and the error text.
        EXPECT_TRUE(logs.contains("Error get document text " + dir.file(name).toStdString() + ": "))
            << name.toStdString();
    }
    // The failure is also logged with a traceback record.
    EXPECT_TRUE(logs.contains("Error traceback: "));
}

TEST(DocumentText, OutsideProgramRuns)
{
    // The arguments hold characters a shell would interpret; echo printing them verbatim shows
    // they are passed straight to the program. The last argument is the time limit.
    const ProgramRun ok = run_program("/bin/echo", {"a b;", "$(c)"}, 10000);
    EXPECT_TRUE(ok.finished);
    EXPECT_EQ(ok.output, "a b; $(c)\n");  // arguments reach the program as they are

    // A non-zero exit counts as unfinished, and the error holds both the exit code and what the
    // program wrote to stderr.
    const ProgramRun failed = run_program("/bin/sh", {"-c", "echo oops >&2; exit 3"}, 10000);
    EXPECT_FALSE(failed.finished);
    EXPECT_TRUE(failed.error.contains("code 3")) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.contains("oops"));

    // A limit of 200 runs out before sleep's five seconds are up, so the run is cut short and
    // reported as unfinished.
    const ProgramRun slow = run_program("/bin/sleep", {"5"}, 200);
    EXPECT_FALSE(slow.finished);
    EXPECT_TRUE(slow.error.contains("did not finish"));

    // A program that cannot be started gives an unfinished run, not an exception.
    EXPECT_FALSE(run_program("/nonexistent/program", {}, 1000).finished);
}

TEST(DocumentText, ChunksOfLargeFiles)
{
    test::ScratchDir dir;
    const QString path = dir.file("big.txt");
    // Rewrites the same file with the content, then collects in order every block the generator
    // passes to the callback; size is the block size in bytes.
    const auto chunks = [&](const QByteArray& content, qint64 size) {
        test::write_file(path, content);
        QStringList texts;
        file_chunks_generator(path, TextOptions{}, [&](const QString& text) { texts << text; }, size);
        return texts;
    };

    // Blocks end after a line break in their second half, else between two characters; the rest opens
    // the next block.
    const std::vector<std::tuple<QByteArray, qint64, QStringList>> cases = {
        {QString("абв").toUtf8(), 2, {"а", "б", "в"}},
        {QString("абв").toUtf8(), 3, {"а", "б", "в"}},
        {QString("абв").toUtf8(), 4, {"аб", "в"}},
        {QString("абв").toUtf8(), 1 << 20, {"абв"}},
        {QString("a😀b").toUtf8(), 4, {"a", "😀", "b"}},
        {QString("one\nдва\nthree\n").toUtf8(), 12, {"one\nдва\n", "three\n"}},
        {QString("ab\ncdefghij").toUtf8(), 8, {"ab\ncdefg", "hij"}},  // the line break is too early
        {"\xC7\xE0\xEC\xE5\xF2\xEA\xE8", 3, {"За", "ме", "тки"}},  // Windows-1251
    };
    // Worked: "абв" is six UTF-8 bytes, two per letter, so blocks of 2 or 3 bytes hold one letter
    // and blocks of 4 hold two. In "one\nдва\nthree\n" the second line break ends byte 11 of a
    // 12-byte block, past half, so the block ends there. In "ab\ncdefghij" the break ends byte 3
    // of 8, in the first half, so the block runs to 8 bytes.
    for (const auto& [content, size, expected] : cases)
        EXPECT_EQ(chunks(content, size), expected) << content.toStdString() << " in blocks of " << size;

    test::LogCapture logs;
    // Each block read is logged at debug level, which LogCapture switches on.
    chunks("abc", 2);
    EXPECT_TRUE(logs.contains("- Have read chunk in "));

    // An empty file gives no blocks at all, not one empty block.
    EXPECT_TRUE(chunks("", 4).isEmpty());
    // A missing file throws before any callback runs.
    EXPECT_THROW(file_chunks_generator(dir.file("missing.txt"), TextOptions{}, [](const QString&) {}, 4), DocumentError);
}

TEST(DocumentText, TextExportBesideTheDocument)
{
    // Only the last extension is replaced by ".txt". A document already ending in .txt, in any
    // letter case, keeps it and gains a second ".txt", so the export never takes the document's
    // own name. A name without an extension simply gains ".txt".
    const std::vector<std::pair<QString, QString>> names = {
        {"/d/report.docx", "/d/report.txt"},
        {"/d/archive.tar.gz", "/d/archive.tar.txt"},
        {"/d/notes.txt", "/d/notes.txt.txt"},
        {"/d/NOTES.TXT", "/d/NOTES.TXT.txt"},
        {"/d/README", "/d/README.txt"},
    };
    for (const auto& [document, exported] : names)
        EXPECT_EQ(text_export_path(document), exported) << document.toStdString();

    test::ScratchDir dir;
    test::write_file(dir.file("report.rtf"), R"({\rtf1 Report text\par})");
    // recognize_text_from_file both returns the text and writes it to the export path.
    const QString text = recognize_text_from_file(dir.file("report.rtf"), TextOptions{});
    EXPECT_EQ(text, "Report text\n\n ");
    EXPECT_EQ(test::read_file(dir.file("report.txt")), "Report text\n\n ");

    test::write_file(dir.file("notes1251.txt"), "\xC7\xE0\xEC\xE5\xF2\xEA\xE8");
    // With these trailing arguments the call also writes an export, as the checks below show.
    get_document_text(dir.file("notes1251.txt"), TextOptions{}, false, true);
    EXPECT_EQ(test::read_file(dir.file("notes1251.txt")), "\xC7\xE0\xEC\xE5\xF2\xEA\xE8");  // never rewritten
    // The export is written in UTF-8 although the document is in Windows-1251.
    EXPECT_EQ(QString::fromUtf8(test::read_file(dir.file("notes1251.txt.txt"))), "Заметки\n ");  // UTF-8
}

TEST(DocumentText, TextExportOfANameTooLongIsShortenedAndSaysSo)
{
    // Document names of 254 bytes, the export's own ".txt" added would pass the 255-byte limit; the
    // Cyrillic one is cut at a character (two bytes each), never inside one.
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(250, 'x') + ".txt", QString(228, 'x')},
        {QString(125, QChar(0x0436)) + ".txt", QString(114, QChar(0x0436))},
    };
    // Worked: "x" × 250 + ".txt" is 254 bytes. The suffix "…(сокращено).txt" takes 3 + 20 + 4 = 27
    // bytes, so 228 "x" fill the name to 255. In the Cyrillic case 114 letters of two bytes give
    // the same 228.
    for (const auto& [name, kept] : cases) {
        test::ScratchDir dir;
        // A fresh directory and record per case keep the two names apart.
        const TextExportRecord record(dir.file("settings/text_exports.json"));
        test::write_file(dir.file(name), "text");
        const QString written = save_text_export(dir.file(name), "text\n ", record);
        EXPECT_EQ(written, dir.file(kept + "…(сокращено).txt"));
        EXPECT_EQ(test::read_file(written), "text\n ");
        // The next free name is fitted the same way.
        test::write_file(written, "the user's own");
        const QString next = save_text_export(dir.file(name), "text\n ", record);
        // With " (2)" added, the name is cut again to exactly 255 bytes.
        EXPECT_EQ(QFile::encodeName(QFileInfo(next).fileName()).size(), 255);
        EXPECT_TRUE(next.endsWith("…(сокращено) (2).txt")) << next.toStdString();
    }
}

TEST(DocumentText, TextExportNeverReplacesOtherFiles)
{
    test::ScratchDir dir;
    const TextExportRecord record(dir.file("settings/text_exports.json"));
    test::write_file(dir.file("report.rtf"), R"({\rtf1 Report\par})");
    test::write_file(dir.file("report.txt"), "the user's own notes");

    // A file the program did not write keeps its name; the text goes to the next free one.
    EXPECT_EQ(save_text_export(dir.file("report.rtf"), "first\n ", record), dir.file("report (2).txt"));
    EXPECT_EQ(test::read_file(dir.file("report.txt")), "the user's own notes");
    // Its own export, unchanged since, is replaced in place.
    EXPECT_EQ(save_text_export(dir.file("report.rtf"), "second\n ", record), dir.file("report (2).txt"));
    EXPECT_EQ(test::read_file(dir.file("report (2).txt")), "second\n ");
    // Once edited by hand it is the user's.
    test::write_file(dir.file("report (2).txt"), "second, with my remarks");
    // The edited file is skipped, and numbering goes on with (3).
    EXPECT_EQ(save_text_export(dir.file("report.rtf"), "third\n ", record), dir.file("report (3).txt"));
    EXPECT_EQ(test::read_file(dir.file("report (2).txt")), "second, with my remarks");

    // Without a record nothing counts as the program's.
    EXPECT_EQ(save_text_export(dir.file("report.rtf"), "x", TextExportRecord(QString())), dir.file("report (4).txt"));

    // An export name that leads to the document itself is never written through.
    test::write_file(dir.file("data.csv"), "a;b");
    // data.txt is made a link to the document, so writing the export under that name would write
    // into data.csv.
    QFile::link(dir.file("data.csv"), dir.file("data.txt"));
    EXPECT_EQ(save_text_export(dir.file("data.csv"), "a;b\n ", record), dir.file("data (2).txt"));
    EXPECT_EQ(test::read_file(dir.file("data.csv")), "a;b");
}

TEST(DocumentText, LargeTextFilesAreReadInBlocks)
{
    const struct {
        const char* name;
        qint64 size;
        bool blocks;
    } cases[] = {
        {"notes.txt", TEXT_BLOCK_SIZE - 1, false}, {"notes.txt", TEXT_BLOCK_SIZE, true},
        {"table.csv", TEXT_BLOCK_SIZE, true},      {"data.log", TEXT_BLOCK_SIZE, true},
        {"report.pdf", TEXT_BLOCK_SIZE, false},   {"letter.rtf", TEXT_BLOCK_SIZE, false},
        {"report.pdf", CHUNK_SIZE, true},
    };
    // Text formats switch to blocks at TEXT_BLOCK_SIZE bytes, and one byte less is read whole. PDF
    // and RTF are still read whole at that size, and PDF is read in blocks at CHUNK_SIZE.
    for (const auto& c : cases)
        EXPECT_EQ(reads_in_blocks(c.name, c.size), c.blocks) << c.name << " " << c.size;
}
