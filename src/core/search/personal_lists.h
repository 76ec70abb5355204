#pragma once
// Personal lists: two-column files (type, value) in the lists folder. A search reports every document
// value that a list holds, and the results get one column per list.

#include "common/ordered_map.h"
#include "documents/text_options.h"
#include "search/row_positions.h"

#include <QString>
#include <QStringList>

namespace korval {

// Type -> values in file order.
using ListData = OrderedMap<QString, QStringList>;

inline const QStringList SPECIAL_DICTIONARIES_AVAILABLE_FORMATS = {".xls", ".xlsx", ".csv"};

// Reads one list (first sheet of a workbook, or ";"-separated CSV) and records each value's position
// under its upper-case form in `positions` (under the list's name). A locked workbook gives empty
// data; a damaged one throws DocumentError. `sequential` adds the per-list log line.
ListData read_special_dictionary(const QString& path, const TextOptions& options, RowPositions& positions,
                                 bool sequential = true);

// The text of a numeric list cell: for the numeric types without decimals when whole, for the others
// as a decimal number ("1234567894.0"), as the list's author would see it in a number column.
QString list_number_text(double value, const QString& type);

}  // namespace korval
