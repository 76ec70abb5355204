// The headless search driven as a real process over a folder of mixed documents.

#include "documents/office/workbook.h"

#include "support/statement_workbooks.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korval;
using namespace korval::test;

namespace {

// Holds the result of one batch run: the exit code, standard error, whether Qt reported a crash
// exit (a signal included), and standard output. batch() fills it in brace order, so the fields
// must keep this order.
struct BatchRun {
    int code;
    QString err;
    bool killed;
    QString out;
};

// Starts the executable with --batch in front of the given arguments, with no display variables
// and HOME inside the scratch folder. preload, when given, goes into LD_PRELOAD. Both streams are
// read only after a wait of up to 120000 ms and are decoded as UTF-8.
BatchRun batch(const ScratchDir& dir, const QStringList& arguments, const QString& preload = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");  // no display at all: the batch mode needs none
    env.insert("HOME", dir.file("home"));
    if (!preload.isEmpty()) env.insert("LD_PRELOAD", preload);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(KORVAL_EXECUTABLE, QStringList{"--batch"} + arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
            process.exitStatus() == QProcess::CrashExit, QString::fromUtf8(process.readAllStandardOutput())};
}

// The ASSERT only returns from this helper, so the calling test goes on even when the link could
// not be made.
void symlink_at(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// A file whose name is bytes that are not UTF-8: Qt could not make it.
void write_native(const QByteArray& path, const QByteArray& content) {
    // Raw POSIX open takes the path bytes unchanged, which is how a name that is not UTF-8 gets
    // created. The whole content must go out in one write.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
}


}  // namespace

TEST(Batch, SearchOverMixedDocumentsWritesTheReport) {
    ScratchDir dir;
    write_file(dir.file("docs/a.txt"), "Поставщик ИНН 7707083893, тел. +79161234567 \n");
    write_file(dir.file("docs/b.csv"), "номер;ИНН 7707083893\n");
    write_file(dir.file("docs/c.rtf"), R"({\rtf1\ansi\ansicpg1251 \'c8\'cd\'cd 7707083893\par})");
    write_file(dir.file("docs/d.txt"), "Телефон +79161234567 \n");
    // Documents damaged after their signature, one of each format.
    write_file(dir.file("docs/broken.pdf"), "%PDF-1.4 broken");
    write_file(dir.file("docs/broken.docx"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
    write_file(dir.file("docs/broken.xlsx"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
    write_file(dir.file("docs/broken.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x01'));
    write_file(dir.file("docs/broken.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x01'));
    write_file(dir.file("docs/broken.png"), QByteArray("\x89PNG\r\n\x1A\n", 8) + "damaged");
    // A workbook saved as delimited text under the ".xls" ending is read as what it is.
    write_file(dir.file("docs/e.xls"), "Поставщик;ИНН 7707083893\n");
    write_file(dir.file("lists/broken.xlsx"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
    const BatchRun run = batch(dir, {"--documents", dir.file("docs"), "--lists", dir.file("lists"), "--output",
                                     dir.file("out.xlsx")});
    // The workbook is written; every document that could not be read is listed and gives its own code.
    ASSERT_EQ(run.code, 4) << run.err.toStdString();
    // All eleven files under docs count in the progress, the six damaged ones included.
    EXPECT_TRUE(run.err.contains("[11/11]")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Не удалось обработать документов: 6\n")) << run.err.toStdString();
    // The damaged list is reported under its own heading, apart from the documents, with its full
    // path on an indented line.
    EXPECT_TRUE(run.err.contains("Не удалось прочитать списков и папок: 1\n  " + dir.file("lists/broken.xlsx") + ": "))
        << run.err.toStdString();
    // Each damaged document must appear as an indented line holding its full path, a colon and a
    // reason.
    for (const char* name : {"broken.pdf", "broken.docx", "broken.xlsx", "broken.xls", "broken.doc", "broken.png"})
        EXPECT_TRUE(run.err.contains("\n  " + dir.file("docs/") + name + ": ")) << name << "\n" << run.err.toStdString();

    // sheet_rows gives each row with its cells joined by '|'. The first row is the header: four
    // fixed columns, then one column per document, named by its file name.
    const QStringList rows = sheet_rows(dir.file("out.xlsx"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.front().startsWith("Тип|Значение|ТЧ|ГЧ|")) << rows.front().toStdString();
    const QStringList header = rows.front().split('|');
    // value(0) gives an empty string when no row matches, so a missing INN row fails the size
    // check instead of indexing out of range. The row must be as wide as the header for
    // header.indexOf to address its cells.
    const QStringList inn = rows.filter("ИНН ЮЛ|7707083893|").value(0).split('|');
    ASSERT_EQ(inn.size(), header.size());
    EXPECT_EQ(inn[header.indexOf("a.txt")], "+");
    EXPECT_EQ(inn[header.indexOf("b.csv")], "+");
    EXPECT_EQ(inn[header.indexOf("c.rtf")], "+");
    EXPECT_EQ(inn[header.indexOf("e.xls")], "+");
    // d.txt holds only a phone, so its cell in the INN row stays empty. The phone itself is listed
    // as ten digits, without +7.
    EXPECT_EQ(inn[header.indexOf("d.txt")], "");
    EXPECT_FALSE(rows.filter("Номер телефона|9161234567|").isEmpty());
}

TEST(Batch, ContextsAreWrittenBesideEachValue) {
    ScratchDir dir;
    write_file(dir.file("docs/a.txt"), "Поставщик ООО Ромашка, ИНН 7707083893\nпрочее\n");
    write_file(dir.file("docs/b.txt"), "Договор с покупателем, ИНН 7707083893 от 1 мая\n");
    const BatchRun run = batch(dir, {"--documents", dir.file("docs"), "--contexts", "--output", dir.file("out.xlsx")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList rows = sheet_rows(dir.file("out.xlsx"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.front().startsWith("Тип|Значение|ТЧ|ГЧ|Контекст|")) << rows.front().toStdString();
    const QString inn = rows.filter("ИНН ЮЛ|7707083893|").value(0);
    ASSERT_FALSE(inn.isEmpty()) << rows.join('\n').toStdString();
    // With --contexts, Контекст is the fifth column. value(4) gives an empty string rather than
    // failing when the row is shorter. The cell gathers every document's line around the value,
    // each prefixed by its file name and a colon.
    const QString context = inn.split('|').value(4);
    EXPECT_TRUE(context.contains("a.txt: Поставщик ООО Ромашка, ИНН 7707083893")) << context.toStdString();
    EXPECT_TRUE(context.contains("b.txt: Договор с покупателем, ИНН 7707083893 от 1 мая")) << context.toStdString();
}

TEST(Batch, FolderWithLoopsDevicesAndOddNamesIsReadOnceAndEveryProblemCounted) {
    ScratchDir dir;
    // The tree holds a loop (sub/up leads back to docs), a link to a device, a FIFO, and names
    // made of non-UTF-8 bytes, a backslash and a newline. A FIFO with no writer blocks its reader
    // and /dev/zero never ends, so reading either would hang the run.
    write_file(dir.file("docs/a.txt"), "ИНН 7707083893\n");
    write_file(dir.file("docs/sub/b.txt"), "ИНН 7707083893\n");
    symlink_at("..", dir.file("docs/sub/up"));
    symlink_at("/dev/zero", dir.file("docs/zero.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("docs/pipe.txt")).constData(), 0600), 0);
    const QByteArray odd = QFile::encodeName(dir.file("docs")) + "/\xC4\xEE\xEA.txt";  // Windows-1251 bytes
    write_native(odd, "ИНН 7707083893\n");
    write_file(dir.file("docs/back\\slash.txt"), "ИНН 7707083893\n");
    write_file(dir.file("docs/line\nfeed.txt"), "ИНН 7707083893\n");
    const BatchRun run = batch(dir, {"--documents", dir.file("docs"), "--output", dir.file("out.xlsx")});
    ::unlink(odd.constData());
    ASSERT_FALSE(run.killed) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // [5/5] with no [6/ shows that b.txt is read once, although sub/up offers it again as
    // docs/sub/up/sub/b.txt. It also shows that neither the device nor the FIFO became a document.
    EXPECT_TRUE(run.err.contains("[5/5]")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("[6/")) << run.err.toStdString();
    // The newline in the name is written as \x0A, so each document still takes one line of
    // standard error.
    EXPECT_TRUE(run.err.contains("line\\x0Afeed.txt\n")) << run.err.toStdString();  // one line of progress
    // The device and the FIFO are counted together as 2, and each is named with its kind. The run
    // still exits with 0.
    EXPECT_TRUE(run.err.contains("(устройства, каналы, сокеты): 2\n")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(dir.file("docs/pipe.txt") + ": a FIFO")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(dir.file("docs/zero.txt") + ": a device")) << run.err.toStdString();

    const QStringList rows = sheet_rows(dir.file("out.xlsx"));
    ASSERT_FALSE(rows.isEmpty());
    const QStringList header = rows.front().split('|');
    // The names are sorted so the comparison does not depend on the walk order. The non-UTF-8 name
    // shows each byte as \x-escaped text, while the backslash and newline names keep their
    // characters.
    QStringList documents = header.mid(4);
    documents.sort();
    EXPECT_EQ(documents, (QStringList{"\\xC4\\xEE\\xEA.txt", "a.txt", "b.txt", "back\\slash.txt", "line\nfeed.txt"}));
    EXPECT_TRUE(rows.contains("ИНН ЮЛ|7707083893|1||+|+|+|+|+")) << rows.join('\n').toStdString();
}

TEST(Batch, AKillBetweenWritingAndRenamingLeavesTheOldReport) {
    ScratchDir dir;
    const QString out = dir.file("out.xlsx");
    write_file(dir.file("docs/a.txt"), "ИНН 7707083893\n");
    write_file(dir.file("docs/b.txt"), "ИНН 7707083893\n");
    // A first normal run makes the report that the interrupted run must leave as it is.
    ASSERT_EQ(batch(dir, {"--documents", dir.file("docs"), "--output", out}).code, 0);
    const QByteArray old_report = read_file(out);
    write_file(dir.file("docs/c.txt"), "ИНН 7707083893 и почта office@romashka.ru\n");
    write_file(dir.file("docs/d.txt"), "почта office@romashka.ru\n");

    // The preloaded library kills the process after the new report is written to out.xlsx.part and
    // before it takes the place of out.xlsx. So the old bytes stay and the part file remains.
    const BatchRun killed = batch(dir, {"--documents", dir.file("docs"), "--output", out}, KORVAL_KILL_BEFORE_RENAME);
    ASSERT_TRUE(killed.killed) << killed.err.toStdString();
    EXPECT_EQ(read_file(out), old_report);
    EXPECT_TRUE(QFileInfo::exists(out + ".part"));

    // The next run writes the new report and leaves nothing of the interrupted one.
    ASSERT_EQ(batch(dir, {"--documents", dir.file("docs"), "--output", out}).code, 0);
    EXPECT_TRUE(sheet_rows(out).join('\n').contains("E-mail|office@romashka.ru|"));
    // The scan covers the folder holding out.xlsx, so the third run must have removed or replaced
    // the leftover part file.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}), QStringList());
}

TEST(Batch, BadArgumentsEndWithOneMessageAndCode2) {
    ScratchDir dir;
    // Each case must end with code 2 and its fragment on standard error. The cases are a documents
    // folder that does not exist, an output ending that is refused, no objects chosen, no
    // --output, and an unknown option.
    const std::pair<QStringList, const char*> cases[] = {
        {{"--documents", dir.file("missing"), "--output", dir.file("o.xlsx")}, "не найдена"},
        {{"--documents", dir.path(), "--output", dir.file("o.csv")}, "неподдерживаемого формата"},
        {{"--output", dir.file("o.xlsx")}, "Не выбраны объекты исследования!"},
        {{"--documents", dir.path()}, "--output"},
        {{"--frobnicate"}, "неизвестный параметр"},
    };
    for (const auto& [arguments, message] : cases) {
        const BatchRun run = batch(dir, arguments);
        EXPECT_EQ(run.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(message))) << run.err.toStdString();
    }
    EXPECT_EQ(batch(dir, {"--help"}).code, 0);
}

// The financial analysis over statements on the command line: the assessment on standard output.
TEST(Batch, FinanceStatementsPrintTheAssessment) {
    ScratchDir dir;
    QDir().mkpath(dir.file("statements"));
    // The two statements sit beside a text file that the folder runs below must pass over without
    // changing the output or the exit code.
    write_statement(dir.file("statements/1 баланс.xlsx"), balance_sheet());
    write_statement(dir.file("statements/2 отчет.xls"), income_statement());
    write_file(dir.file("statements/readme.txt"), "not a statement");
    const QString expected = QString::fromUtf8(TWO_YEAR_ASSESSMENT);

    BatchRun run = batch(dir, {"--finance", dir.file("statements/1 баланс.xlsx"), dir.file("statements/2 отчет.xls")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, expected);
    // A folder gives its workbooks in name order.
    run = batch(dir, {"--finance", dir.file("statements")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, expected);

    // An unreadable workbook is named and the others still count.
    write_file(dir.file("broken.xlsx"), "not a zip");
    run = batch(dir, {"--finance", dir.file("broken.xlsx"), dir.file("statements")});
    // Code 4 means a workbook failed while the assessment is still printed from the others.
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.out, expected);
    EXPECT_TRUE(run.err.contains(dir.file("broken.xlsx"))) << run.err.toStdString();

    // Workbooks without any statement lines, and arguments that are no statements.
    write_statement(dir.file("empty.xlsx"), {{"Код", 2023.0}, {2110.0, 5.0}});
    // Code 1 is for a readable workbook that yields no statement. Code 2 is for command-line
    // errors: no path, a path that is not a workbook, a missing path, and --output in this mode.
    // Each failure leaves standard output empty and writes to standard error.
    const struct {
        QStringList arguments;
        int code;
    } failures[] = {
        {{"--finance", dir.file("empty.xlsx")}, 1},
        {{"--finance"}, 2},
        {{"--finance", dir.file("statements/readme.txt")}, 2},
        {{"--finance", dir.file("missing.xlsx")}, 2},
        {{"--finance", "--output", dir.file("x.xlsx")}, 2},
    };
    for (const auto& failure : failures) {
        run = batch(dir, failure.arguments);
        EXPECT_EQ(run.code, failure.code) << failure.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}
