#pragma once
// Spreadsheet cells with their kinds, read from ".xlsx" and ".xls" workbooks alike.
//
// A sheet is visited as a rectangle: rows 0 .. the last row holding a value, each padded with empty
// cells up to the last column holding a value, so "each row, each column" readers see missing rows and
// cells as empty ones. What a sheet declares beyond its values (a <dimension> range, formatted empty
// cells and rows far out) is not visited. Row indexes are the sheet's own row numbers, 0-based.
//
// A sparse sheet whose rectangle would exceed MAX_PADDED_CELLS (one stray cell at XFD5000 below a
// table of 14 rows) is visited without the padding: each row up to its last value, and the rows
// between as empty rows. Every cell holding a value is delivered either way.
//
// Cell texts:
//   Text     the string as stored;
//   Number   number_to_text of the value (12.0 -> "12", 12.5 -> "12.5");
//   Date     dd.mm.yyyy, or dd.mm.yyyy hh:mm:ss when the time is not midnight, or hh:mm:ss for a
//            pure time (a serial below 1 in the 1900 date system); `number` keeps the serial;
//   Boolean  "1" or "0" (number 1 or 0), as the classic spreadsheet readers give a boolean's value;
//   Error    the error literal ("#DIV/0!", "#N/A", ...);
//   Empty    "".

#include <QString>
#include <QStringList>

#include "documents/text_options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korval {

enum class CellKind { Empty, Text, Number, Date, Boolean, Error };

struct Cell {
    CellKind kind = CellKind::Empty;
    QString text;
    double number = 0;
};

class WorkbookReader {
public:
    virtual ~WorkbookReader();
    virtual int sheet_count() const = 0;
    virtual QString sheet_name(int sheet) const = 0;
    // Visits the rows of one sheet in order; on_row returns false to stop. Throws DocumentError
    // when the sheet's data is damaged.
    virtual void read_sheet(int sheet,
                            const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) = 0;
};

// The most cells one sheet visit hands on, the empty cells before a row's stored ones included (the
// padding of a dense sheet stays within MAX_PADDED_CELLS): a few bytes of file can hold a cell far out,
// and every reader visits each cell handed on. ".xlsx" sheets are streamed, so this bounds time.
inline constexpr std::uint64_t MAX_SHEET_CELLS = std::uint64_t{1} << 26;
// An ".xls" sheet is held until its end: at most the BIFF8 grid (65536 rows of 256 columns) of stored
// cells, at a few dozen bytes a cell.
inline constexpr std::uint64_t MAX_XLS_SHEET_CELLS = std::uint64_t{1} << 24;

// The largest rectangle a sheet is padded to (sixteen million cells: 65536 rows of 256 columns).
inline constexpr std::uint64_t MAX_PADDED_CELLS = std::uint64_t{1} << 24;

// The shared-string table of a workbook is held whole: at most this many entries and this much memory
// (an empty entry takes a few bytes of file each, a long one a few bytes of compressed file per character).
inline constexpr qsizetype MAX_SHARED_STRINGS = qsizetype{1} << 24;
inline constexpr qint64 MAX_SHARED_STRING_BYTES = qint64{256} << 20;

// Counts cells; throws DocumentError once they pass `limit`.
class SheetCellBudget {
public:
    explicit SheetCellBudget(std::uint64_t limit = MAX_SHEET_CELLS) : m_limit(limit) {}
    void spend(std::uint64_t cells);

private:
    std::uint64_t m_limit;
    std::uint64_t m_spent = 0;
};

// Adds to a shared-string table while it stays within MAX_SHARED_STRINGS and MAX_SHARED_STRING_BYTES;
// throws DocumentError beyond.
void add_shared_string(QStringList& table, qint64& bytes, QString text);

// Opens a workbook by what the file holds, whatever its ending: an ".xlsx" package, a BIFF workbook,
// or a table kept as text (a web page, or text whose lines a separator splits alike: see
// text_table.h) read as one sheet; text is decoded as `options` say. Throws DocumentError on a file
// that holds none of them.
std::unique_ptr<WorkbookReader> open_workbook(const QString& path, const TextOptions& options = {});

// Whether the file holds an ".xlsx" or BIFF workbook, whatever its ending; false when it cannot be opened.
// Readers that take a ".csv" ending as delimited text ask this first.
bool holds_workbook(const QString& path);

// A cell's value as one line of document text: a number (and a boolean, 1 or 0) written by
// number_to_text, every other kind by its text; line breaks inside the cell become blanks.
QString cell_value_text(const Cell& cell);

// Whether the cell holds anything to show: not empty, and no text cell of empty text.
inline bool holds_value(const Cell& cell) {
    return cell.kind != CellKind::Empty && !(cell.kind == CellKind::Text && cell.text.isEmpty());
}

// Cell constructors shared by the readers.
Cell number_cell(double value);
Cell boolean_cell(bool value);
Cell text_cell(QString text);
Cell error_cell(QString text);
// A serial day number of the workbook's date system as a Date cell; a serial that is no date
// (negative, beyond year 9999) stays a Number cell.
Cell date_cell(double serial, bool date1904);

// Whether a number format code shows a date or time: a d, m, y, h or s outside quoted text,
// bracketed sections and escaped characters. Built-in format ids are checked by the readers.
bool is_date_format_code(const QString& code);
bool is_builtin_date_format(int format_id);

}  // namespace korval
