#pragma once
// The text of a workbook (an ".xls" or ".xlsx" one, or a table kept as text), cell by cell.

#include "documents/text_options.h"

#include <QString>

namespace korval {

// Sheets in order, rows in order, cells in order, each cell as cell_value_text. Empty cells stay
// unless options.remove_repeated_delimiters. Plain form: one line per cell; for_context: one
// line per row, its cells joined by options.cell_delimiter (a blank when that is empty). Lines
// are joined with "\r\n". Throws DocumentError when the workbook cannot be read.
QString workbook_text(const QString& path, const TextOptions& options, bool for_context);

}  // namespace korval
