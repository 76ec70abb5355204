#include "documents/csv_dialect.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

TEST(CsvDialect, SeparatorIsGuessedFromTheSample) {
    struct Case {
        const char* name;
        QString sample;
        std::optional<QChar> delimiter;
    };
    const std::vector<Case> cases = {
        {"semicolon", QStringLiteral("Фамилия;Имя;Телефон\nИванов;Иван;123\n"), QChar(';')},
        {"comma", QStringLiteral("name,city\nIvan,Moscow\nPetr,Tver\n"), QChar(',')},
        {"tab", QStringLiteral("a\tb\tc\n1\t2\t3\n"), QChar('\t')},
        // Decimal commas in the rows do not outvote the separator of every line.
        {"decimal commas", QStringLiteral("Имя;Сумма\nИван;1,5\nПетр;22,75\n"), QChar(';')},
        // Separators inside quotes do not count.
        {"quoted commas", QStringLiteral("\"a,b\";c\n\"d,e\";f\n"), QChar(';')},
        // Commas in varying numbers: the consistent semicolon wins.
        {"mixed", QStringLiteral("a;b,c\nd;e\nf;g,h,i\n"), QChar(';')},
        {"one column", QStringLiteral("Фамилия Имя\nИванов Иван\n"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto dialect = sniff_csv_dialect(c.sample);
        ASSERT_EQ(dialect.has_value(), c.delimiter.has_value()) << c.name;
        if (dialect) {
            EXPECT_EQ(dialect->delimiter, *c.delimiter) << c.name;
        }
    }
}

TEST(CsvDialect, ACutSampleDropsItsPartialLastLine) {
    // Cut in the third line before its semicolon: counted, it would tie the comma with the semicolon.
    const QString sample = QStringLiteral("a,b;c\nd;e\nf,g");
    EXPECT_EQ(sniff_csv_dialect(sample, false)->delimiter, QChar(';'));
    EXPECT_EQ(sniff_csv_dialect(sample, true)->delimiter, QChar(','));
}

TEST(CsvDialect, RecordsAreReadWithTheDialect) {
    const CsvDialect tabs{QChar('\t')};
    const QString text = QStringLiteral("a\t\"b\tc\"\t\"say \"\"hi\"\"\"\r\n\r\n\"multi\nline\"\tx\n");
    const std::vector<QStringList> records = parse_csv(text, tabs);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (QStringList{"a", "b\tc", "say \"hi\""}));
    EXPECT_TRUE(records[1].isEmpty());
    EXPECT_EQ(records[2], (QStringList{"multi\nline", "x"}));
    EXPECT_EQ(parse_csv(text, tabs, 1).size(), 1u);
    EXPECT_EQ(parse_csv(QStringLiteral("a,b"), CsvDialect{}), (std::vector<QStringList>{{"a", "b"}}));
}

// Large files reach the parser in blocks cut anywhere: inside a quoted field, between the two quotes
// of a doubled one, between a carriage return and its line feed.
TEST(CsvDialect, RecordsCutAnywhereParseAsWhole) {
    const QString text = QStringLiteral("Вид объекта;Значение\r\nE-mail;\"a\"\"b;\r\nc\"\r\n\nИНН;7707083893\rx;\"\"\n\"last");
    const CsvDialect dialect{QLatin1Char(';'), QLatin1Char('"')};
    const std::vector<QStringList> whole = parse_csv(text, dialect);
    ASSERT_EQ(whole.size(), 6u);
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        std::vector<QStringList> pieces;
        const auto keep = [&](QStringList& record) {
            pieces.push_back(record);
            return true;
        };
        CsvRecordParser parser(dialect);
        parser.feed(QStringView(text).left(cut), keep);
        parser.feed(QStringView(text).mid(cut), keep);
        parser.finish(keep);
        EXPECT_EQ(pieces, whole) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace korval
