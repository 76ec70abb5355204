// The record of a document file: fields, times, links followed, missing paths.

#include "graph/node_type_data_format.h"
#include "graph_fixture.h"
#include "lnk_builder.h"
#include "support/test_support.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>

namespace korval::test {
namespace {

// Access and modification times are both set to the same instant, following links; ASSERT_EQ in a
// void helper returns only from the helper, so the calling test goes on.
void set_times(const QString& path, std::int64_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    // encodeName gives the path in the local 8-bit encoding the system call needs for the Cyrillic
    // names.
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(DocumentRecord, ExistingFileGivesTheFullRecordWithExtraDataOver) {
    ScratchDir dir;
    const QString path = dir.file("отчет.tar.gz");
    write_file(path, "12345");
    set_times(path, 1700000000, 123456000);
    // The second argument is extra data laid over the record built from the file.
    const ordered_json record = NodeTypeDataFormat::document_format(path, {{"Источник", "ввод"}, {"Тип", ".архив"}});

    QStringList keys;
    for (const auto& item : record.items()) keys.push_back(QString::fromStdString(item.key()));
    // The key order is fixed: the extra "Тип" replaces the computed value in its place, while
    // "Источник", which the file does not give, comes last.
    EXPECT_EQ(keys, (QStringList{"LOCATION", "NODE_TYPE", "Файл", "Тип", "Размер", "Создан", "Изменен", "Доступ", "Источник"}));
    EXPECT_EQ(record["LOCATION"], path.toStdString());
    EXPECT_EQ(record["NODE_TYPE"], "Документ");
    // Only the last suffix is dropped: "отчет.tar.gz" gives "отчет.tar".
    EXPECT_EQ(record["Файл"], "отчет.tar");
    EXPECT_EQ(record["Тип"], ".архив") << "extra data is laid over";
    // The size is the byte count, five for "12345", stored as a number.
    EXPECT_EQ(record["Размер"], 5);
    // time_text takes microseconds: 123456000 nanoseconds are passed as 123456.
    EXPECT_EQ(record["Изменен"], NodeTypeDataFormat::time_text(1700000000, 123456).toStdString());
    // Access equals modification because set_times wrote the same value into both.
    EXPECT_EQ(record["Доступ"], record["Изменен"]);
    // The creation time cannot be set through utimensat, so only its shape is checked.
    const QRegularExpression shape("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?$");
    EXPECT_TRUE(shape.match(QString::fromStdString(record["Создан"].get<std::string>())).hasMatch());

    set_times(path, 1700000000, 0);
    EXPECT_EQ(NodeTypeDataFormat::document_format(path)["Изменен"],
              NodeTypeDataFormat::time_text(1700000000, 0).toStdString());
    // Nineteen characters is the date and the seconds with no fraction.
    EXPECT_EQ(NodeTypeDataFormat::time_text(1700000000, 0).size(), 19) << "no fraction when it is zero";
    // Five microseconds are padded to six digits after the point.
    EXPECT_TRUE(NodeTypeDataFormat::time_text(1700000000, 5).endsWith(".000005"));
}

TEST(DocumentRecord, MissingPathsAndEmptyPaths) {
    const ordered_json missing = NodeTypeDataFormat::document_format("/nowhere/нет.docx");
    // A missing path keeps only the location and the node type.
    EXPECT_EQ(missing, (ordered_json{{"LOCATION", "/nowhere/нет.docx"}, {"NODE_TYPE", "Документ"}}));
    ScratchDir dir;
    EXPECT_EQ(NodeTypeDataFormat::document_format(dir.path()).size(), 2u) << "a folder is not a file";
    // An empty path gives the extra data alone, without even the location and type keys.
    EXPECT_EQ(NodeTypeDataFormat::document_format("", {{"a", 1}}), (ordered_json{{"a", 1}}));
}

TEST(DocumentRecord, LinksAreFollowed) {
    ScratchDir dir;
    const QString target = dir.file("цель.txt");
    write_file(target, "abc");
    // LOCATION becomes the target of the symbolic link, not the link itself.
    ASSERT_TRUE(QFile::link(target, dir.file("ссылка.txt")));
    EXPECT_EQ(NodeTypeDataFormat::document_format(dir.file("ссылка.txt"))["LOCATION"], target.toStdString());

    // The built link names the target relative to the directory; the record is the target's, so
    // its size is the 3 bytes of "abc".
    write_file(dir.file("ярлык.lnk"), shell_link_bytes("цель.txt", dir.path()));
    const ordered_json record = NodeTypeDataFormat::document_format(dir.file("ярлык.lnk"));
    EXPECT_EQ(record["LOCATION"], target.toStdString());
    EXPECT_EQ(record["Размер"], 3);

    // Cut to 90 bytes, the link cannot be read, and unlike a missing path the extra data is
    // dropped too.
    write_file(dir.file("битый.lnk"), shell_link_bytes("цель.txt", dir.path()).left(90));
    EXPECT_EQ(NodeTypeDataFormat::document_format(dir.file("битый.lnk"), {{"a", 1}}), ordered_json::object())
        << "a link that cannot be read gives an empty record";
}

}  // namespace
}  // namespace korval::test
