#pragma once
// Small statement workbooks written by the tests: the same rows as ".xlsx" (libxlsxwriter) and as
// legacy ".xls" (hand-made BIFF8 records).

#include <QString>

#include <variant>
#include <vector>

namespace korval::test {

// A cell: a text (an empty text is no cell at all) or a number.
using StatementCell = std::variant<QString, double>;
using StatementRows = std::vector<std::vector<StatementCell>>;

void write_statement_xlsx(const QString& path, const StatementRows& rows);
void write_statement_xls(const QString& path, const StatementRows& rows);
// By the path's extension.
void write_statement(const QString& path, const StatementRows& rows);

// A two-year statement of "ООО "Ромашка"" (years 2023 and 2022, the header with "Код строки"),
// with a loss of -500 in 2400 for 2023. Its full assessment is TWO_YEAR_ASSESSMENT.
StatementRows two_year_statement();
// The same figures as two statements: the balance sheet (title, header, lines 1100..1700) and the
// income statement (header, lines 2110 and 2400).
StatementRows balance_sheet();
StatementRows income_statement();
extern const char* const TWO_YEAR_ASSESSMENT;

}  // namespace korval::test
