/*
 * Writes search reports as .xlsx with libxlsxwriter and reads such a report back into run data.
 * XlsxFile writes to "<path>.part": it is constructed, start_sheet writes the header,
 * next_row/text/number fill each row, and commit closes the workbook and renames it over the
 * target; if commit is never reached, the destructor throws the partial file away.
 * write_report_workbook writes one row per table row in the given type order, and
 * save_data_to_file writes one row per extracted value. get_visualization_data reads a report's
 * first sheet, treating the columns after the fixed ones as documents.
 */
#include "search/result_workbook.h"

#include "app_shell/logger.h"
#include "common/number_text.h"
#include "documents/document_format.h"
#include "documents/office/workbook.h"
#include "search/folder_walk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

namespace korval {

namespace {

// An .xls target gets a message of its own, any other non-.xlsx target a general one; both are
// checked before any file is created.
void check_xlsx_path(const QString& path) {
    if (format_of(path) == ".xls")
        throw WorkbookError("Сохранение в формате .xls не поддерживается: выберите файл .xlsx.");
    if (format_of(path) != ".xlsx") throw WorkbookError("Выбран файл неподдерживаемого формата!");
}

// On Windows the UTF-16 name is kept whole; elsewhere the bytes from encodeName are used, so the
// rename reaches the same file that libxlsxwriter created from encodeName.
std::filesystem::path file_system_path(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// libxlsxwriter writes to a path of its own; the workbook goes to a temporary file beside the target
// and is renamed over it only when complete. The rename replaces the old report in one step, so an
// interruption at any moment leaves either the old report or the new one, never neither.
class XlsxFile {
public:
    // constant_memory makes libxlsxwriter write each row out as soon as the next one starts, so in
    // that mode rows must be written in increasing order.
    XlsxFile(const QString& path, bool constant_memory) : m_path(path) {
        m_temp = path + ".part";
        // What an interrupted earlier write left behind; removed rather than written through, since
        // it may be a link put there to lead the write elsewhere.
        if (QFileInfo(m_temp).isSymLink() || QFileInfo::exists(m_temp)) {
            if (!QFile::remove(m_temp)) throw WorkbookError(("Не удалось записать файл " + path).toStdString());
            log().info(("Removed the leftover of an interrupted write: " + m_temp).toStdString());
        }
        // Zeroed first, so every option not set here keeps its default.
        lxw_workbook_options options = {};
        options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
        m_workbook = workbook_new_opt(QFile::encodeName(m_temp).constData(), &options);
        if (!m_workbook) throw WorkbookError(("Не удалось создать файл " + path).toStdString());
        // All four formats use Arial 10; text() falls back to m_font when it is given no format.
        m_font = workbook_add_format(m_workbook);
        format_set_font_name(m_font, "Arial");
        format_set_font_size(m_font, 10);
        m_bold = workbook_add_format(m_workbook);
        format_set_font_name(m_bold, "Arial");
        format_set_font_size(m_bold, 10);
        format_set_bold(m_bold);
        m_percent = workbook_add_format(m_workbook);
        format_set_font_name(m_percent, "Arial");
        format_set_font_size(m_percent, 10);
        format_set_num_format(m_percent, "0.00%");
        m_wrap = workbook_add_format(m_workbook);
        format_set_font_name(m_wrap, "Arial");
        format_set_font_size(m_wrap, 10);
        format_set_text_wrap(m_wrap);
    }
    // Runs the cleanup only when commit was not reached: the file is closed and the partial
    // temporary removed, and the target stays untouched.
    ~XlsxFile() {
        if (m_workbook) {
            workbook_close(m_workbook);
            QFile::remove(m_temp);
        }
    }

    // Starts a sheet with the header; a sheet that is full continues on the next one.
    void start_sheet(const QStringList& header) {
        m_header = header;
        // The first sheet takes RESULT_SHEET_NAME, and later ones add "(2)", "(3)" and so on.
        const QString name = m_sheets == 0 ? QString(RESULT_SHEET_NAME) : QString("%1 (%2)").arg(RESULT_SHEET_NAME).arg(m_sheets + 1);
        ++m_sheets;
        m_sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
        for (int c = 0; c < header.size(); ++c) text(0, c, header[c], m_bold);
        worksheet_autofilter(m_sheet, 0, 0, 0, static_cast<lxw_col_t>(header.size() - 1));
        m_row = 1;
    }
    // The next data row; switches to a new sheet at Excel's row limit.
    lxw_row_t next_row() {
        // At EXCEL_MAX_ROWS the same header is repeated on a new sheet and the data continue from
        // its row 1.
        if (m_row >= EXCEL_MAX_ROWS) start_sheet(m_header);
        return m_row++;
    }
    void text(lxw_row_t row, int col, const QString& value, lxw_format* format = nullptr) {
        // Empty strings are not written, so the cell stays blank; the report's unset "+" marks and
        // empty contexts rely on this.
        if (value.isEmpty()) return;
        worksheet_write_string(m_sheet, row, static_cast<lxw_col_t>(col), cut_for_cell(value).toUtf8().constData(),
                               format ? format : m_font);
    }
    void number(lxw_row_t row, int col, double value, lxw_format* format) {
        worksheet_write_number(m_sheet, row, static_cast<lxw_col_t>(col), value, format);
    }
    void commit() {
        // The handle is cleared before any throw, so the destructor never closes the workbook a
        // second time.
        const lxw_error error = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (error != LXW_NO_ERROR) {
            QFile::remove(m_temp);
            throw WorkbookError(("Не удалось записать файл " + m_path + ": ").toStdString() + lxw_strerror(error));
        }
        std::error_code replaced;
        // The error_code form of rename reports failure without throwing; the temporary is then
        // removed and the failure raised as a WorkbookError.
        std::filesystem::rename(file_system_path(m_temp), file_system_path(m_path), replaced);
        if (replaced) {
            QFile::remove(m_temp);
            throw WorkbookError(("Не удалось записать файл " + m_path + ": ").toStdString() + replaced.message());
        }
    }

    lxw_format* percent() const { return m_percent; }
    lxw_format* wrap() const { return m_wrap; }

private:
    QString m_path;
    QString m_temp;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_font = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_percent = nullptr;
    lxw_format* m_wrap = nullptr;
    QStringList m_header;
    lxw_row_t m_row = 1;
    int m_sheets = 0;
};

QString cell_as_text(const Cell& cell) {
    if (cell.kind == CellKind::Number) return number_to_qtext(cell.number);
    return cell.text;
}

}  // namespace

// A name whose extension is not in AVAILABLE_FORMATS gets ".xlsx" added, e.g. "report" becomes
// "report.xlsx".
QString report_save_path(const QString& chosen) {
    const QString format = format_of(chosen);
    return AVAILABLE_FORMATS.contains(format) ? chosen : chosen + ".xlsx";
}

void write_report_workbook(const QString& path, const Tables& tables, const QStringList& type_order,
                           const QStringList& extra_columns, const ReportContext& context) {
    check_xlsx_path(path);
    XlsxFile file(path, false);
    QStringList header = {"Тип", "Значение", "ТЧ", "ГЧ"};
    if (context) header << "Контекст";
    header += extra_columns;
    file.start_sheet(header);
    // Extra columns start right after "Контекст" when there is one (index 5), otherwise after "ГЧ"
    // (index 4).
    const int first_extra = context ? 5 : 4;
    for (const QString& type : type_order) {
        const MatchTable* table = tables.find(type);
        // Types without a table are skipped, and tables whose type is not in type_order are not
        // written.
        if (!table) continue;
        std::vector<int> extra_index;
        // indexOf gives -1 for a column the table lacks, and that column stays blank in every row
        // of the type.
        for (const QString& column : extra_columns) extra_index.push_back(static_cast<int>(table->columns.indexOf(column)));
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            const MatchRow& match = table->rows[r];
            const lxw_row_t row = file.next_row();
            file.text(row, 0, type);
            file.text(row, 1, match.value);
            file.number(row, 2, match.frequency, file.percent());
            // The "ГЧ" cell is written only for tables that have the column, and is blank
            // otherwise.
            if (table->has_global()) file.number(row, 3, match.global, file.percent());
            if (context) file.text(row, 4, context(type, match.value), file.wrap());
            for (int i = 0; i < static_cast<int>(extra_index.size()); ++i)
                if (extra_index[i] >= 0 && table->is_true(r, extra_index[i])) file.text(row, first_extra + i, "+");
        }
    }
    // Runs only after every row is written; an exception before it leaves the old report in place.
    file.commit();
}

void save_data_to_file(const RunData& data, const QString& path, const DocumentContext& context) {
    check_xlsx_path(path);
    // Rows are written strictly in order here, one per value, which constant memory mode requires.
    XlsxFile file(path, true);
    QStringList header = {"Тип", "Значение", "Документ"};
    if (context) header << "Контекст";
    file.start_sheet(header);
    // Row order is run order, then each document's type order, then value order.
    for (const auto& [document, document_data] : data) {
        for (const auto& [type, values] : document_data) {
            for (const QString& value : values) {
                const lxw_row_t row = file.next_row();
                file.text(row, 0, type);
                file.text(row, 1, value);
                file.text(row, 2, document);
                if (context) file.text(row, 3, context(document, type, value));
            }
        }
    }
    file.commit();
}

RunData get_visualization_data(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    const QString name = QFileInfo(path).fileName();
    log().info(("... Reading visualization data \"" + name + "\"").toStdString());
    RunData data;
    try {
        auto workbook = open_workbook(path);
        // A workbook without sheets gives empty data.
        if (workbook->sheet_count() == 0) return data;
        QStringList documents;
        // Document columns follow Тип, Значение, ТЧ and ГЧ, and one further column when column 4
        // is headed "Контекст", matching the layout write_report_workbook produces.
        int first_document = 4;
        workbook->read_sheet(0, [&](int row, const std::vector<Cell>& cells) {
            if (row == 0) {
                if (cells.size() > 4 && cell_as_text(cells[4]) == "Контекст") first_document = 5;
                for (int c = first_document; c < static_cast<int>(cells.size()); ++c) {
                    documents << cell_as_text(cells[c]);
                    // The lookup creates an empty entry, so a document with no values still
                    // appears in the result.
                    data[documents.back()];
                }
                return true;
            }
            // Rows with fewer than two cells, or with an empty type or value, add nothing.
            if (cells.size() < 2) return true;
            const QString type = cell_as_text(cells[0]);
            const QString value = cell_as_text(cells[1]);
            if (type.isEmpty() || value.isEmpty()) return true;
            for (int d = 0; d < documents.size(); ++d) {
                const int c = first_document + d;
                // Each document gets the type as a key even when its cell is empty.
                QStringList& values = data[documents[d]][type];
                // Any non-empty cell counts as a match, e.g. the "+" that write_report_workbook
                // writes.
                if (c < static_cast<int>(cells.size()) && !cell_as_text(cells[c]).isEmpty()) values.push_back(value);
            }
            return true;
        });
    } catch (const std::exception& e) {
        log().error(("Error reading visualization data " + path + ": ").toStdString() + e.what());
    }
    log().info(QString("-> \"%1\" done in %2 s.").arg(name).arg(timer.nsecsElapsed() / 1e9, 0, 'f', 2).toStdString());
    return data;
}

}  // namespace korval
