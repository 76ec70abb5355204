/*
 * Turns a match table into plain text rows so tests can compare whole tables with string lists.
 * Each row becomes its cells joined by '|'. Text is kept as is, numbers go through
 * number_to_qtext, booleans become 1 or 0, and any other cell kind is left empty.
 */
#include "search_fixture.h"

#include "common/number_text.h"

namespace korval::test {

QStringList table_rows(const MatchTable& table) {
    QStringList rows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns.size(); ++c) {
            const TableCell cell = table.cell(r, c);
            if (const QString* text = std::get_if<QString>(&cell)) cells << *text;
            else if (const double* number = std::get_if<double>(&cell)) cells << number_to_qtext(*number);
            else if (const bool* flag = std::get_if<bool>(&cell)) cells << (*flag ? "1" : "0");
            else cells << "";
        }
        rows << cells.join('|');
    }
    return rows;
}

}  // namespace korval::test
