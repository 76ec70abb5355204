/*
 * Helpers shared by workbook readers: building typed cells, capping sheet and shared-string sizes,
 * and telling date formats apart. Readers build cells with the *_cell functions, charge rows to a
 * SheetCellBudget and add strings through add_shared_string, and both of these throw DocumentError
 * past their limits.
 */
#include "documents/office/workbook.h"

#include "common/number_text.h"
#include "documents/document_error.h"

#include <QDate>

#include <cmath>

namespace korval {

WorkbookReader::~WorkbookReader() = default;

void SheetCellBudget::spend(std::uint64_t cells) {
    m_spent += cells;
    // Spending adds up across calls; the call that passes the limit throws.
    if (m_spent > m_limit) throw DocumentError("sheet has too many cells");
}

void add_shared_string(QStringList& table, qint64& bytes, QString text) {
    // What a string costs in memory: its characters, its header and its place in the table.
    bytes += 2 * qint64(text.size()) + 32;
    // The check comes before the append, so a rejected string is never stored; "hello" costs
    // 2*5+32 = 42 bytes.
    if (table.size() >= MAX_SHARED_STRINGS || bytes > MAX_SHARED_STRING_BYTES)
        throw DocumentError("the shared strings of the workbook are too large");
    table << std::move(text);
}

QString cell_value_text(const Cell& cell) {
    // Numbers and booleans are rendered from their value, so a boolean shows as 1 or 0. Every line
    // break becomes one blank, so "a\r\nb" gives "a b".
    QString text = cell.kind == CellKind::Number || cell.kind == CellKind::Boolean ? number_to_qtext(cell.number)
                                                                                   : cell.text;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return text;
}

Cell number_cell(double value) {
    return Cell{CellKind::Number, number_to_qtext(value), value};
}

Cell boolean_cell(bool value) {
    return Cell{CellKind::Boolean, value ? QStringLiteral("1") : QStringLiteral("0"), value ? 1.0 : 0.0};
}

Cell text_cell(QString text) {
    return Cell{CellKind::Text, std::move(text), 0};
}

Cell error_cell(QString text) {
    return Cell{CellKind::Error, std::move(text), 0};
}

namespace {

QString two_digits(long long value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString time_text(long long seconds) {
    return two_digits(seconds / 3600) + QLatin1Char(':') + two_digits(seconds / 60 % 60) + QLatin1Char(':') +
           two_digits(seconds % 60);
}

}  // namespace

Cell date_cell(double serial, bool date1904) {
    // Beyond 31.12.9999 (or before the epoch) Excel shows no date either.
    constexpr double max_serial = 2958466.0;
    if (!std::isfinite(serial) || serial < 0 || serial >= max_serial) return number_cell(serial);
    // Rounding to whole seconds first lets 0.99999999 become the next day instead of 23:59:59.
    const long long total_seconds = std::llround(serial * 86400.0);
    const long long days = total_seconds / 86400;
    const long long seconds = total_seconds % 86400;
    Cell cell{CellKind::Date, QString(), serial};
    // In the 1900 system, serial 0 is no real day, so 0.5 gives the time "12:00:00".
    if (days == 0 && !date1904) {
        cell.text = time_text(seconds);
        return cell;
    }
    QString date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
    } else if (days == 60) {
        // The day Excel's 1900 system keeps for compatibility although 1900 was no leap year.
        date = QStringLiteral("29.02.1900");
    } else {
        // Below 60 the count starts from 31.12.1899, so 1 gives 01.01.1900; from 61 it starts a
        // day earlier to skip the phantom leap day, so 61 gives 01.03.1900.
        const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        date = base.addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
    }
    cell.text = seconds == 0 ? date : date + QLatin1Char(' ') + time_text(seconds);
    return cell;
}

bool is_builtin_date_format(int format_id) {
    return (format_id >= 14 && format_id <= 22) || (format_id >= 45 && format_id <= 47);
}

bool is_date_format_code(const QString& code) {
    // Quoted text, bracketed parts and escaped or padding characters are skipped, and the first d,
    // m, y, h or s outside them marks a date. An unclosed quote or bracket means no date.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) return false;
            i = end;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) return false;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;  // the next character is shown literally or used as padding
        } else {
            switch (c.toLower().unicode()) {
                case 'd': case 'm': case 'y': case 'h': case 's': return true;
                default: break;
            }
        }
    }
    return false;
}

}  // namespace korval
