#pragma once
// A company's balance sheet and income statement read from workbooks (the standard forms with line
// codes), and the short verbal assessment of its financial position with the liquidity checks.

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <utility>

namespace korval {

class WorkbookReader;

// One line's figure; absent when there is no data for it. Losses are negative figures.
using FinanceFigure = std::optional<double>;
// Line code -> figure, one year.
using FinanceYear = std::map<int, FinanceFigure>;
// Year -> its figures.
using FinanceData = std::map<int, FinanceYear>;

// The liquidity groups А1..А4 and П1..П4 of one year (absent when a line of the group lacks data).
struct LiquidityGroups {
    std::array<FinanceFigure, 4> assets;
    std::array<FinanceFigure, 4> liabilities;
};

enum class FinanceStatus { NoData, Satisfactory, Unsatisfactory };

class FinanceAnalyzer {
public:
    // `regular_expressions`: those of the type "Компания"; the company name is read with them.
    explicit FinanceAnalyzer(QStringList regular_expressions = {});
    // Reads that workbook's first sheet at once; throws DocumentError.
    FinanceAnalyzer(const QString& file_path, QStringList regular_expressions);

    // Opens the workbook (".xls" or ".xlsx") and reads its first sheet; throws DocumentError.
    void update_file(const QString& path);
    // Adds the sheet's company name (when none is known yet) and its figures: a figure already
    // known for a year and line keeps its value. Throws DocumentError on a damaged sheet.
    void parse(WorkbookReader& workbook, int sheet = 0);

    // "?" unless both are numbers; otherwise ">", "=" or "<".
    static QString compare(const FinanceFigure& a, const FinanceFigure& b);
    static std::pair<FinanceStatus, LiquidityGroups> get_status(const FinanceYear& year);
    // The assessment of the latest year of `data` (and the year before it, when there is one).
    QString format_result(const FinanceData& data) const;
    // The assessment, or absent without data.
    std::optional<QString> analyze() const;

    const std::optional<QString>& company() const { return m_company; }
    void set_company(std::optional<QString> company) { m_company = std::move(company); }
    const FinanceData& data() const { return m_data; }
    void set_figure(int year, int code, FinanceFigure figure) { m_data[year][code] = figure; }

    // The latest year with data, and the largest year before it.
    std::optional<int> last_year() const;
    std::optional<int> previous_year() const;

private:
    void find_company(const QString& row_text);

    QStringList m_regular_expressions;
    std::optional<QString> m_company;
    FinanceData m_data;
};

// True for the codes of the statement lines that are read.
bool is_finance_line(int code);

// A workbook cell's text read as a figure: a plain number with a decimal point or comma, blanks
// between digit groups, a leading minus, or a number in parentheses (a loss, as the forms print it).
FinanceFigure figure_from_text(const QString& text);

}  // namespace korval
