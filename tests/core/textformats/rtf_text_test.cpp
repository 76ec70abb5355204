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
        {R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}after})", "shownafter"},
        {R"({\rtf1{\info{\title T}{\author A}}{\header H}Body\par})", "Body\nH\n"},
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
        {R"(307\_63\_31)", "307-63-31"},               // non-breaking hyphens
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtf_to_text(QString::fromUtf8(c.source)), c.expected) << c.source;
}

namespace {

struct RtfCase {
    const char* source;
    QString expected;
};

void expect_text(const std::vector<RtfCase>& cases)
{
    for (const RtfCase& c : cases)
        EXPECT_EQ(rtf_to_text(QString::fromUtf8(c.source)), c.expected) << c.source;
}

}  // namespace

TEST(RtfText, TablesAndFields)
{
    expect_text({
        // Cells end with a tab, rows with a line feed (in place of the last cell's tab).
        {R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl foo\cell bar\cell\row)"
         R"(\trowd\cellx1000\cellx2000\pard\intbl 1\cell 1\cell\row\pard after\par})",
         "foo\tbar\n1\t1\nafter\n"},
        {R"({\rtf1\trowd\pard\intbl{a\cell}{\cell}{\trowd\row}})", "a\t\n"},
        // A table nested in the first cell of the outer row: its row ends in its properties group, its
        // text stands outside, and the copy for readers without nested tables is left out.
        {R"({\rtf1\trowd\pard\intbl\itap2 in1\nestcell in2\nestcell{\*\nesttableprops\trowd\cellx500\nestrow})"
         R"({\nonesttables\par}\pard\intbl\itap1\cell out\cell\row})",
         "in1\tin2\n\tout\n"},
        // Field results (hyperlink texts, page numbers) are text; the instructions are not.
        {R"({\rtf1 see {\field{\*\fldinst{HYPERLINK "http://x.ru/"}}{\fldrslt{\ul\cf2 x.ru}}} now})",
         "see x.ru now"},
        {R"({\rtf1{\field{\*\fldinst PAGE}{\*\fldrslt 7}}|{\*\unknown{\fldrslt no}}})", "7|"},
        {R"({\rtf1 a{\fldinst b}{\*\field{\*\fldinst c}{\fldrslt d}}})", "ad"},
    });
}

TEST(RtfText, CodePagesOfFonts)
{
    const char* table = R"({\fonttbl{\f0\fnil Arial;}{\f1\fcharset204 A;}{\f2\fcharset238 A;}{\f3\fcharset161 A;})"
                        R"({\f4\fcharset162 A;}{\f5\fcharset177 A;}{\f6\fcharset178 A;}{\f7\fcharset186 A;})"
                        R"({\f8\fcharset163 A;}{\f9\fcharset222 A;}{\f10\fcharset128 A;}{\f11\fcharset134 A;})"
                        R"({\f12\fcharset129 A;}{\f13\fcharset136 A;}{\f14\fcharset204\cpg1250 A;})"
                        R"({\f15\fswiss\fcharset204{\*\panose 020b0604020202020204}{\*\falt Arial Cyr}Arial;}})";
    struct Case {
        std::string body;
        QString expected;
    };
    const std::vector<Case> cases = {
        {R"({\f1 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},   // no \ansicpg: the font's charset decides
        {R"({\f2 \'a3\'f3d\'9f})", "Łódź"},
        {R"({\f3 \'c1\'e8\'de\'ed\'e1})", "Αθήνα"},
        {R"({\f4 I\'fe\'fdk})", "Işık"},
        {R"({\f5 \'f9\'ec\'e5\'ed})", "שלום"},
        {R"({\f6 \'d3\'e1\'c7\'e3})", "سلام"},
        {R"({\f7 \'c0\'feuolas})", "Ąžuolas"},
        {R"({\f8 \'f0\'f4ng})", "đông"},
        {R"({\f9 \'e4\'b7\'c2})", "ไทย"},
        {R"({\f10 \'82\'a0\'83A\'b1})", "あアｱ"},  // a trail byte may stand as a plain character
        {R"({\f10 \'83\\})", "ソ"},                // or as an escaped backslash
        {R"({\f11 \'d6\'d0\'ce\'c4})", "中文"},
        {R"({\f12 \'c7\'d1\'b1\'b9})", "한국"},
        {R"({\f13 \'a4\'a4\'a4\'e5})", "中文"},
        {R"({\f14 \'a3})", "Ł"},                   // \cpg over \fcharset
        {R"({\f15 \'cf})", "П"},
        {R"(\f1 \'cf{\f0 \'cf}\'cf\plain\'cf)", "ПÏПÏ"},  // the font ends with its group, and with \plain
        {R"({\f10 \uc2\u12354\'82\'a0\'82\'a0})", "ああ"},  // a stand-in pair is skipped whole
        {R"({\f10 \'82}x)", "\uFFFDx"},            // a lead byte without its trail
    };
    for (const Case& c : cases) {
        const std::string source = std::string(R"({\rtf1\ansi\deff0)") + table + c.body + "}";
        EXPECT_EQ(rtf_to_text(QString::fromStdString(source)), c.expected) << c.body;
    }

    expect_text({
        // A Cyrillic font wins over the code page the document declares; other fonts follow the document.
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 Times;}{\f1\fcharset204 Times;}}\f1 \'cf{\f0 \'cf}})", "ПÏ"},
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Times;}{\f1\fcharset1 Arial;}}\f0 \'cf\f1 \'cf})", "ПП"},
        // The default font, also in the flat form of the font table.
        {R"({\rtf1\ansi\deff1{\fonttbl\f0\fcharset0 Times;\f1\fcharset204 Arial;}\'cf})", "П"},
        {R"({\rtf1\ansi\ansicpg932 \'82\'a0})", "あ"},
        {R"({\rtf1\pc \'8f})", "Å"},
        {R"({\rtf1\ansi\ansicpg99999 \'e9})", "é"},   // a code page nobody knows: Windows-1252
    });
}

TEST(RtfText, RawDataAndDeepNesting)
{
    expect_text({
        // Raw bytes are skipped whole, braces among them.
        {R"(a{\pict\bin2 }}b}c)", "ac"},
        {R"(a{\pict\bin99999 x})", "a"},
        {R"(a\bin0 b)", "ab"},
    });

    // Far deeper than any real document: the text stays, the state of every group is restored.
    const QString deep = QString("{").repeated(100000) + "text" + QString("}").repeated(100000) + "after";
    EXPECT_EQ(rtf_to_text(deep), "textafter");
    const QString hidden = R"({\*\x)" + QString("{").repeated(5000) + "hidden" + QString("}").repeated(5000) + "}shown";
    EXPECT_EQ(rtf_to_text(hidden), "shown");
    const QString inner = QString("{").repeated(5000) + R"({\fonttbl x}y{\*\z w}z)" + QString("}").repeated(5000) + "!";
    EXPECT_EQ(rtf_to_text(inner), "yz!");
}

// Headers, footers, notes and comments follow the body by kind, each ending its line, as Word
// documents are read; a text box's text stays where its shape is.
TEST(RtfText, PartsAfterTheBodyAndShapeText)
{
    expect_text({
        {R"({\rtf1{\footer F1}{\headerl H1}Body{\footnote\pard {\super\chftn} Note one}.{\headerr H2}\par})",
         "Body.\nH1\nH2\nF1\n Note one\n"},
        {R"({\rtf1 a{\footnote\ftnalt End}b{\footnote Foot}{\*\annotation{\*\atnid X}Remark}\par})",
         "ab\nFoot\nEnd\nRemark\n"},
        {R"({\rtf1 x{\shp{\*\shpinst\shpleft0{\sp{\sn f}{\sv 1}}{\shptxt Box text\par}}{\shprslt Box text}}y})",
         "xBox text\ny"},
        {R"({\rtf1{\header\trowd A\cell B\cell\row}Body})", "Body\nA\tB\n"},
        {R"({\rtf1{\fonttbl{\header no}}{\*\unknown{\footer no}}Body})", "Body"},
    });
}

TEST(RtfText, Destinations)
{
    for (const char* word : {"fonttbl", "fldinst", "maccPr", "xmlopen", "aftncn", "pict", "header"})
        EXPECT_TRUE(is_rtf_destination(QString(word))) << word;
    for (const char* word : {"maccpr", "par", "b", "fldrslt", "field", ""})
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
