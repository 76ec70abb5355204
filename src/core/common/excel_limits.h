#pragma once
// Excel's limits, shared by the workbook writer and the in-place workbook editor: rows per sheet (a
// longer table continues on a new sheet with the same header) and characters per cell (a longer
// text is cut and marked).

#include <QString>

namespace korval {

inline constexpr int EXCEL_MAX_ROWS = 1048576;
inline constexpr int EXCEL_MAX_CELL_CHARS = 32767;
QString cut_for_cell(const QString& text);

}  // namespace korval
