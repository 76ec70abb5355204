/*
 * Cuts text over Excel's cell limit so that the kept part plus the mark is exactly
 * EXCEL_MAX_CELL_CHARS long.
 */
#include "common/excel_limits.h"

namespace korval {

namespace {
const QString CUT_MARK = QStringLiteral(" […]");
}

QString cut_for_cell(const QString& text) {
    if (text.size() <= EXCEL_MAX_CELL_CHARS) return text;
    return text.left(EXCEL_MAX_CELL_CHARS - CUT_MARK.size()) + CUT_MARK;
}

}  // namespace korval
