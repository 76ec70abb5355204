/*
 * Checks the Excel result writers: the report workbook built from match tables, reading it back as
 * visualization data, the all-objects workbook, and cutting long text for a cell. Sheets are
 * compared as '|' joined rows through sheet_rows. One test has LibreOffice convert a report to
 * CSV, to check that another reader sees the same cells.
 */
#include "search/result_workbook.h"

#include "documents/office/workbook.h"
#include "search_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {


}  // namespace

TEST(ResultWorkbook, ReportRoundTripGivesTheSameSearch) {
    SearchFixture f;
    f.document("a.txt", "ИНН 1234567894 и 7707083893\n");
    f.document("b.txt", "ИНН 1234567894\n");
    f.document("c.txt", "ИНН 1234567894 и 7707083893\n");
    auto first = f.run({.documents_directory_path = f.docs()});
    QStringList documents;
    // Document names come from the run data and are sorted, so the report's document columns have
    // a fixed order.
    for (const auto& [name, _] : first->data()) documents << name;
    documents.sort();
    const QString report = f.dir.file("report.xlsx");
    QStringList types;
    // Types are passed in the order of the settings' field list.
    for (const auto& item : f.settings.fields().items()) types << QString::fromStdString(item.key());
    write_report_workbook(report, first->tables(), types, documents);

    const QStringList rows = sheet_rows(report);
    // The header holds type, value, ТЧ and ГЧ, then one column per document. ГЧ is empty here, and
    // a document holding the value is marked "+".
    EXPECT_EQ(rows.front(), "Тип|Значение|ТЧ|ГЧ|a.txt|b.txt|c.txt");
    EXPECT_TRUE(rows.contains("ИНН ЮЛ|1234567894|1||+|+|+")) << rows.join('\n').toStdString();
    // 7707083893 is in two of the three documents, so its ТЧ is 2/3 and b.txt's column is empty.
    EXPECT_TRUE(rows.contains("ИНН ЮЛ|7707083893|0.6666666666666666||+||+")) << rows.join('\n').toStdString();

    // A run given only the report rebuilds the same ИНН ЮЛ table as the original search.
    auto again = f.run({.visualization_data_path = report});
    EXPECT_EQ(table_rows(again->tables().at("ИНН ЮЛ")), table_rows(first->tables().at("ИНН ЮЛ")));
}

TEST(ResultWorkbook, NumbersInAReportReadBackAsText) {
    SearchFixture f;
    Tables tables;
    // The values "12" and "12.5" look like numbers; the test expects them to be read back as the
    // same text.
    tables["Пользовательский"] = MatchTable::from_cells(QStringList{"Значение", "ТЧ", "x.txt"}, {{QString("12"), 1.0, true}, {QString("12.5"), 1.0, true}});
    const QString path = f.dir.file("r.xlsx");
    // The context callback returns text only for "12". Passing a callback adds a Контекст column
    // before the document columns.
    write_report_workbook(path, tables, {"Пользовательский"}, {"x.txt"}, [](const QString&, const QString& v) {
        return v == "12" ? QString("x.txt: двенадцать") : QString();
    });
    EXPECT_EQ(sheet_rows(path).front(), "Тип|Значение|ТЧ|ГЧ|Контекст|x.txt");
    const RunData data = get_visualization_data(path);
    EXPECT_EQ(data.at("x.txt").at("Пользовательский"), (QStringList{"12", "12.5"}));
}

TEST(ResultWorkbook, RefusedNamesWriteNothing) {
    SearchFixture f;
    for (const char* name : {"report.csv", "report.xls"}) {
        // .csv and .xls names are refused with WorkbookError, and no file is left behind.
        EXPECT_THROW(write_report_workbook(f.dir.file(name), {}, {}, {}), WorkbookError);
        EXPECT_FALSE(QFileInfo::exists(f.dir.file(name)));
    }
    // 40000 characters are cut to exactly EXCEL_MAX_CELL_CHARS.
    EXPECT_EQ(cut_for_cell(QString(40000, 'x')).size(), EXCEL_MAX_CELL_CHARS);
}

TEST(ResultWorkbook, AllObjectsOneRowPerOccurrence) {
    SearchFixture f;
    RunData data;
    data["a.txt"]["ИНН ЮЛ"] = QStringList{"1234567894", "1234567894"};
    data["b.txt"]["E-mail"] = QStringList{"x@y.ru"};
    const QString path = f.dir.file("all.xlsx");
    // One row per occurrence: the tax number repeated in a.txt gives two identical rows, with no
    // merging.
    save_data_to_file(data, path);
    EXPECT_EQ(sheet_rows(path), (QStringList{"Тип|Значение|Документ", "ИНН ЮЛ|1234567894|a.txt",
                                             "ИНН ЮЛ|1234567894|a.txt", "E-mail|x@y.ru|b.txt"}));
}

#include <QProcess>
#include <QStandardPaths>

TEST(ResultWorkbook, LibreOfficeReadsTheReport) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    SearchFixture f;
    Tables tables;
    tables["ИНН ЮЛ"] = MatchTable::from_cells(QStringList{"Значение", "ТЧ", "a.txt", "b.txt"}, {{QString("1234567894"), 1.0, true, true}});
    tables["Компания"] = MatchTable::from_cells(QStringList{"Значение", "ТЧ", "ГЧ", "a.txt"}, {{QString("РОМАШКА"), 0.5, 0.25, true}});
    const QString path = f.dir.file("report.xlsx");
    write_report_workbook(path, tables, {"ИНН ЮЛ", "Компания"}, {"a.txt", "b.txt"});
    QProcess process;
    // A user profile under the scratch folder keeps the conversion from depending on any existing
    // profile.
    process.start(soffice, {"-env:UserInstallation=file://" + f.dir.file("profile"), "--headless", "--convert-to",
                            "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", f.dir.path(), path});
    // Waits up to two minutes for the conversion to finish.
    ASSERT_TRUE(process.waitForFinished(120000));
    // The expected 100.00% and 50.00% show that the ratios are read as numbers with a percent
    // format, not as text. An empty ГЧ stays empty.
    EXPECT_EQ(QString::fromUtf8(read_file(f.dir.file("report.csv"))).split('\n', Qt::SkipEmptyParts),
              (QStringList{"Тип,Значение,ТЧ,ГЧ,a.txt,b.txt", "ИНН ЮЛ,1234567894,100.00%,,+,+",
                           "Компания,РОМАШКА,50.00%,25.00%,+,"}));
}
