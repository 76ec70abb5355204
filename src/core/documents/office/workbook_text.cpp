/*
 * Flattens every sheet of a workbook opened by open_workbook into one string. read_sheet hands
 * each row to a callback that either adds one line per cell or joins the row's cells into one
 * line. add_line joins the lines with CR LF and enforces MAX_TEXT_SIZE.
 */
#include "documents/office/workbook_text.h"

#include "documents/document_error.h"
#include "documents/office/workbook.h"

namespace korval {

namespace {

// Far beyond any real workbook (128 million characters, 256 MB); stops a workbook of millions of
// short cells from exhausting memory.
constexpr qsizetype MAX_TEXT_SIZE = qsizetype{1} << 27;

}  // namespace

QString workbook_text(const QString& path, const TextOptions& options, bool for_context) {
    const auto reader = open_workbook(path, options);
    const QString delimiter = options.cell_delimiter.isEmpty() ? QStringLiteral(" ") : options.cell_delimiter;
    const bool drop_empty = options.remove_repeated_delimiters;
    const QLatin1String line_end("\r\n");

    QString text;
    bool first_line = true;
    const auto add_line = [&](const QString& line) {
        if (!first_line) text += line_end;
        text += line;
        first_line = false;
        // The size is checked after appending, so the text may pass the limit by one line before
        // the throw. The throw ends the reading from inside read_sheet.
        if (text.size() > MAX_TEXT_SIZE) throw DocumentError("workbook text is too large");
    };

    for (int sheet = 0; sheet < reader->sheet_count(); ++sheet) {
        reader->read_sheet(sheet, [&](int, const std::vector<Cell>& cells) {
            if (!for_context) {
                for (const Cell& cell : cells) {
                    const QString value = cell_value_text(cell);
                    if (!(drop_empty && value.isEmpty())) add_line(value);
                }
                return true;
            }
            QString line;
            bool first_cell = true;
            for (const Cell& cell : cells) {
                const QString value = cell_value_text(cell);
                // first_cell tracks only the cells kept, so skipping never leaves a leading or
                // doubled delimiter. Cells a, empty, b with delimiter ";" give "a;b" when empty
                // ones are dropped, and "a;;b" otherwise.
                if (drop_empty && value.isEmpty()) continue;
                if (!first_cell) line += delimiter;
                line += value;
                first_cell = false;
            }
            // A row whose cells are all empty still adds an empty line, even when empty cells are
            // dropped.
            add_line(line);
            return true;
        });
    }
    return text;
}

}  // namespace korval
