/*
 * Reads a personal list into type -> values and records where each value sits, and turns numeric
 * list cells into text. A workbook's first sheet and a CSV are read the same way: column one gives
 * the type, column two the value, and accept drops rows where either is empty. Each accepted value
 * is also added to `positions` under the list's name, keyed by its upper-case form, with sheet 0
 * and the row for a workbook, or -1 and the row for CSV.
 */
#include "search/personal_lists.h"

#include "app_shell/logger.h"
#include "common/object_types.h"
#include "common/number_text.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/encodings.h"
#include "documents/office/express_reading.h"
#include "documents/office/workbook.h"
#include "search/folder_walk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace korval {

namespace {

// Types with no built-in info count as non-numeric.
bool is_numeric_type(const QString& type) {
    const ObjectTypeInfo* info = builtin_type_info(type.toStdString());
    return info && info->digits_in_lists;
}

QString cell_text(const Cell& cell, const QString& type) {
    // Number cells are formatted according to the type; text cells are kept as they are.
    if (cell.kind == CellKind::Number) return list_number_text(cell.number, type);
    return cell.text;
}

}  // namespace

// For a non-numeric type a whole value below 1e16 in size gets ".0", e.g. 1234567894 becomes
// "1234567894.0"; fractions and larger values are left as number_to_qtext writes them.
QString list_number_text(double value, const QString& type) {
    if (is_numeric_type(type)) return number_to_qtext(value);
    if (std::trunc(value) == value && std::fabs(value) < 1e16) return number_to_qtext(value) + ".0";
    return number_to_qtext(value);
}

ListData read_special_dictionary(const QString& path, const TextOptions& options, RowPositions& positions,
                                 bool sequential) {
    QElapsedTimer timer;
    timer.start();
    // Falls back to the file name when document_name gives nothing.
    const QString name = document_name(path).isEmpty() ? QFileInfo(path).fileName() : document_name(path);
    // The list's entry is set empty before any value is added to it.
    positions.set(name, {});
    if (sequential) log().info(("... Reading special dictionary \"" + name + "\"").toStdString());
    ListData data;
    const auto accept = [&](const QString& type, const QString& value, RowPosition position) {
        // Rows with an empty type or value are dropped; repeated values are kept, in file order.
        if (type.isEmpty() || value.isEmpty()) return;
        data[type].push_back(value);
        // Keyed by the upper-case form, so values that differ only in case share one key.
        positions.add(name, value.toUpper(), position);
    };
    const QString extension = format_of(path);
    // A workbook is read as one by its content, under any of the list endings.
    if (extension == ".xls" || extension == ".xlsx" || (extension == ".csv" && holds_workbook(path))) {
        // A file that cannot be opened, e.g. a locked workbook, yields empty data with a warning
        // instead of an exception.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            log().warning(("Special dictionary cannot be opened: " + path).toStdString());
            return data;
        }
        probe.close();
        auto workbook = open_workbook(path, options);
        if (workbook->sheet_count() > 0) {
            workbook->read_sheet(0, [&](int row, const std::vector<Cell>& cells) {
                if (cells.size() < 2) return true;
                // The type cell is read with an empty type, so a numeric type cell gets the
                // non-numeric formatting.
                const QString type = cell_text(cells[0], QString());
                accept(type, cell_text(cells[1], type), {0, row});
                return true;
            });
        }
    } else if (extension == ".csv") {
        QFile file(path);
        // Unlike the workbook branch, a CSV that cannot be opened throws.
        if (!file.open(QIODevice::ReadOnly)) throw DocumentError("cannot open " + path.toStdString());
        const auto text = decode_with_chain(file.readAll(), options);
        // Text that no encoding in the chain can decode leaves the data empty without an error.
        if (text) {
            const auto records = parse_semicolon_csv(*text);
            for (int row = 0; row < static_cast<int>(records.size()); ++row) {
                const QStringList& fields = records[row];
                if (fields.size() < 2) continue;
                // -1 stands in the sheet place, since a CSV has no sheets.
                accept(fields[0], fields[1], {-1, row});
            }
        }
    }
    log().info(QString("-> \"%1\" done in %2 s.").arg(name).arg(timer.nsecsElapsed() / 1e9, 0, 'f', 2).toStdString());
    return data;
}

}  // namespace korval
