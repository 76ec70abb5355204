#include <random>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "documents/rtf_text.h"

using namespace korval;

TEST(RtfText, Conversion)
{
    struct Case {
        const char* source;
        QString expected;
    };
    const std::vector<Case> cases = {
        {R"({\rtf1 {\*\unknownword hidden}visible})", "visible"},
        {R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1 Times;}}Text})", "Text"},
        {R"({\rtf1 a{\fldinst HYPERLINK "http://x"}b})", "ab"},
        {R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}after})", "after"},
        {R"({\rtf1{\info{\title T}{\author A}}{\header H}Body\par})", "Body\n"},
        {R"(\'41)", "A"},
        {R"({\rtf1\uc1\u1055?\u1088?})", "Пр"},
        {R"({\rtf1\uc2\u1055ab c})", "П c"},
        {R"({\rtf1\uc1\u1055\'3f})", "П"},              // the stand-in may be an escape
        {R"({\rtf1\uc0\u1055?})", "П?"},
        {R"({\rtf1\uc1\u-3913?})", QString(QChar(0xF0B7))},  // negative codes count from 65536
        {"{\\rtf1\\uc1\\u1055\xF0\x9F\x98\x80x}", "Пx"},   // the stand-in is one character, not one code unit
        {R"({{\uc3}\u1055?x})", "П?x"},                    // \uc ends with its group; none skips nothing
        {R"(\ldblquote x\rdblquote)", "\u201Cx\u201D"},
        {R"(\lquote\rquote\emdash\endash\bullet)", "\u2018\u2019\u2014\u2013\u2022"},
        {R"(a\tab b\line c\sect d\page e)", "a\tb\nc\n\nd\n\ne"},
        {R"(\emspace\enspace\qmspace)", "\u2003\u2002\u2005"},
        {R"(a\~b\{\}\\)", "a\u00A0b{}\\"},
        {"a\r\nb\n\nc", "abc"},
        {"a}b", "ab"},                                 // an unmatched brace is ignored
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0})", "Пр"},
        {R"({\rtf1\ansi \'e9\'80})", "é€"},            // Windows-1252 without \ansicpg
        {R"({\rtf1\ansi\ansicpg1252 \'81})", "\u0081"},  // undefined in the code page: its own value
        {R"({\rtf1\PAR x\par})", "x\n"},                // control words are matched exactly
        {R"(\b1 bold\b0 \fs24 plain)", "boldplain"},     // the blank after a word belongs to it
        {R"(\'4)", "4"},                               // not an escape: control symbol "'" and the digit
        {"trailing\\", "trailing\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtf_to_text(QString::fromUtf8(c.source)), c.expected) << c.source;
}

TEST(RtfText, Destinations)
{
    for (const char* word : {"fonttbl", "fldinst", "maccPr", "xmlopen", "aftncn", "pict", "header"})
        EXPECT_TRUE(is_rtf_destination(QString(word))) << word;
    for (const char* word : {"maccpr", "par", "b", "fldrsltx", ""})
        EXPECT_FALSE(is_rtf_destination(QString(word))) << word;
    EXPECT_EQ(rtf_special_text(QString("ldblquote")), QString("\u201C"));
    EXPECT_TRUE(rtf_special_text(QString("bold")).isNull());
}

// The scanner must cut the source exactly as the token pattern does, match after match.
TEST(RtfText, ScannerMatchesTheTokenPattern)
{
    const QRegularExpression pattern(
        R"(\\([a-z]{1,32})(-?\d{1,10})?[ ]?|\\'([0-9a-f]{2})|\\([^a-z])|([{}])|[\r\n]+|(.))",
        QRegularExpression::CaseInsensitiveOption);
    ASSERT_TRUE(pattern.isValid());

    std::vector<QString> sources = {
        R"({\rtf1\ansi\ansicpg1251\deff0 {\fonttbl{\f0 Arial;}}\f0\fs24 \'cf\'f0\u-1234?\uc1 x})",
        R"(\abcdefghijklmnopqrstuvwxyzabcdefghij12 \x-12345678901 \y- \z-5\'zz\'A)",
        "\\\n\\\r\\ \\*\\~\\'\\\\{}\r\n\r \\u1055\xD0\x9F",
    };
    std::mt19937 random(20240613);
    const QString alphabet = QString::fromUtf8("\\\\\\'aZf09-  {}\r\n*~ПéЯ") + QString::fromUtf8("\xF0\x9F\x98\x80");
    for (int n = 0; n < 400; ++n) {
        QString source;
        for (int i = 0; i < 40; ++i) {
            const int index = std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random);
            QChar c = alphabet[index];
            if (c.isHighSurrogate() || c.isLowSurrogate())
                source += QString::fromUtf8("\xF0\x9F\x98\x80");  // whole pairs only
            else
                source += c;
        }
        sources.push_back(source);
    }

    for (const QString& source : sources) {
        RtfScanner scanner(source);
        RtfToken token;
        auto matches = pattern.globalMatch(source);
        qsizetype expected_start = 0;
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            ASSERT_EQ(match.capturedStart(), expected_start) << source.toStdString();  // matches are contiguous
            ASSERT_TRUE(scanner.next(token)) << source.toStdString();
            EXPECT_EQ(token.start, match.capturedStart()) << source.toStdString();
            EXPECT_EQ(token.length, match.capturedLength()) << source.toStdString();
            if (!match.captured(1).isNull()) {
                EXPECT_EQ(token.kind, RtfToken::Kind::Word);
                EXPECT_EQ(token.word.toString(), match.captured(1));
                EXPECT_EQ(token.has_argument, !match.captured(2).isNull());
                if (token.has_argument) {
                    EXPECT_EQ(token.argument, match.captured(2).toLongLong());
                }
            } else if (!match.captured(3).isNull()) {
                EXPECT_EQ(token.kind, RtfToken::Kind::Hex);
                EXPECT_EQ(token.hex, match.captured(3).toInt(nullptr, 16));
            } else if (!match.captured(4).isNull()) {
                EXPECT_EQ(token.kind, RtfToken::Kind::Symbol);
                EXPECT_EQ(token.character, match.captured(4).toUcs4().value(0));
            } else if (!match.captured(5).isNull()) {
                EXPECT_EQ(token.kind, RtfToken::Kind::Brace);
            } else if (!match.captured(6).isNull()) {
                EXPECT_EQ(token.kind, RtfToken::Kind::Char);
                EXPECT_EQ(token.character, match.captured(6).toUcs4().value(0));
            } else {
                EXPECT_EQ(token.kind, RtfToken::Kind::LineBreak);
            }
            expected_start = match.capturedEnd();
        }
        EXPECT_EQ(expected_start, source.size());
        EXPECT_FALSE(scanner.next(token));
    }
}
