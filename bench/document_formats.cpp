// Text of documents per format on a generated set, beside the outside programs that do the same work
// (pdftotext, antiword, the tesseract command), and the peak memory of the two largest readings: a
// 200,000-row workbook and a 1.2 GiB text file read in blocks.
//
// Outside programs that are missing are skipped with a message. Run the memory benchmarks alone
// (--benchmark_filter=Peak) for figures undisturbed by the others; each resets the peak first anyway.
// Recognition runs on one thread on both sides, as in the program (OMP_THREAD_LIMIT, set at start).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

#include "app_shell/logger.h"
#include "documents/program_run.h"
#include "documents/document_text.h"
#include "documents/ocr.h"
#include "generated_documents.h"

namespace {

using korval::TextOptions;

constexpr int XLSX_ROWS = 200000;
constexpr int PDF_PAGES = 200;
constexpr int PDF_LINES_PER_PAGE = 60;
constexpr int OCR_PAGES = 3;
// 1.2 × 1,073,741,824 is 1,288,490,188.8, rounded up here.
constexpr qint64 HUGE_TEXT_BYTES = 1288490189;  // 1.2 GiB

// One line of business text with the objects the program looks for.
QString russian_line(int i)
{
    // %1 appears twice, in the contract number and in the e-mail user, so both carry i. The day is
    // 1 + i % 28, zero-padded to two digits. For i = 5 the line reads "Договор № 5 от 06.03.2021 с
    // ООО «Вектор-5» … 307-15-31 … info5@…".
    return QStringLiteral("Договор № %1 от %2.03.2021 с ООО «Вектор-%3», ИНН 7707083893, тел. +7 (495) 307-%4-31, "
                          "e-mail info%1@vector-group.com, представитель Иванов Иван Иванович.\n")
        .arg(i)
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 97)
        .arg(10 + i % 90);
}

QByteArray latin_line(int i)
{
    // An ASCII counterpart of russian_line, used for the PDFs. It has no trailing newline because
    // make_pdf takes its text line by line.
    return "Contract " + QByteArray::number(i) + " dated 01.03.2021 with Vector LLC, TIN 7707083893, phone +7 (495) 307-"
        + QByteArray::number(10 + i % 90) + "-31, e-mail info" + QByteArray::number(i) + "@vector-group.com.";
}

using korval::bench::write_file;
using korval::bench::zip_parts;

// trimmed() drops the newline. The only character escaped is "&", which keeps each paragraph's
// text well-formed XML for the characters russian_line contains.
QByteArray make_docx_xml(int paragraphs)
{
    QByteArray xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (int i = 0; i < paragraphs; ++i)
        xml += "<w:p><w:r><w:t>" + russian_line(i).trimmed().toUtf8().replace("&", "&amp;") + "</w:t></w:r></w:p>";
    return xml + "</w:body></w:document>";
}

QByteArray make_xlsx_sheet()
{
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    // Reserves about 200 bytes per row up front, so the 200,000 appends do not reallocate over and
    // over.
    sheet.reserve(XLSX_ROWS * 200);
    for (int r = 1; r <= XLSX_ROWS; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Every row has four cells: A is an inline-string name, B the number 7700000000 + r, C the
        // fraction r / 8, and D an inline-string e-mail. Row 1 therefore holds the cells A1 to D1.
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Иванов Иван " + n
            + "</t></is></c><c r=\"B" + n + "\"><v>" + QByteArray::number(7700000000LL + r) + "</v></c><c r=\"C" + n
            + "\"><v>" + QByteArray::number(r / 8.0) + "</v></c><c r=\"D" + n + "\" t=\"inlineStr\"><is><t>info" + n
            + "@example.ru</t></is></c></row>";
    }
    return sheet + "</sheetData></worksheet>";
}

// A text PDF of `pages` pages with `lines` lines of `size` points on each.
QByteArray make_pdf(int pages, int lines, int size)
{
    std::vector<QByteArray> text;
    for (int i = 0; i < pages * lines; ++i)
        text.push_back(latin_line(i));
    // Hands all pages × lines lines to the shared generator, together with the number of lines per
    // page and the point size.
    return korval::bench::make_pdf(text, lines, size);
}

// Returns an empty string when the name is not found on PATH. Every caller treats empty as "not
// available".
QString program(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Generates every sample file into one temporary folder, which is removed together with the set. A
// path field left empty means the format could not be produced on this machine, and the benchmarks
// that need it skip.
struct FormatSet {
    QTemporaryDir dir;
    QString txt, csv, docx, xlsx, rtf, pdf, doc;
    QStringList images;

    FormatSet()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        QByteArray text, csv_data = "Вид объекта;Значение;Источник\n";
        // Each loop stops at the first line that takes the data past its limit: 16 MiB of text, 8
        // MiB of CSV, 4 MiB of RTF. The files therefore run slightly over those sizes.
        for (int i = 0; text.size() < 16 * 1024 * 1024; ++i)
            text += russian_line(i).toUtf8();
        for (int i = 0; csv_data.size() < 8 * 1024 * 1024; ++i)
            csv_data += "ИНН ЮЛ;77070" + QByteArray::number(10000 + i % 89999) + ";реестр " + QByteArray::number(i) + "\n";
        txt = dir.filePath("text.txt");
        write_file(txt, text);
        csv = dir.filePath("table.csv");
        write_file(csv, csv_data);

        // The RTF header declares code page 1251. Each text byte of 0x80 or above becomes a
        // hexadecimal escape, so byte 0xC4 is written as \'c4, while \, { and } get a leading
        // backslash. All other bytes go in as they are.
        QTextCodec* cp1251 = QTextCodec::codecForName("windows-1251");
        QByteArray rtf_data = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 ";
        for (int i = 0; rtf_data.size() < 4 * 1024 * 1024; ++i) {
            for (const char byte : cp1251->fromUnicode(russian_line(i).trimmed())) {
                const auto b = static_cast<unsigned char>(byte);
                if (b >= 0x80)
                    rtf_data += "\\'" + QByteArray::number(b, 16);
                else if (b == '\\' || b == '{' || b == '}')
                    rtf_data += QByteArray("\\") + byte;
                else
                    rtf_data += byte;
            }
            // \par ends each paragraph. The "}" appended when the file is written closes the group
            // the header opens.
            rtf_data += "\\par\n";
        }
        rtf = dir.filePath("document.rtf");
        write_file(rtf, rtf_data + "}");

        docx = dir.filePath("document.docx");
        // A DOCX package that holds only word/document.xml, with 40,000 paragraphs.
        zip_parts(docx, {{"word/document.xml", make_docx_xml(40000)}});
        xlsx = dir.filePath("workbook.xlsx");
        const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        // The workbook is built from three parts: a workbook that lists one sheet under rId1, a
        // relationships part that maps rId1 to worksheets/sheet1.xml, and that sheet.
        zip_parts(xlsx, {{"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel
                                                 + "\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                         {"xl/_rels/workbook.xml.rels",
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                          "</Relationships>"},
                         {"xl/worksheets/sheet1.xml", make_xlsx_sheet()}});

        pdf = dir.filePath("document.pdf");
        // 200 pages × 60 lines gives 12,000 lines of 10-point text.
        write_file(pdf, make_pdf(PDF_PAGES, PDF_LINES_PER_PAGE, 10));
        make_images();
        make_doc();
    }

    // Scanned pages: a large-print PDF rendered in grey at 200 dpi.
    void make_images()
    {
        const QString pdftoppm = program("pdftoppm");
        if (pdftoppm.isEmpty())
            return;
        const QString scan = dir.filePath("scan.pdf");
        // Three pages of 30 lines at 14 points. pdftoppm renders each page at 200 dpi in grey and
        // names the files with the "page" prefix. The last argument is the limit passed to
        // run_program.
        write_file(scan, make_pdf(OCR_PAGES, 30, 14));
        korval::run_program(pdftoppm, {"-r", "200", "-gray", "-png", scan, dir.filePath("page")}, 120000);
        // The files are collected by name, so the images stay in page order.
        for (const QString& name : QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name))
            images << dir.filePath(name);
    }

    // A legacy Word document of the text's first megabyte, written by LibreOffice when it is installed.
    void make_doc()
    {
        const QString soffice = program("soffice");
        if (soffice.isEmpty())
            return;
        const QString source = dir.filePath("legacy.txt");
        QByteArray text;
        for (int i = 0; text.size() < 1024 * 1024; ++i)
            text += russian_line(i).toUtf8();
        write_file(source, text);
        // The -env:UserInstallation argument gives LibreOffice a profile inside the temporary
        // folder. The conversion writes legacy.doc next to its source.
        const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
        korval::run_program(soffice,
                            {"-env:UserInstallation=" + profile, "--headless", "--norestore", "--infilter=Text (encoded):UTF8",
                             "--convert-to", "doc:MS Word 97", "--outdir", dir.path(), source},
                            300000);
        // doc is set only if the converted file really exists; an empty doc makes the .doc
        // benchmarks skip.
        if (QFileInfo::exists(dir.filePath("legacy.doc")))
            doc = dir.filePath("legacy.doc");
    }
};

// Generates the whole set on the first call, from whichever benchmark comes first. That call
// happens before its state loop, so the generation time is never measured.
const FormatSet& formats()
{
    static const FormatSet set;
    return set;
}

qint64 file_size(const QString& path)
{
    return QFileInfo(path).size();
}

// The process's peak resident memory in MiB since the last reset_peak() (since start where the kernel
// does not offer the reset).
void reset_peak()
{
    // Under Linux, writing "5" to this file resets the process's peak resident size (VmHWM) to its
    // current size. Where the file cannot be opened, the write does nothing.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_mib()
{
    // VmHWM is given in kB. substr(6) drops the "VmHWM:" label; stod skips the spaces and stops at
    // " kB". Dividing by 1024 gives MiB, so "VmHWM:  524288 kB" becomes 512.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    // If /proc gives no VmHWM line, this falls back to ru_maxrss, which is in kB under Linux and
    // is never reset.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void run_document(benchmark::State& state, const QString& path, int pages = 0)
{
    if (path.isEmpty()) {
        state.SkipWithError("this format could not be generated here");
        return;
    }
    // Holds the character count of the last iteration's text.
    qint64 characters = 0;
    for (auto _ : state) {
        const QString text = korval::get_document_text(path, TextOptions{});
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    // Bytes are counted as the size of the file on disk, not of the text taken from it.
    state.SetBytesProcessed(state.iterations() * file_size(path));
    state.counters["chars"] = static_cast<double>(characters);
    // kIsIterationInvariantRate multiplies the count by the iterations and divides by the time, so
    // 200 pages read in 0.5 s show as 400 pages/s.
    if (pages > 0)
        state.counters["pages/s"] =
            benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}

void run_command(benchmark::State& state, const char* name, const QStringList& arguments, const QString& path,
                 int pages = 0)
{
    const QString command = program(name);
    if (command.isEmpty() || path.isEmpty()) {
        state.SkipWithError("the program or the file is missing");
        return;
    }
    for (auto _ : state) {
        // An unfinished run skips the whole benchmark with the run's error and leaves the loop at
        // once.
        const korval::ProgramRun run = korval::run_program(command, arguments, 600000);
        if (!run.finished) {
            state.SkipWithError(run.error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(run.output.constData());
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
    if (pages > 0)
        state.counters["pages/s"] =
            benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}

void quiet()
{
    // Only warnings and worse are logged, so the readers' records do not mix with the benchmark
    // table. Every benchmark calls this first.
    korval::log().set_level(korval::LogLevel::Warning);
}

void BM_Txt(benchmark::State& state) { quiet(); run_document(state, formats().txt); }
void BM_Csv(benchmark::State& state) { quiet(); run_document(state, formats().csv); }
void BM_Rtf(benchmark::State& state) { quiet(); run_document(state, formats().rtf); }
void BM_Docx(benchmark::State& state) { quiet(); run_document(state, formats().docx); }
void BM_Xlsx(benchmark::State& state) { quiet(); run_document(state, formats().xlsx); }
void BM_Pdf(benchmark::State& state) { quiet(); run_document(state, formats().pdf, PDF_PAGES); }
void BM_PdftotextCommand(benchmark::State& state)
{
    quiet();
    // "-" sends the text to standard output, which is captured in run.output. The "-raw" variant
    // keeps the text in content-stream order.
    run_command(state, "pdftotext", {"-enc", "UTF-8", formats().pdf, "-"}, formats().pdf, PDF_PAGES);
}
void BM_PdftotextRawCommand(benchmark::State& state)
{
    quiet();
    run_command(state, "pdftotext", {"-raw", "-enc", "UTF-8", formats().pdf, "-"}, formats().pdf, PDF_PAGES);
}
void BM_Doc(benchmark::State& state) { quiet(); run_document(state, formats().doc); }
void BM_AntiwordCommand(benchmark::State& state)
{
    quiet();
    // The arguments ask antiword for UTF-8 output of the generated .doc file.
    run_command(state, "antiword", {"-w", "0", "-m", "UTF-8.txt", formats().doc}, formats().doc);
}

void BM_OcrImages(benchmark::State& state)
{
    quiet();
    const QStringList& images = formats().images;
    if (images.isEmpty()) {
        state.SkipWithError("no page images (pdftoppm missing)");
        return;
    }
    // The result is thrown away. The call only moves the engine's one-time load out of the timed
    // loop.
    korval::get_document_text(images.first(), TextOptions{});  // the engine loads its language once per thread
    for (auto _ : state)
        for (const QString& image : images)
            benchmark::DoNotOptimize(korval::get_document_text(image, TextOptions{}).constData());
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(images.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TesseractCommand(benchmark::State& state)
{
    quiet();
    const QString tesseract = program("tesseract");
    const QStringList& images = formats().images;
    if (tesseract.isEmpty() || images.isEmpty()) {
        state.SkipWithError("tesseract or the page images are missing");
        return;
    }
    // Points the command at the program's own language data, so both sides recognise with the same
    // data.
    const QString tessdata = korval::tessdata_folder();
    for (auto _ : state)
        for (const QString& image : images) {
            const korval::ProgramRun run =
                korval::run_program(tesseract, {image, "stdout", "-l", "rus", "--tessdata-dir", tessdata}, 600000);
            if (!run.finished) {
                state.SkipWithError(run.error.toStdString().c_str());
                return;
            }
        }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(images.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PeakXlsx200kRows(benchmark::State& state)
{
    quiet();
    const QString& path = formats().xlsx;
    double peak = 0;
    for (auto _ : state) {
        // The peak is reset just before the reading and read just after it. The figure therefore
        // covers this one reading, and with one iteration that is the value reported.
        reset_peak();
        const QString text = korval::get_document_text(path, TextOptions{});
        benchmark::DoNotOptimize(text.constData());
        peak = peak_mib();
    }
    state.counters["peak_MiB"] = peak;
    state.SetBytesProcessed(state.iterations() * file_size(path));
}

void BM_PeakHugeTextInBlocks(benchmark::State& state)
{
    quiet();
    // The process id in the file name keeps simultaneous runs apart. The block grows to at least 8
    // MiB and is then written again and again until HUGE_TEXT_BYTES is reached, so the file can
    // exceed that size by up to one block. The writing happens before the loop and is not timed.
    const QString path = QDir::temp().filePath(QStringLiteral("korval-bench-%1.txt").arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + path.toStdString());
        QByteArray block;
        for (int i = 0; block.size() < 8 * 1024 * 1024; ++i)
            block += russian_line(i).toUtf8();
        for (qint64 written = 0; written < HUGE_TEXT_BYTES; written += block.size())
            file.write(block);
    }
    double peak = 0;
    qint64 characters = 0;
    for (auto _ : state) {
        reset_peak();
        // Each block's text arrives in the callback and only its length is added up. The whole
        // text is never held in memory at once.
        korval::file_chunks_generator(path, TextOptions{}, [&](const QString& text) { characters += text.size(); });
        peak = peak_mib();
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
    // Removed only after its size has been read for the byte count.
    QFile::remove(path);
    state.counters["peak_MiB"] = peak;
    state.counters["chars"] = static_cast<double>(characters);
}

}  // namespace

BENCHMARK(BM_Txt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Docx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdftotextCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdftotextRawCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Doc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AntiwordCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
// Fixed iteration counts, because each recognition pass is slow.
BENCHMARK(BM_OcrImages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TesseractCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PeakXlsx200kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PeakHugeTextInBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The program's own start: the recognition thread limit must be in place before the OpenMP runtime loads.
int main(int argc, char** argv)
{
    korval::restart_with_recognition_thread_limit(argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
