#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "documents/doc_text.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/document_text.h"
#include "log_capture.h"
#include "support/test_support.h"

using namespace korval;

TEST(DocumentFormat, FormatsAndExtensions)
{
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
    EXPECT_EQ(get_document_text(dir.file("a.rtf"), TextOptions{}), "Привет\n\n ");
    EXPECT_EQ(get_document_text(dir.file("a.csv"), TextOptions{}), "Вид объекта;Значение\nИНН ЮЛ;7707083893\n\n ");
    EXPECT_EQ(get_document_text(dir.file("a.log"), TextOptions{}), "other\nformat\n ");
    EXPECT_EQ(get_document_text(dir.file("empty.txt"), TextOptions{}), "\n ");

    // Undecodable text gives empty text; an unreadable text file is an error for the caller.
    TextOptions strict;
    strict.encoding = "utf-8";
    test::write_file(dir.file("bad.txt"), "\xFF\xFE\xFD");
    EXPECT_EQ(get_document_text(dir.file("bad.txt"), strict), "\n ");
    EXPECT_THROW(get_document_text(dir.file("missing.csv"), TextOptions{}), DocumentError);
    EXPECT_THROW(get_document_text(dir.file("missing.txt"), TextOptions{}), DocumentError);
}

TEST(DocumentText, UnreadableOfficeDocumentIsLoggedAndEmpty)
{
    test::ScratchDir dir;
    test::write_file(dir.file("broken.docx"), "not a zip archive");
    test::write_file(dir.file("broken.xlsx"), "not a zip archive");
    test::LogCapture logs;
    for (const QString name : {"broken.docx", "broken.xlsx", "missing.xls"}) {
        EXPECT_EQ(get_document_text(dir.file(name), TextOptions{}), "\n ") << name.toStdString();
        EXPECT_TRUE(logs.contains("Error get document text " + dir.file(name).toStdString() + ": "))
            << name.toStdString();
    }
    EXPECT_TRUE(logs.contains("Error traceback: "));
}

TEST(DocumentText, LegacyWordDocuments)
{
    // antiword without line wrapping: tokens with hyphens stay whole, one paragraph a line.
    const QString text = get_document_text(test::fixture("textformats/contract.doc"), TextOptions{});
    EXPECT_TRUE(text.contains("адрес электронной почты info@vector-group.com, телефон 307-63-31, расчетный счет"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n "));

    // antiword refuses very short documents; catdoc reads them.
    const QString short_text = doc_text(test::fixture("textformats/short.doc"));
    EXPECT_TRUE(short_text.contains("ИП Иванов Иван Иванович, адрес электронной почты info@vector-group.com, телефон"))
        << short_text.toStdString();

    test::ScratchDir dir;
    EXPECT_THROW(doc_text(dir.file("missing.doc")), DocumentError);
}

TEST(DocumentText, OutsideProgramRuns)
{
    const ProgramRun ok = run_program("/bin/echo", {"a b;", "$(c)"}, 10000);
    EXPECT_TRUE(ok.finished);
    EXPECT_EQ(ok.output, "a b; $(c)\n");  // arguments reach the program as they are

    const ProgramRun failed = run_program("/bin/sh", {"-c", "echo oops >&2; exit 3"}, 10000);
    EXPECT_FALSE(failed.finished);
    EXPECT_TRUE(failed.error.contains("code 3")) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.contains("oops"));

    const ProgramRun slow = run_program("/bin/sleep", {"5"}, 200);
    EXPECT_FALSE(slow.finished);
    EXPECT_TRUE(slow.error.contains("did not finish"));

    EXPECT_FALSE(run_program("/nonexistent/program", {}, 1000).finished);
}

TEST(DocumentText, ChunksOfLargeFiles)
{
    test::ScratchDir dir;
    const QString path = dir.file("big.txt");
    test::write_file(path, QString("абв").toUtf8());  // six bytes

    const auto chunks = [&](qint64 size) {
        QStringList texts;
        file_chunks_generator(path, TextOptions{}, [&](const QString& text) { texts << text; }, size);
        return texts;
    };
    EXPECT_EQ(chunks(2), (QStringList{"а", "б", "в"}));
    EXPECT_EQ(chunks(4), (QStringList{"аб", "в"}));
    // A letter cut at a block end makes that block fall back to Windows-1251.
    EXPECT_EQ(chunks(3), (QStringList{"Р°Р", "±РІ"}));
    EXPECT_EQ(chunks(1 << 20), QStringList{"абв"});

    test::LogCapture logs;
    chunks(2);
    EXPECT_TRUE(logs.contains("- Have read chunk in "));

    test::write_file(dir.file("empty.txt"), "");
    QStringList none;
    file_chunks_generator(dir.file("empty.txt"), TextOptions{}, [&](const QString& text) { none << text; }, 4);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_THROW(file_chunks_generator(dir.file("missing.txt"), TextOptions{}, [](const QString&) {}, 4), DocumentError);
}

TEST(DocumentText, TextExportBesideTheDocument)
{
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
    const QString text = recognize_text_from_file(dir.file("report.rtf"), TextOptions{});
    EXPECT_EQ(text, "Report text\n\n ");
    EXPECT_EQ(test::read_file(dir.file("report.txt")), "Report text\n\n ");

    test::write_file(dir.file("notes1251.txt"), "\xC7\xE0\xEC\xE5\xF2\xEA\xE8");
    get_document_text(dir.file("notes1251.txt"), TextOptions{}, false, true);
    EXPECT_EQ(test::read_file(dir.file("notes1251.txt")), "\xC7\xE0\xEC\xE5\xF2\xEA\xE8");  // never rewritten
    EXPECT_EQ(QString::fromUtf8(test::read_file(dir.file("notes1251.txt.txt"))), "Заметки\n ");  // UTF-8
}
