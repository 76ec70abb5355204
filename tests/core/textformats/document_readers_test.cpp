/*
 * Tests how a file is matched to a document reader, with the content signature weighed before the
 * file ending, and what text comes out. get_document_text returns the text followed by "\n ". For
 * an unreadable file it logs an error and returns just "\n ", while read_document_text throws
 * DocumentError for the same file. Pictures are recognised unless TextOptions turns recognition
 * off.
 */
#include <gtest/gtest.h>

#include "documents/document_error.h"
#include "documents/document_readers.h"
#include "documents/document_text.h"
#include "log_capture.h"
#include "picture_builder.h"
#include "support/test_support.h"
#include "support/word_document_builder.h"

using namespace korval;

namespace {

// With recognition off, every picture case yields empty text, so the table below does not depend
// on recognition.
TextOptions without_recognition()
{
    TextOptions options;
    options.recognize_images = false;
    return options;
}

}  // namespace

TEST(DocumentReaders, ContentDecidesWhereItHasASignature)
{
    test::ScratchDir dir;
    const QByteArray png = test::encode_picture(test::scanned_word(), test::PictureFormat::Png);
    const QByteArray word = test::WordDocumentBuilder().eight_bit("\xCE\xCF\xC5\xD0\xC0\xD6\xC8\xDF\r").build();
    struct Case {
        const char* name;
        QByteArray content;
        DocumentKind kind;
        QString text;  // get_document_text without recognition
    };
    // Plain text stored under .doc, .docx, .xlsx or .pdf endings reads as OtherText, with "\r\n"
    // turned into "\n". The same kind of text under .txt is Txt instead.
    const std::vector<Case> cases = {
        {"ru.doc", word, DocumentKind::Doc, "ОПЕРАЦИЯ\n"},
        {"ru.xls", word, DocumentKind::Xls, ""},  // the ending chooses among formats sharing a signature
        {"ru.bin", word, DocumentKind::Doc, "ОПЕРАЦИЯ\n"},  // otherwise the container is looked into
        {"letter.doc", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2\par})", DocumentKind::Rtf, "Привет\n"},
        {"notes.doc", "ООО Ромашка, ИНН 7707083893\n", DocumentKind::OtherText, "ООО Ромашка, ИНН 7707083893\n"},
        {"notes.docx", "ООО Ромашка\r\n", DocumentKind::OtherText, "ООО Ромашка\n"},
        {"table.xlsx", "a;b\n", DocumentKind::OtherText, "a;b\n"},
        {"report.pdf", "just text\n", DocumentKind::OtherText, "just text\n"},
        {"scan.txt", png, DocumentKind::Picture, ""},
        {"scan.tif", QByteArray("II*\0\x08\0\0\0", 8), DocumentKind::Picture, ""},
        {"scan.jpeg", "\xFF\xD8\xFF\xE0", DocumentKind::Picture, ""},
        {"scan.png", png, DocumentKind::Picture, ""},
        {"BMW.txt", "BMW X5, VIN WBA00000000000000\n", DocumentKind::Txt, "BMW X5, VIN WBA00000000000000\n"},
        {"old.doc", QByteArray("\xFFWPC\x10\0\0\0\x01\x0A", 10), DocumentKind::Unsupported, ""},
        {"junk.doc", QByteArray("\x01\x02\0\0\x05\x06\x07\x08", 8), DocumentKind::Unsupported, ""},
    };
    for (const Case& c : cases) {
        test::write_file(dir.file(c.name), c.content);
        EXPECT_EQ(reader_for(dir.file(c.name)).kind, c.kind) << c.name;
        if (c.kind == DocumentKind::Xls)
            continue;  // not a workbook: the workbook reader's own failure
        // Every readable file's text comes back with "\n " appended.
        EXPECT_EQ(get_document_text(dir.file(c.name), without_recognition()), c.text + "\n ") << c.name;
    }
}

TEST(DocumentReaders, FilesOfNoFormatReadHereAreLoggedNotRead)
{
    test::ScratchDir dir;
    test::write_file(dir.file("old.doc"), QByteArray("\xFFWPC\x10\0\0\0\x01\x0A", 10));
    test::write_file(dir.file("junk.doc"), QByteArray("\x01\x02\0\0\x05\x06\x07\x08", 8));
    test::LogCapture logs;
    for (const char* name : {"old.doc", "junk.doc"}) {
        EXPECT_EQ(get_document_text(dir.file(name), TextOptions{}), "\n ");
        EXPECT_TRUE(logs.contains("Error get document text " + dir.file(name).toStdString())) << name;
        EXPECT_THROW(read_document_text(dir.file(name), TextOptions{}), DocumentError) << name;
    }
    // At least one of the two logged errors names the detected kind.
    EXPECT_TRUE(logs.contains("WordPerfect document"));
}

TEST(DocumentReaders, PictureUnderAnotherNameIsRecognised)
{
    test::ScratchDir dir;
    test::write_file(dir.file("scan.txt"), test::encode_picture(test::scanned_word(), test::PictureFormat::Png));
    // Default options keep recognition on, so a PNG stored under a .txt name still yields its
    // recognised word.
    EXPECT_TRUE(read_document_text(dir.file("scan.txt"), TextOptions{}).contains("Москва"));
}
