/*
 * Checks that word_binary_text turns binary Word documents into plain text, and that a file it
 * cannot read ends in a DocumentError whose message names the reason. WordDocumentBuilder chains
 * settings and pieces of text, and build() gives the file bytes. The last test reads real fixtures
 * through get_document_text instead. In every expected string, a paragraph mark \r comes out as a
 * newline.
 */
#include <gtest/gtest.h>

#include "documents/document_error.h"
#include "documents/document_text.h"
#include "documents/office/word_binary.h"
#include "support/compound_file_writer.h"
#include "support/test_support.h"
#include "support/word_document_builder.h"

using namespace korval;
using test::WordDocumentBuilder;

namespace {

// Windows-1251 bytes of a Russian text (ASCII passes as it is).
QByteArray cp1251(const QString& text)
{
    // One byte goes out per UTF-16 unit. А..я form one unbroken run in both encodings, so 'О'
    // (U+041E) gives 0xC0 + 0x0E = 0xCE. Ё, ё and № lie outside that run and get their own bytes.
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0410 && u <= 0x044F)
            bytes += static_cast<char>(0xC0 + (u - 0x0410));
        else if (u == 0x2116)
            bytes += '\xB9';  // "№"
        else if (u == 0x0401 || u == 0x0451)
            bytes += static_cast<char>(u == 0x0401 ? 0xA8 : 0xB8);
        else
            bytes += static_cast<char>(u);
    }
    return bytes;
}

}  // namespace

TEST(WordBinary, EightBitPiecesInTheDocumentsCodePageAndUnicodePieces)
{
    struct Case {
        const char* what;
        WordDocumentBuilder document;
        QString expected;
    };
    // Cyrillic goes in as Windows-1251 bytes through cp1251. The Western case goes in as raw
    // single bytes that must come out as é, è and û. The fast-saved case splits one paragraph over
    // two eight-bit pieces that must join with no gap.
    const std::vector<Case> cases = {
        {"Russian document",
         WordDocumentBuilder().language(0x0419).eight_bit(cp1251("ОПЕРАЦИЯ по счету\r")).unicode("Иванов Ёлкин 𝄞\r"),
         "ОПЕРАЦИЯ по счету\nИванов Ёлкин 𝄞\n"},
        // A language that names no Cyrillic code page: the letters show the text is Russian.
        {"Russian text, English language",
         WordDocumentBuilder().language(0x0409).eight_bit(cp1251("ОПЕРАЦИЯ по счету ООО \"Ромашка\"\r")),
         "ОПЕРАЦИЯ по счету ООО \"Ромашка\"\n"},
        {"Western text", WordDocumentBuilder().language(0x0409).eight_bit("b\xE9" "b\xE9 cr\xE8me br\xFBl\xE9" "e\r"),
         "bébé crème brûlée\n"},
        {"Word 95", WordDocumentBuilder().word95().language(0x0419).eight_bit(cp1251("Договор поставки № 5\r")),
         "Договор поставки № 5\n"},
        {"Word 95 saved fast",
         WordDocumentBuilder().fast_saved().language(0x0419).eight_bit(cp1251("Договор ")).eight_bit(cp1251("поставки\r")),
         "Договор поставки\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_binary_text(c.document.build()), c.expected) << c.what;
}

TEST(WordBinary, MarksBecomePlainText)
{
    // From \x13 to \x14 a field's instruction is dropped, and from \x14 to \x15 its result is
    // kept. One \x07 gives a tab, and a doubled \x07 gives a tab and a newline. \x0B and \x0C
    // become newlines and \x1E becomes a hyphen, while \x1F, \x01, \x08 and \x02 vanish. The
    // literals are split after \x07 and \x1E, and the 1 is written \x31, because a hex escape
    // would swallow the hex digits after it.
    const QByteArray document =
        WordDocumentBuilder()
            .unicode(QString::fromUtf16(u"Сайт: \x13 HYPERLINK \"http://romashka.ru\" \x14romashka.ru\x15, "
                                        u"\x13 PAGE \x14\x31\x15\r"
                                        u"ИНН\x07" u"7707083893\x07\x07"
                                        u"строка\x0Bвторая\x0C"
                                        u"пере\x1Fнос 307\x1E" u"63\x01\x08\t31\x02\r"))
            .build();
    EXPECT_EQ(word_binary_text(document),
              "Сайт: romashka.ru, 1\nИНН\t7707083893\t\nстрока\nвторая\nперенос 307-63\t31\n");
}

TEST(WordBinary, FootnotesAndHeadersFollowTheMainText)
{
    const QString main = "Основной текст\r";
    const QString footnote = "\x02 Сноска ООО Ромашка\r";
    const QString header = "Колонтитул info@romashka.ru\r";
    // The last story ends with one paragraph mark more than its length counts.
    const QByteArray document = WordDocumentBuilder()
                                    .unicode(main + footnote + header + "\r")
                                    .stories(static_cast<std::uint32_t>(footnote.size()),
                                             static_cast<std::uint32_t>(header.size()))
                                    .build();
    // The footnote's leading \x02 is dropped, leaving its space. The extra paragraph mark after
    // the last story gives the second trailing newline.
    EXPECT_EQ(word_binary_text(document), "Основной текст\n Сноска ООО Ромашка\nКолонтитул info@romashka.ru\n\n");
}

TEST(WordBinary, RefusesWhatItCannotRead)
{
    const QByteArray good = WordDocumentBuilder().unicode("Текст\r").build();
    QByteArray piece_outside = good;
    // The first piece's file offset, moved beyond the document stream.
    const qsizetype descriptors = piece_outside.lastIndexOf(QByteArray("\x00\x00\x00\x08\x00\x00", 6));
    ASSERT_GT(descriptors, 0);
    piece_outside[static_cast<int>(descriptors + 4)] = '\x7F';

    struct Case {
        const char* what;
        QByteArray file;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"encrypted", WordDocumentBuilder().unicode("Секрет\r").encrypted().build(), "encrypted"},
        {"not a compound file", "{\\rtf1 hello}", "not a compound document"},
        {"a workbook", test::compound_file_with({{"Workbook", QByteArray(100, '\x01')}}), "no Word document"},
        {"no Word signature", test::compound_file_with({{"WordDocument", QByteArray(1000, '\x01')}}), "damaged"},
        {"piece outside its stream", piece_outside, "outside"},
    };
    for (const Case& c : cases) {
        // A return counts as a failure. A DocumentError must carry the case's fragment, and any
        // other exception leaves the loop and fails the whole test.
        try {
            word_binary_text(c.file);
            ADD_FAILURE() << c.what << ": read";
        } catch (const DocumentError& e) {
            EXPECT_TRUE(std::string(e.what()).find(c.message) != std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(WordBinary, DocumentsWrittenByWord)
{
    // Hyphenated tokens stay whole, one paragraph a line.
    const QString text = get_document_text(test::fixture("textformats/contract.doc"), TextOptions{});
    EXPECT_TRUE(text.contains("адрес электронной почты info@vector-group.com, телефон 307-63-31, расчетный счет"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n "));
    const QString short_text = get_document_text(test::fixture("textformats/short.doc"), TextOptions{});
    EXPECT_TRUE(short_text.contains("ИП Иванов Иван Иванович, адрес электронной почты info@vector-group.com, телефон"))
        << short_text.toStdString();
}
