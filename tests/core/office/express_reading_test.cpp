/*
 * Tests document_express_reading, which collects values grouped by type from CSV files and
 * workbooks along with their positions, and parse_semicolon_csv, the record splitter it uses for
 * CSV. test_types supplies the known types and the per-type parsing flag. LogCapture records the
 * logger's messages so that the log lines can be checked. Each case writes a file or takes a
 * fixture, then checks the grouped values, positions_of results and messages.
 */
#include "app_shell/logger.h"
#include "documents/document_error.h"
#include "documents/office/express_reading.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QTextCodec>

using namespace korval;
using korval::test::ScratchDir;

namespace {

// Only these four type names are accepted. The second predicate turns parsing off for "ФИО" alone,
// which lets the cases show where that flag takes effect.
ExpressTypes test_types() {
    const QStringList known = {"ИНН ЮЛ", "E-mail", "ФИО", "Свой тип"};
    return ExpressTypes{[known](const QString& type) { return known.contains(type); },
                        [](const QString& type) { return type != "ФИО"; }};
}

// Captures the program logger's messages while alive.
class LogCapture {
public:
    // The callback appends to m_messages through the captured this, so the object must stay where
    // it was built while it is registered with the logger.
    LogCapture()
        : m_output(std::make_shared<CallbackLogOutput>(
              [this](const LogRecord& record, const std::string&) { m_messages << QString::fromStdString(record.message); })) {
        log().add_output(m_output);
    }
    // Removing the output here stops messages from reaching a destroyed object once the test scope
    // ends.
    ~LogCapture() { log().remove_output(m_output); }
    const QStringList& messages() const { return m_messages; }

private:
    QStringList m_messages;
    std::shared_ptr<LogOutput> m_output;
};

}  // namespace

TEST(ExpressReading, CsvWithTypeColumnInThirdPlace) {
    ScratchDir dir;
    const QString path = dir.file("objects.csv");
    const QString text =
        "№;Источник;вИД ОБЪЕКТА;Значение\r\n"
        "1;реестр;ИНН ЮЛ;7707083893\r\n"
        "2;реестр;Телефон;+7 495 000-00-00\r\n"     // not a known type: skipped
        "3;\"реестр; выписка\";E-mail;info@example.ru\r\n"
        "4;реестр; ФИО ;\"Иванов\nИван\"\r\n"       // the parsing flag does not apply to CSV
        "\r\n"                                        // an empty line still counts as a row
        "6;реестр;ИНН ЮЛ\r\n"                         // no value cell
        "7;реестр;ИНН ЮЛ;7707083893\r\n";
    test::write_file(path, QTextCodec::codecForName("windows-1251")->fromUnicode(text));

    LogCapture capture;
    const ExpressReading reading = document_express_reading(path, test_types(), TextOptions{});
    ASSERT_EQ(reading.data.size(), 3u);
    EXPECT_EQ(reading.data[0].first, "ИНН ЮЛ");
    EXPECT_EQ(reading.data[0].second, (QStringList{"7707083893", "7707083893"}));
    EXPECT_EQ(reading.data[1].first, "E-mail");
    EXPECT_EQ(reading.data[2].first, "ФИО");
    // " ФИО " is trimmed to match the type. It is read even though the parsing flag is off, and
    // its quoted value keeps the embedded LF.
    EXPECT_EQ(*reading.values("ФИО"), QStringList{"Иванов\nИван"});
    EXPECT_EQ(*reading.positions_of("7707083893"), (std::vector<ExpressPosition>{{-1, 1}, {-1, 7}}));
    EXPECT_EQ(*reading.positions_of("info@example.ru"), (std::vector<ExpressPosition>{{-1, 3}}));
    EXPECT_EQ(reading.positions_of("+7 495 000-00-00"), nullptr);
    // Exactly two messages: the kind of document being read, then the elapsed time.
    ASSERT_EQ(capture.messages().size(), 2);
    EXPECT_EQ(capture.messages()[0], "Express reading of special document (CSV)");
    EXPECT_TRUE(capture.messages()[1].startsWith("Read express in ") && capture.messages()[1].endsWith(" s."));
}

TEST(ExpressReading, CsvWithoutTypeColumnOrEmpty) {
    ScratchDir dir;
    // Of these three, the first has no type column, the second is empty, and the third is not CSV
    // even though its header would match. All three give an empty reading, while a missing file
    // throws.
    test::write_file(dir.file("plain.csv"), "Имя;Значение\nИНН ЮЛ;7707083893\n");
    test::write_file(dir.file("empty.csv"), "");
    test::write_file(dir.file("note.txt"), "Вид объекта;Значение\nИНН ЮЛ;1\n");
    for (const char* name : {"plain.csv", "empty.csv", "note.txt"})
        EXPECT_TRUE(document_express_reading(dir.file(name), test_types(), TextOptions{}).empty()) << name;
    EXPECT_THROW(document_express_reading(dir.file("missing.csv"), test_types(), TextOptions{}), DocumentError);
}

// A file larger than the blocks it is read in: records and their positions run on across the blocks,
// a quoted value with a line break inside included.
TEST(ExpressReading, LargeCsvIsReadInBlocks) {
    ScratchDir dir;
    QByteArray text = "Вид объекта;Значение\r\n";
    int rows = 0;
    // Grows the file past 5 << 20 bytes (5 MiB). Every thousandth row is an "ФИО" record with a
    // quoted CR LF inside, which can fall across a block boundary.
    while (text.size() < (5 << 20)) {
        ++rows;
        text += rows % 1000 == 0 ? "ФИО;\"Иванов\r\nИван " + QByteArray::number(rows) + "\"\r\n"
                                 : "E-mail;user" + QByteArray::number(rows) + "@mail.ru\r\n";
    }
    text += "ИНН ЮЛ;7707083893";  // the last record has no line break
    test::write_file(dir.file("large.csv"), text);
    const ExpressReading reading = document_express_reading(dir.file("large.csv"), test_types(), TextOptions{});
    ASSERT_NE(reading.values("E-mail"), nullptr);
    // Every generated row lands in one of the two groups, so their sizes add up to rows.
    EXPECT_EQ(reading.values("E-mail")->size() + reading.values("ФИО")->size(), qsizetype(rows));
    EXPECT_EQ(*reading.positions_of("user" + QString::number(rows - 1) + "@mail.ru"),
              (std::vector<ExpressPosition>{{-1, rows - 1}}));
    // The last "ФИО" row is the largest multiple of 1000 that does not exceed rows; for rows =
    // 123456 that is 123000.
    EXPECT_EQ(reading.values("ФИО")->back(), "Иванов\r\nИван " + QString::number(rows / 1000 * 1000));
    EXPECT_EQ(*reading.positions_of("7707083893"), (std::vector<ExpressPosition>{{-1, rows + 1}}));
}

TEST(ExpressReading, WorkbooksWithTypeFilterAndPositions) {
    // The same fixture content in both workbook formats must give identical groups, values and
    // positions.
    for (const char* name : {"office/sample.xls", "office/sample.xlsx"}) {
        SCOPED_TRACE(name);
        LogCapture capture;
        ExpressTypes types = test_types();
        ExpressReading reading = document_express_reading(test::fixture(name), types, TextOptions{});
        ASSERT_EQ(reading.data.size(), 2u);
        EXPECT_EQ(*reading.values("ИНН ЮЛ"), QStringList{"7707083893"});  // a number cell as its number
        EXPECT_EQ(*reading.values("E-mail"), QStringList{"info@example.ru"});  // the type is trimmed
        EXPECT_EQ(*reading.positions_of("7707083893"), (std::vector<ExpressPosition>{{1, 1}}));
        EXPECT_EQ(*reading.positions_of("info@example.ru"), (std::vector<ExpressPosition>{{1, 3}}));
        EXPECT_EQ(capture.messages().front(), "Express reading of special document (Excel)");

        // Turning parsing off for "E-mail" drops that group from workbooks, while in CSV, as
        // above, the flag is ignored.
        types.is_parsing_enabled = [](const QString& type) { return type != "E-mail"; };
        reading = document_express_reading(test::fixture(name), types, TextOptions{});
        EXPECT_EQ(reading.values("E-mail"), nullptr);
        EXPECT_NE(reading.values("ИНН ЮЛ"), nullptr);
    }
}

TEST(ExpressReading, UnreadableWorkbookIsLoggedAndEmpty) {
    ScratchDir dir;
    const QString path = dir.file("broken.xlsx");
    test::write_file(path, "not a workbook");
    LogCapture capture;
    EXPECT_TRUE(document_express_reading(path, test_types(), TextOptions{}).empty());
    ASSERT_GE(capture.messages().size(), 2);
    // The reader logs the error and returns an empty reading; the second message names the path.
    EXPECT_TRUE(capture.messages()[1].startsWith("Error express reading document " + path + ": "));
}

TEST(ExpressReading, SemicolonCsvRecords) {
    const struct {
        const char* text;
        std::vector<QStringList> records;
    } cases[] = {
        {"a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}},
        {"a;\n;b\n", {{"a", ""}, {"", "b"}}},
        {"\n\nx", {{}, {}, {"x"}}},
        {"\"a;b\";\"c\"\"d\"", {{"a;b", "c\"d"}}},
        {"\"две\r\nстроки\";x\r\ny", {{"две\r\nстроки", "x"}, {"y"}}},
        {"ab\"c\";\"q\"r", {{"ab\"c\"", "qr"}}},
        {"\"\"", {{""}}},
        {"", {}},
    };
    // These cases fix the splitting rules. A trailing line break adds no record, while an empty
    // line in the middle is an empty record. "" inside quotes is one quote character. Quotes
    // inside an unquoted field stay literal. Text after a closing quote is appended to the field.
    // A lone "" is one empty field, and empty input gives no records.
    for (const auto& c : cases) EXPECT_EQ(parse_semicolon_csv(QString::fromUtf8(c.text)), c.records) << c.text;
}
