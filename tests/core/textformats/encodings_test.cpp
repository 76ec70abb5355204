/*
 * Tests how bytes become text: the order in which code pages are tried, strict decoding that
 * rejects any byte or sequence the code page lacks, the fallback chain, the choice among
 * single-byte pages by the letters they produce, and encoding detection from a file's first line.
 * with_encoding builds options that force one code page, and the functions here then use that page
 * alone.
 */
#include <gtest/gtest.h>

#include "documents/document_text.h"
#include "documents/encodings.h"
#include "support/test_support.h"

using namespace korval;

namespace {

// Options with only the encoding set; everything else keeps its default.
TextOptions with_encoding(const QString& encoding)
{
    TextOptions options;
    options.encoding = encoding;
    return options;
}

}  // namespace

TEST(Encodings, OrderToTry)
{
    // By default UTF-8 comes first, then the single-byte pages; a forced encoding replaces the
    // whole list.
    EXPECT_EQ(available_encodings(TextOptions{}),
              (QStringList{"utf-8", "1251", "cp1252", "866", "ANSI"}));
    EXPECT_EQ(available_encodings(with_encoding("866")), QStringList{"866"});
}

TEST(Encodings, StrictDecoding)
{
    struct Case {
        const char* encoding;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"utf-8", "\xD0\x9F\xD1\x80\xD0\xB8", QString("При")},
        {"utf-8", "\xEF\xBB\xBF" "abc", QString("abc")},  // byte order mark dropped
        {"utf-8", "a\xFF", std::nullopt},
        {"utf-8", "\xC0\xAF", std::nullopt},          // overlong "/"
        {"utf-8", "\xED\xA0\x80", std::nullopt},      // surrogate
        {"utf-8", "\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"utf-8", "abc\xD0", std::nullopt},           // cut off
        {"utf-8", "\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"1251", "\xCF\xF0\x88", QString("Пр€")},
        {"1251", "ab\x98", std::nullopt},
        {"cp1252", "\x80\xE9\x9E", QString("€éž")},
        {"cp1252", "\x81", std::nullopt},
        {"cp1252", "\x8D", std::nullopt},
        {"cp1252", "\x8F", std::nullopt},
        {"cp1252", "\x90", std::nullopt},
        {"cp1252", "\x9D", std::nullopt},
        {"866", "\x8F\xE0\x98", QString("ПрШ")},
        {"ANSI", "\xCF\xF0", QString("Пр")},  // Windows-1251 outside Windows
        {"koi8-r", "abc", std::nullopt},
    };
    // Strict decoding gives nullopt rather than replacement characters. In UTF-8, overlong forms,
    // surrogates, code points above U+10FFFF and cut-off sequences all fail. In cp1252, its five
    // undefined bytes fail, and an unknown encoding name fails too.
    for (const Case& c : cases)
        EXPECT_EQ(decode_strict(c.bytes, c.encoding), c.expected) << c.encoding << " " << c.bytes.toHex().constData();

    // Code page 866 reads every byte.
    QByteArray all(256, '\0');
    // Every byte value appears once, to show code page 866 maps all 256 values.
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    ASSERT_TRUE(decode_strict(all, "866").has_value());
    // A size of 256 means each byte became exactly one UTF-16 unit.
    EXPECT_EQ(decode_strict(all, "866")->size(), 256);
}

TEST(Encodings, ChainFallsBackInOrder)
{
    // With defaults, UTF-8 rejects these bytes and 1251, next in the chain, reads them.
    EXPECT_EQ(decode_with_chain("\xCF\xF0", TextOptions{}), QString("Пр"));
    // When a forced encoding fails, the chain ends and gives nullopt.
    EXPECT_EQ(decode_with_chain("\x98", with_encoding("1251")), std::nullopt);
    // A forced encoding is never second-guessed by the letters.
    EXPECT_EQ(decode_with_chain("b\xE9" "b\xE9", with_encoding("1251")), QString("bйbй"));
}

TEST(Encodings, LettersChooseAmongTheSingleByteCodePages)
{
    // Builds single-byte data by arithmetic rather than through a codec. ASCII is copied. For
    // 1251, А..я start at 0xC0, with Ё at 0xA8 and ё at 0xB8. For 866, А..п start at 0x80 and р..я
    // at 0xE0. Example: П (U+041F) is 0xC0 + 0xF = 0xCF in 1251 and 0x80 + 0xF = 0x8F in 866.
    const auto encoded = [](const QString& text, const char* code_page) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80) {
                bytes += static_cast<char>(u);
            } else if (std::string(code_page) == "1251") {
                bytes += static_cast<char>(u == 0x0401 ? 0xA8 : u == 0x0451 ? 0xB8 : 0xC0 + (u - 0x0410));
            } else {  // code page 866
                bytes += static_cast<char>(u >= 0x0440 ? 0xE0 + (u - 0x0440) : 0x80 + (u - 0x0410));
            }
        }
        return bytes;
    };
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"b\xE9" "b\xE9", "bébé"},
        {"Caf\xE9 cr\xE8me br\xFBl\xE9" "e", "Café crème brûlée"},
        {"M\xFCller, Stra\xDF" "e 5, K\xF6ln", "Müller, Straße 5, Köln"},
        {encoded("ОПЕРАЦИЯ по счету ООО Ромашка", "1251"), "ОПЕРАЦИЯ по счету ООО Ромашка"},
        {encoded("Ёлкин и сыновья", "1251"), "Ёлкин и сыновья"},
        {encoded("Договор с ООО Vector, г. Москва", "1251"), "Договор с ООО Vector, г. Москва"},
        {encoded("Шапка и шуба", "866"), "Шапка и шуба"},    // 0x98 is no Windows-1251 byte
        {encoded("Привет, мир", "866"), "Привет, мир"},      // every byte is one in Windows-1251 too
        {"\xA9 2020 \x96 \xAB\xBB", "© 2020 – «»"},           // no letters: Windows-1251, the first
    };
    // When several single-byte pages can decode the bytes, the letters decide: accented Latin
    // words go to cp1252, and Cyrillic goes to 1251 or 866.
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(decode_with_chain(bytes, TextOptions{}), expected) << bytes.toHex().constData();

    // Text files read whole go the same way.
    test::ScratchDir dir;
    test::write_file(dir.file("western.txt"), "b\xE9" "b\xE9\n");
    test::write_file(dir.file("western.csv"), "Nom;Ville\nb\xE9" "b\xE9;Li\xE8ge\n");
    // Whole-file reads make the same choice; the ending comes after each file's own final line
    // feed.
    EXPECT_EQ(get_document_text(dir.file("western.txt"), TextOptions{}), "bébé\n\n ");
    EXPECT_EQ(get_document_text(dir.file("western.csv"), TextOptions{}), "Nom;Ville\nbébé;Liège\n\n ");
}

TEST(Encodings, SameCyrillicTextFromUtf8AndWindows1251UnderAuto)
{
    test::ScratchDir dir;
    const QString text = "ООО «Ромашка», Иванов Иван\nг. Москва";
    test::write_file(dir.file("utf8.txt"), text.toUtf8());
    QByteArray cp1251;
    // Hand-made Windows-1251: А..я by offset from 0xC0, while guillemets and ASCII are written as
    // their own code values in one byte.
    for (const QChar c : text) {
        // Windows-1251: А-я are 0xC0-0xFF, « » are 0xAB, 0xBB.
        const char16_t u = c.unicode();
        if (u >= 0x0410 && u <= 0x044F)
            cp1251 += static_cast<char>(0xC0 + (u - 0x0410));
        else if (u == 0x00AB || u == 0x00BB)
            cp1251 += static_cast<char>(u);
        else
            cp1251 += static_cast<char>(u);
    }
    test::write_file(dir.file("cp1251.txt"), cp1251);
    test::write_file(dir.file("cp1251.csv"), cp1251);

    // Detection returns the chosen code page's name, as used in available_encodings.
    EXPECT_EQ(encoding_detect(dir.file("utf8.txt"), TextOptions{}), QString("utf-8"));
    EXPECT_EQ(encoding_detect(dir.file("cp1251.txt"), TextOptions{}), QString("1251"));
    EXPECT_EQ(get_document_text(dir.file("utf8.txt"), TextOptions{}), text + "\n ");
    EXPECT_EQ(get_document_text(dir.file("cp1251.txt"), TextOptions{}), text + "\n ");
    EXPECT_EQ(get_document_text(dir.file("cp1251.csv"), TextOptions{}), text + "\n ");
}

TEST(Encodings, ForcedEncodingIsNotDetected)
{
    test::ScratchDir dir;
    test::write_file(dir.file("utf8.txt"), QString("Пир").toUtf8());  // D0 9F D0 B8 D1 80
    // Forced 866 turns each of the six UTF-8 bytes into one character, so no detection overrides
    // the setting.
    EXPECT_EQ(get_document_text(dir.file("utf8.txt"), with_encoding("866")), QString("╨Я╨╕╤А\n "));
    // The forced name comes back because both 866 and 1251 can decode these bytes.
    EXPECT_EQ(encoding_detect(dir.file("utf8.txt"), with_encoding("866")), QString("866"));
    EXPECT_EQ(encoding_detect(dir.file("utf8.txt"), with_encoding("1251")), QString("1251"));
}

TEST(Encodings, DetectionLooksAtTheFirstFiftyCharactersOfTheFirstLine)
{
    test::ScratchDir dir;
    // Sixty ASCII characters, then a Windows-1251 word on the same line: UTF-8 reads the first fifty.
    test::write_file(dir.file("late.csv"), QByteArray(60, 'a') + " \xCF\xF0\xE8\xE2\xE5\xF2\n");
    // Only the first fifty characters of the first line are decoded, all ASCII here, so UTF-8
    // passes.
    EXPECT_EQ(encoding_detect(dir.file("late.csv"), TextOptions{}), QString("utf-8"));
    // The whole file still decides how it is read.
    EXPECT_EQ(read_text_file(dir.file("late.csv"), TextOptions{}), QString(60, 'a') + " Привет\n");

    test::write_file(dir.file("early.csv"), "ab\xCF\n");
    // A byte that is not UTF-8 inside the first fifty characters makes detection fall to 1251.
    EXPECT_EQ(encoding_detect(dir.file("early.csv"), TextOptions{}), QString("1251"));
    // Only the first line counts: a later byte that is not UTF-8 does not change the answer.
    test::write_file(dir.file("second.csv"), "abc\n\xCF");
    EXPECT_EQ(encoding_detect(dir.file("second.csv"), TextOptions{}), QString("utf-8"));

    test::write_file(dir.file("none.csv"), "\x98");
    // Forcing still checks the bytes: 1251 cannot decode 0x98, so detection gives nullopt rather
    // than the forced name.
    EXPECT_EQ(encoding_detect(dir.file("none.csv"), with_encoding("1251")), std::nullopt);
}
