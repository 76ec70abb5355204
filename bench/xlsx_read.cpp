// Reading a large generated .xlsx sheet: rows per second through the streaming reader, and the
// whole workbook as text.
#include "documents/office/workbook.h"
#include "documents/office/workbook_text.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <zip.h>

namespace {

// The dimension ref A1:E200000 in make_workbook and the rows credited per iteration in
// BM_XlsxWorkbookText both assume this value.
constexpr int ROWS = 200000;

// The data is copied into `kept` because the archive reads the buffer only at zip_close; the
// caller reserves room so the vector does not reallocate while parts are pending.
void add_part(zip_t* archive, const char* name, const QByteArray& data, std::vector<QByteArray>& kept) {
    kept.push_back(data);
    zip_source_t* source = zip_source_buffer(archive, kept.back().constData(), kept.back().size(), 0);
    if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) throw std::runtime_error("zip");
}

// 200,000 rows of five cells: a shared string, an inline string, an integer, a decimal and a date.
QString make_workbook(const QTemporaryDir& dir) {
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray sheet = "<worksheet xmlns=\"" + ns + "\"><dimension ref=\"A1:E200000\"/><sheetData>";
    // Reserving about 220 bytes per row spares the repeated growth of a buffer appended to 200,000
    // times.
    sheet.reserve(ROWS * 220);
    for (int r = 1; r <= ROWS; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Column A indexes the 1,000 shared strings by r % 1000 (row 1234 reads string 234), C
        // exceeds the 32-bit range, D holds decimals such as 1.125 for row 9, and E applies style
        // 1, a date format, to serial numbers 40000 to 44999.
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 1000) +
                 "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>Строка " + n + "</t></is></c><c r=\"C" + n +
                 "\"><v>" + QByteArray::number(7700000000LL + r) + "</v></c><c r=\"D" + n + "\"><v>" +
                 QByteArray::number(r / 8.0) + "</v></c><c r=\"E" + n + "\" s=\"1\"><v>" +
                 QByteArray::number(40000 + r % 5000) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    QByteArray strings = "<sst xmlns=\"" + ns + "\">";
    for (int i = 0; i < 1000; ++i) strings += "<si><t>Общество с ограниченной ответственностью " + QByteArray::number(i) + "</t></si>";
    strings += "</sst>";

    const QString path = dir.filePath("big.xlsx");
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::vector<QByteArray> kept;
    kept.reserve(8);
    add_part(archive, "xl/workbook.xml",
             "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"Данные\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
             kept);
    add_part(archive, "xl/_rels/workbook.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>",
             kept);
    // Style index 0 is the default and index 1 carries built-in format 14, the date format that
    // column E refers to.
    add_part(archive, "xl/styles.xml",
             "<styleSheet xmlns=\"" + ns + "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>", kept);
    add_part(archive, "xl/sharedStrings.xml", strings, kept);
    add_part(archive, "xl/worksheets/sheet1.xml", sheet, kept);
    if (zip_close(archive) < 0) throw std::runtime_error("zip close");
    return path;
}

// Function-local statics build the workbook once, on the first call and outside any timed loop,
// and share it between both benchmarks; the directory, declared first, outlives the path and
// removes the file at exit.
const QString& workbook_path() {
    static QTemporaryDir dir;
    static const QString path = make_workbook(dir);
    return path;
}

void BM_XlsxReadRows(benchmark::State& state) {
    const QString& path = workbook_path();
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto reader = korval::open_workbook(path);
        // The callback returns true to go on to the next row; rows are counted across all
        // iterations, and kIsRate divides the total by elapsed time.
        reader->read_sheet(0, [&](int, const std::vector<korval::Cell>& cells) {
            benchmark::DoNotOptimize(cells.data());
            ++rows;
            return true;
        });
    }
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XlsxReadRows)->Unit(benchmark::kMillisecond);

void BM_XlsxWorkbookText(benchmark::State& state) {
    const QString& path = workbook_path();
    std::int64_t rows = 0;
    for (auto _ : state) {
        const QString text = korval::workbook_text(path, korval::TextOptions{}, true);
        benchmark::DoNotOptimize(text.constData());
        // Rows are not counted from the text: each call is credited with the full ROWS.
        rows += ROWS;
    }
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XlsxWorkbookText)->Unit(benchmark::kMillisecond);

}  // namespace
