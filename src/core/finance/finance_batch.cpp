/*
 * Runs the finance analysis without windows. Arguments become an ordered list of workbook files,
 * each read into one FinanceAnalyzer, so a line's figure comes from the first file that has it.
 * The assessment goes to `out`, and diagnostics go to `err`. The return value is one of the batch
 * codes: success, no figures, bad arguments, or printed-but-incomplete.
 */
#include "finance/finance_batch.h"

#include "app_shell/logger.h"
#include "finance/finance_analyzer.h"
#include "search/batch_mode.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace korval {

namespace {

// Case-insensitive, so "A.XLSX" passes.
bool is_workbook(const QString& path) {
    return path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// Files in the given order; a folder gives its workbooks in name order. Throws std::invalid_argument.
QStringList statement_files(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        // "--help" is handled before this point, so any other option here is unknown.
        if (argument.startsWith(QLatin1String("--")))
            throw std::invalid_argument("неизвестный параметр " + argument.toStdString());
        const QFileInfo info(argument);
        if (info.isDir()) {
            // Only the folder's own files, sorted by name; subfolders are not searched.
            const QStringList names = QDir(argument).entryList({"*.xls", "*.xlsx", "*.XLS", "*.XLSX"}, QDir::Files,
                                                               QDir::Name);
            for (const QString& name : names) files << QDir(argument).filePath(name);
        } else if (!info.isFile()) {
            throw std::invalid_argument("файл не найден: " + argument.toStdString());
        } else if (!is_workbook(argument)) {
            throw std::invalid_argument("не книга Excel (.xls, .xlsx): " + argument.toStdString());
        } else {
            files << argument;
        }
    }
    // A folder with no workbooks gives no files, which counts as bad arguments when nothing else
    // supplies any.
    if (files.isEmpty()) throw std::invalid_argument("не заданы файлы отчетности (.xls, .xlsx)");
    return files;
}

}  // namespace

const char* finance_batch_help_text() {
    return "Использование: korval --batch --finance ФАЙЛ|ПАПКА...\n"
           "Анализ финансовой отчетности без окон: книги .xls и .xlsx (из папки — все такие книги по имени)\n"
           "читаются по порядку, значение строки берется из первой книги, где оно есть;\n"
           "заключение о финансовом положении печатается на стандартный вывод.\n"
           "Код завершения: 0 — успех, 1 — в книгах нет сведений отчетности, 2 — неверные параметры,\n"
           "4 — заключение напечатано, но часть книг прочитать не удалось (они перечислены).\n";
}

int run_finance_batch(const QStringList& arguments, const QStringList& company_expressions, std::ostream& out,
                      std::ostream& err) {
    // A help flag anywhere wins over every other argument. The text goes to the error stream with
    // the success code.
    if (arguments.contains("--help") || arguments.contains("-h")) {
        err << finance_batch_help_text();
        return BATCH_OK;
    }
    QStringList files;
    try {
        files = statement_files(arguments);
    } catch (const std::invalid_argument& e) {
        err << "korval --batch --finance: " << e.what() << "\n" << "Справка: korval --batch --finance --help" << std::endl;
        return BATCH_BAD_ARGUMENTS;
    }
    // Standard output carries the assessment: log records would mix into it.
    log().set_level(LogLevel::Critical);
    FinanceAnalyzer analyzer(company_expressions);
    int failed = 0;
    // A failing workbook does not stop the others; it is listed on `err` and counted.
    for (const QString& file : files) {
        try {
            analyzer.update_file(file);
        } catch (const std::exception& e) {  // DocumentError, or a sheet too large to hold
            err << "Не удалось прочитать книгу: " << file.toStdString() << ": " << e.what() << std::endl;
            ++failed;
        }
    }
    const std::optional<QString> text = analyzer.analyze();
    if (!text) {
        err << "korval --batch --finance: в книгах нет сведений отчетности (строки с ячейкой \"код строки\")"
            << std::endl;
        return BATCH_FAILED;
    }
    out << text->toStdString() << std::flush;
    // The incomplete code is returned only after an assessment was printed.
    return failed ? BATCH_INCOMPLETE : BATCH_OK;
}

}  // namespace korval
