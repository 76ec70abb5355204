// Header rows of CSV file nodes and the encodings of the files behind them.

#include "graph_fixture.h"
#include "support/test_support.h"

namespace korval::test {
namespace {

namespace messages = search_messages;

// Only a scratch directory is added to GraphTest, so each test writes its files in a place of its
// own; graph, add, make_group, setting and text come from the base fixture or the support headers.
class CsvHeadersTest : public GraphTest {
protected:
    ScratchDir dir;
};

TEST_F(CsvHeadersTest, HeaderRowIsStoredWithThePath) {
    const QString path = dir.file("люди.csv");
    // The quoted middle field holds a semicolon, and the lines end in CRLF; the expected headers
    // keep that field whole and show no carriage return.
    write_file(path, QString::fromUtf8("Фамилия;\"Телефон; рабочий\";E-mail\r\nИванов;123;a@b.ru\r\nПетров;456;c@d.ru\r\n")
                         .toUtf8());
    // The node is named by the real file path, while "Путь" holds another path: the file is read
    // by node name, and "Путь" is only copied into "Файл".
    add(path, {{"Путь", "/share/люди.csv"}}, "CSV");
    // The return value lists the nodes whose headers were written, here only the file node itself.
    EXPECT_EQ(graph.get_csv_headers(path), QStringList{path});
    const ordered_json& data = graph.get_node_data(path);
    // The headers are stored as a single string in a bracketed, quoted, comma-and-space form, not
    // as a JSON array.
    EXPECT_EQ(text(data["Заголовки"]), "[\"Фамилия\", \"Телефон; рабочий\", \"E-mail\"]");
    EXPECT_EQ(text(data["Файл"]), "/share/люди.csv");
    EXPECT_TRUE(graph.messages().empty());
}

TEST_F(CsvHeadersTest, GroupsReadTheirMembersAndOtherFilesAreSkipped) {
    const QString first = dir.file("a.csv");
    const QString second = dir.file("b.CSV");
    const QString other = dir.file("c.txt");
    // Windows-1251 with commas: "Имя,Город".
    write_file(first, QByteArray("\xC8\xEC\xFF,\xC3\xEE\xF0\xEE\xE4\n1,2\n"));
    // The separator is found per file: tabs here, commas and semicolons in the other files.
    write_file(second, QByteArray("one\ttwo\tthree\n1\t2\t3\n"));
    write_file(other, QByteArray("x;y\n"));
    for (const QString& name : {first, second, other}) add(name, {}, "CSV");
    make_group("CSV(3)", {first, second, other}, "CSV");

    // Every member is typed CSV, yet only files whose names end in csv, in either letter case, are
    // read, in member order.
    EXPECT_EQ(graph.get_csv_headers("CSV(3)"), (QStringList{first, second}));
    EXPECT_EQ(text(graph.get_node_data(first)["Заголовки"]), "[\"Имя\", \"Город\"]");
    EXPECT_EQ(text(graph.get_node_data(second)["Заголовки"]), "[\"one\", \"two\", \"three\"]");
    // No "Путь", no "Файл".
    EXPECT_FALSE(graph.get_node_data(first).contains("Файл"));
    // The skipped member gets no header attribute.
    EXPECT_FALSE(graph.get_node_data(other).contains("Заголовки"));
}

TEST_F(CsvHeadersTest, EncodingsComeFromTheSettings) {
    // With no encoding setting all five are offered in this order; setting "Кодировка" narrows the
    // list to that single value.
    EXPECT_EQ(graph.available_encodings(), (QStringList{"utf-8", "1251", "cp1252", "866", "ANSI"}));
    setting("Кодировка") = "866";
    EXPECT_EQ(graph.available_encodings(), QStringList{"866"});
}

TEST_F(CsvHeadersTest, UnreadableFileGivesTheMessageAndNoEncoding) {
    const QString utf8_file = dir.file("ok.txt");
    write_file(utf8_file, QString::fromUtf8("Привет\n").toUtf8());
    // An unforced detection of a UTF-8 file gives "utf-8" and posts nothing.
    EXPECT_EQ(graph.encoding_detect(utf8_file), QStringLiteral("utf-8"));
    EXPECT_TRUE(graph.messages().empty());

    // With UTF-8 forced, a Windows-1251 file cannot be read.
    setting("Кодировка") = "utf-8";
    const QString cp1251_file = dir.file("bad.csv");
    write_file(cp1251_file, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2;x\n"));
    EXPECT_EQ(graph.encoding_detect(cp1251_file), std::nullopt);
    // The failure posts exactly one message, with the encoding title and no value in its yes
    // field.
    ASSERT_EQ(graph.messages().size(), 1u);
    EXPECT_EQ(graph.messages().front().title, QString::fromUtf8(messages::ENCODING_TITLE));
    EXPECT_EQ(graph.messages().front().text,
              QString::fromUtf8("Неподдерживаемая кодировка файла, сохраните фаил в UTF-8 или CP-1251"));
    EXPECT_FALSE(graph.messages().front().yes.has_value());

    // The CSV function then leaves the node as it was.
    add(cp1251_file, {}, "CSV");
    // The failed detection is not passed on: the result is an empty list, and no headers are
    // written.
    EXPECT_TRUE(graph.get_csv_headers(cp1251_file).isEmpty());
    EXPECT_FALSE(graph.get_node_data(cp1251_file).contains("Заголовки"));

    // A file that cannot be opened is no encoding problem: absent, without the message.
    EXPECT_EQ(graph.encoding_detect(dir.file("missing.csv")), std::nullopt);
    // The second message comes from get_csv_headers detecting the bad file again, not from the
    // missing file.
    EXPECT_EQ(graph.messages().size(), 2u);
}

}  // namespace
}  // namespace korval::test
