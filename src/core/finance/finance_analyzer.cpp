/*
 * Reads statement workbooks into a map of year to line code to figure, and turns the latest year
 * into the assessment text. parse scans a sheet row by row. Rows before the one holding the "код
 * строки" cell are searched for the company name. That row fixes the code column and the year
 * columns to its right, and later rows give figures for the codes in finance_texts::LINES. Figures
 * merge into m_data and earlier values win, so a workbook read first takes precedence.
 * format_result sums the liquidity groups, compares them, and fills the templates of finance_texts
 * with figures, shares and ratios.
 */
#include "finance/finance_analyzer.h"

#include "common/number_text.h"
#include "documents/office/workbook.h"
#include "extraction/regex_dialect.h"
#include "finance/finance_texts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace korval {

namespace {

namespace texts = finance_texts;

// The lines summed into each liquidity group.
const std::array<std::vector<int>, 4> ASSET_GROUPS = {{{1250, 1240}, {1230}, {1210, 1220, 1260}, {1100}}};
// Group i of the liabilities pairs with group i of ASSET_GROUPS in get_status and in the four
// comparison lines: the first pair is codes 1250 plus 1240 against code 1520.
const std::array<std::vector<int>, 4> LIABILITY_GROUPS = {{{1520}, {1510, 1550}, {1400}, {1300, 1530}}};

// Absent both when the year has no entry for the code and when the entry holds no data.
FinanceFigure figure(const FinanceYear& year, int code) {
    const auto found = year.find(code);
    return found == year.end() ? std::nullopt : found->second;
}

// No partial sums: one missing code empties the whole group. For example, {1210, 1220, 1260} with
// 1220 absent gives no sum even when the other two are known.
FinanceFigure group_sum(const FinanceYear& year, const std::vector<int>& codes) {
    double sum = 0;
    for (const int code : codes) {
        const FinanceFigure value = figure(year, code);
        if (!value) return std::nullopt;
        sum += *value;
    }
    return sum;
}

// Absent figures print as the "no data" marker.
QString figure_text(const FinanceFigure& value) {
    return value ? number_to_qtext(*value) : texts::NO_DATA;
}

// A share as a percentage with two decimals and a decimal comma.
QString share_text(const FinanceFigure& part, const FinanceFigure& whole) {
    if (!part || !whole) return texts::NO_DATA;
    // Absence is checked first, so a missing part with a zero whole still prints "no data" rather
    // than the division text.
    if (*whole == 0) return texts::DIVISION_BY_ZERO;
    const double percent = *part / *whole * 100;
    // A zero result, including a negative zero such as 0 over a negative whole, is printed as
    // plain 0. Example: 250 over 1000 gives "25,00%".
    return QString::number(percent == 0 ? 0.0 : percent, 'f', 2).replace('.', ',') + '%';
}

// A ratio: a whole number when whole, otherwise two decimals with a decimal point.
QString ratio_text(const FinanceFigure& numerator, const FinanceFigure& denominator) {
    if (!numerator || !denominator) return texts::NO_DATA;
    if (*denominator == 0) return texts::DIVISION_BY_ZERO;
    const double ratio = *numerator / *denominator;
    // For example, 4 over 2 prints through number_to_qtext as 2, while 3 over 2 prints "1.50".
    if (std::trunc(ratio) == ratio) return number_to_qtext(ratio);
    return QString::number(ratio, 'f', 2);
}

// Absent when either term is absent, matching group_sum's all-or-nothing rule.
FinanceFigure add(const FinanceFigure& a, const FinanceFigure& b) {
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// Fills the named "{name}" places in one pass, so a value holding braces is never read as a place.
QString fill(const QString& line, const std::vector<std::pair<const char*, QString>>& values) {
    QString out;
    int i = 0;
    while (i < line.size()) {
        const int open = line.indexOf(QLatin1Char('{'), i);
        const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('}'), open);
        // With no brace left, or an opening brace without a closing one, the rest of the line is
        // copied unchanged.
        if (close < 0) break;
        out += line.mid(i, open - i);
        const QString name = line.mid(open + 1, close - open - 1);
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const auto& value) { return name == QLatin1String(value.first); });
        // A name not in `values` keeps its braces, so "{x}" stays "{x}" in the output.
        out += found == values.end() ? line.mid(open, close - open + 1) : found->second;
        i = close + 1;
    }
    return out + line.mid(i);
}

// The positional "{}" places of a line, filled in order.
QString fill_positional(const QString& line, const QStringList& values) {
    QString out;
    int next = 0;
    for (int i = 0; i < line.size(); ++i) {
        // Places beyond the values stay as literal "{}", and values beyond the places are ignored.
        if (line[i] == '{' && i + 1 < line.size() && line[i + 1] == '}' && next < values.size()) {
            out += values[next++];
            // Skips the closing brace of the place just filled.
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

// A whole number held by a cell: a number without a fraction, or a text of a whole number.
std::optional<long long> whole_number(const Cell& cell, bool digits_only) {
    if (cell.kind == CellKind::Number) {
        // Fractions are rejected, and so is any magnitude above 1e15, which keeps the cast to long
        // long in range.
        if (std::trunc(cell.number) != cell.number || std::fabs(cell.number) > 1e15) return std::nullopt;
        return static_cast<long long>(cell.number);
    }
    if (cell.kind != CellKind::Text) return std::nullopt;
    const QString text = cell.text.trimmed();
    // Texts longer than 15 characters are rejected, keeping toLongLong within range as well.
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    // Year headers must be plain digits, so a text such as "-5" is not taken as a year. Line codes
    // rely on toLongLong alone.
    if (digits_only) {
        for (const QChar c : text)
            if (c < '0' || c > '9') return std::nullopt;
    }
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

FinanceFigure cell_figure(const Cell& cell) {
    // Infinite or NaN number cells give no figure. Text cells go through figure_from_text.
    if (cell.kind == CellKind::Number) return std::isfinite(cell.number) ? FinanceFigure(cell.number) : std::nullopt;
    if (cell.kind == CellKind::Text) return figure_from_text(cell.text);
    return std::nullopt;
}

}  // namespace

bool is_finance_line(int code) {
    // A linear search over the 22 entries of LINES.
    for (const auto& line : texts::LINES)
        if (line.code == code) return true;
    return false;
}

FinanceFigure figure_from_text(const QString& text) {
    QString s = text.trimmed();
    bool negative = false;
    // Trace: "(1 234,5)" is marked negative and becomes "1 234,5". The blank is skipped because a
    // digit follows it, the comma becomes a point, and the result is -1234.5.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    if (!s.isEmpty() && (s.front() == '-' || s.front() == QChar(0x2212))) {
        // A minus inside parentheses, as in "(-5)", counts as a double sign and is rejected.
        if (negative) return std::nullopt;
        negative = true;
        s.remove(0, 1);
    }
    QString digits;
    bool point = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if ((c == '.' || c == ',') && !point && !digits.isEmpty()) {
            point = true;
            if (i + 1 < s.size()) digits += '.';  // "12." as typed is 12
        } else if ((c == ' ' || c == QChar(0x00A0) || c == QChar(0x202F)) && !digits.isEmpty() && !point &&
                   i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
            continue;  // a blank between digit groups
        } else {
            return std::nullopt;
        }
    }
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

FinanceAnalyzer::FinanceAnalyzer(QStringList regular_expressions)
    : m_regular_expressions(std::move(regular_expressions)) {}

FinanceAnalyzer::FinanceAnalyzer(const QString& file_path, QStringList regular_expressions)
    : FinanceAnalyzer(std::move(regular_expressions)) {
    // An empty path builds the analyzer without reading anything.
    if (!file_path.isEmpty()) update_file(file_path);
}

void FinanceAnalyzer::update_file(const QString& path) {
    const auto workbook = open_workbook(path);
    // Only the first sheet is read; a workbook without sheets adds nothing.
    if (workbook->sheet_count() > 0) parse(*workbook, 0);
}

void FinanceAnalyzer::find_company(const QString& row_text) {
    // Expressions are tried in their order, each compiled on this call. The first one that yields
    // a non-blank name wins.
    for (const QString& expression : m_regular_expressions) {
        QRegularExpression compiled;
        try {
            compiled = compiled_expression(expression);
        } catch (const ExpressionError&) {
            continue;  // a broken expression of the settings finds nothing here
        }
        const QRegularExpressionMatch match = compiled.match(row_text);
        if (!match.hasMatch()) continue;
        // The expressions have alternatives, each with its own group: the name is the group that took part.
        QString name;
        // Stops at the first group whose text is not blank; unmatched alternatives give empty
        // groups.
        for (int group = 1; group <= compiled.captureCount() && name.trimmed().isEmpty(); ++group)
            name = match.captured(group);
        // An expression without groups takes the whole match as the name.
        if (compiled.captureCount() == 0) name = match.captured(0);
        // Double quotes are removed anywhere in the name: «ООО "Name"» becomes «ООО Name».
        name = name.trimmed().remove(QLatin1Char('"')).trimmed();
        if (name.isEmpty()) continue;
        m_company = name;
        return;
    }
}

void FinanceAnalyzer::parse(WorkbookReader& workbook, int sheet) {
    std::optional<int> code_column;
    std::vector<std::pair<int, int>> year_columns;  // column, year
    std::map<int, FinanceYear> read;                // what this sheet gives, by year
    workbook.read_sheet(sheet, [&](int, const std::vector<Cell>& cells) {
        if (!code_column) {
            // The company is searched only in rows before the header row, and only while no name
            // is known from an earlier sheet or set_company.
            if (!m_company) {
                QStringList parts;
                for (const Cell& cell : cells) {
                    // Rows are padded to the sheet's width: empty cells are no part of the text.
                    const QString text = cell_value_text(cell);
                    if (!text.isEmpty()) parts << text;
                }
                if (!parts.isEmpty()) find_company(parts.join(QLatin1Char(' ')));
            }
            for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
                // The cell text is trimmed and lower-cased before the comparison, so the header is
                // found whatever its case.
                if (cell_value_text(cells[column]).trimmed().toLower() != texts::CODE_HEADER) continue;
                code_column = column;
                for (int right = column + 1; right < static_cast<int>(cells.size()); ++right) {
                    const auto year = whole_number(cells[right], true);
                    // Every cell right of the header holding a digits-only whole number from 0 to
                    // 99999 becomes a year column, whether a number cell or a text cell.
                    if (year && *year >= 0 && *year <= 99999) year_columns.emplace_back(right, static_cast<int>(*year));
                }
                // Creates an empty entry for each year. A year present in the header but with no
                // figures still enters m_data, with every line marked as no data.
                for (const auto& [_, year] : year_columns) read[year];
                // Only the first header cell of the row counts. Once code_column is set, later
                // rows are never checked for the company or a header again.
                break;
            }
            return true;
        }
        // Rows too short to reach the code column are skipped.
        if (static_cast<int>(cells.size()) <= *code_column) return true;
        const auto code = whole_number(cells[*code_column], false);
        // Codes outside LINES are ignored, as are cells that are not whole numbers.
        if (!code || !is_finance_line(static_cast<int>(*code))) return true;
        for (const auto& [column, year] : year_columns) {
            FinanceFigure& slot = read[year][static_cast<int>(*code)];
            // Within one sheet, the first row giving a figure for a code wins. A row whose cell
            // gave nothing, such as an empty cell, leaves the slot open for a later row with the
            // same code.
            if (slot) continue;
            // A year column past the row's end leaves the slot absent.
            if (column < static_cast<int>(cells.size())) slot = cell_figure(cells[column]);
        }
        return true;
    });
    // Figures known from earlier sheets keep their values; lines without any get "no data".
    for (const auto& [year, figures] : read) {
        FinanceYear& known = m_data[year];
        for (const auto& line : texts::LINES) {
            // Every LINES code gets an entry for each year read. Figures already in m_data,
            // including those from set_figure, are never overwritten.
            FinanceFigure& slot = known[line.code];
            if (slot) continue;
            const auto found = figures.find(line.code);
            slot = found == figures.end() ? std::nullopt : found->second;
        }
    }
}

QString FinanceAnalyzer::compare(const FinanceFigure& a, const FinanceFigure& b) {
    if (!a || !b) return QStringLiteral("?");
    if (*a > *b) return QStringLiteral(">");
    if (*a == *b) return QStringLiteral("=");
    return QStringLiteral("<");
}

std::pair<FinanceStatus, LiquidityGroups> FinanceAnalyzer::get_status(const FinanceYear& year) {
    LiquidityGroups groups;
    bool complete = true;
    // All eight groups are computed even when some are absent, so format_result can still print
    // the known ones.
    for (int i = 0; i < 4; ++i) {
        groups.assets[i] = group_sum(year, ASSET_GROUPS[i]);
        groups.liabilities[i] = group_sum(year, LIABILITY_GROUPS[i]);
        complete = complete && groups.assets[i] && groups.liabilities[i];
    }
    if (!complete) return {FinanceStatus::NoData, groups};
    const auto& a = groups.assets;
    const auto& p = groups.liabilities;
    // Satisfactory only when А1≥П1, А2≥П2 and А3≥П3, and А4≤П4. For example, А4 above П4 alone
    // makes it unsatisfactory.
    const bool good = *a[0] >= *p[0] && *a[1] >= *p[1] && *a[2] >= *p[2] && *a[3] <= *p[3];
    return {good ? FinanceStatus::Satisfactory : FinanceStatus::Unsatisfactory, groups};
}

std::optional<int> FinanceAnalyzer::last_year() const {
    if (m_data.empty()) return std::nullopt;
    // The map is ordered by year, so its last entry is the largest year.
    return m_data.rbegin()->first;
}

std::optional<int> FinanceAnalyzer::previous_year() const {
    if (m_data.size() < 2) return std::nullopt;
    // The second-largest year, which need not be the last year minus one.
    return std::next(m_data.rbegin())->first;
}

// Works on the `data` given rather than m_data, but takes the company name from m_company.
QString FinanceAnalyzer::format_result(const FinanceData& data) const {
    if (data.empty()) return {};
    const int last = data.rbegin()->first;
    const FinanceYear& y = data.rbegin()->second;
    // The year before the last one, when there is one.
    const FinanceYear* before = data.size() > 1 ? &std::next(data.rbegin())->second : nullptr;
    // The 0 is never printed: `previous` is read only when `before` is set.
    const int previous = data.size() > 1 ? std::next(data.rbegin())->first : 0;

    const auto [status, groups] = get_status(y);
    const QString status_text = status == FinanceStatus::NoData         ? texts::NO_DATA
                                : status == FinanceStatus::Satisfactory ? texts::GOOD
                                                                        : texts::BAD;
    const QString company = m_company ? *m_company : texts::NO_DATA;
    const QString year = QString::number(last);
    const auto value = [&](int code) { return figure_text(figure(y, code)); };

    // Debts are codes 1400 plus 1500, absent if either is.
    const FinanceFigure debts = add(figure(y, 1400), figure(y, 1500));
    // Capital and debts are shares of code 1700, fixed assets of code 1600.
    const QString capital_share = share_text(figure(y, 1300), figure(y, 1700));
    const QString fixed_assets_share = share_text(figure(y, 1150), figure(y, 1600));
    const QString debts_share = share_text(debts, figure(y, 1700));
    const QString payables_share = share_text(figure(y, 1520), figure(y, 1700));

    QStringList lines;
    lines << fill(texts::SUMMARY, {{"company", company}, {"last_year", year}, {"status", status_text}});
    QString revenue = fill(texts::REVENUE, {{"last_year", year}, {"last_year_revenue", value(2110)}});
    QString profit = fill(texts::PROFIT, {{"last_year", year},
                                          {"last_year_profit", value(2400)},
                                          {"last_year_unallocated", value(1370)}});
    // REVENUE and PROFIT end without a full stop. The earlier-year clauses supply it, or a bare
    // '.' does when there is only one year.
    if (before) {
        revenue += fill(texts::REVENUE_BEFORE, {{"prelast_year", QString::number(previous)},
                                                {"prelast_year_revenue", figure_text(figure(*before, 2110))}});
        profit += fill(texts::PROFIT_BEFORE, {{"prelast_year", QString::number(previous)},
                                              {"prelast_year_profit", figure_text(figure(*before, 2400))}});
    } else {
        revenue += '.';
        profit += '.';
    }
    lines << revenue << profit;
    lines << fill(texts::ASSETS, {{"company", company}, {"last_year", year}, {"balance_assets", value(1600)}});
    lines << fill(texts::CAPITAL, {{"last_year", year},
                                   {"reserves", value(1300)},
                                   {"reserves_percent", capital_share},
                                   {"authorized_capital", value(1310)}});
    lines << fill(texts::FIXED_ASSETS, {{"balance", value(1150)}, {"general_cash_percent", fixed_assets_share}});
    lines << fill(texts::CURRENT_ASSETS, {{"company", company}, {"last_year", year}, {"current_assets", value(1200)}});
    lines << fill(texts::DEBTS, {{"debts", figure_text(debts)},
                                 {"debts_percent", debts_share},
                                 {"credits", value(1520)},
                                 {"credits_percent", payables_share}});
    // Own funds and borrowed funds are the two parts of the liabilities: the capital share pairs
    // with the debt share here.
    lines << fill(texts::SOLVENCY, {{"company", company},
                                    {"last_year", year},
                                    {"reserves_percent", capital_share},
                                    {"debts_percent", debts_share}});
    // An empty line separates the narrative from the checks.
    lines << QString();
    lines << texts::CHECKS_HEAD;
    for (int i = 0; i < 4; ++i)
        lines << fill_positional(texts::GROUP_LINES[i],
                                 {figure_text(groups.assets[i]), compare(groups.assets[i], groups.liabilities[i]),
                                  figure_text(groups.liabilities[i])});
    // Short-term debts are П1+П2 and liquid assets are А1+А2+А3. Example: А1=100, А2=200, А3=300,
    // П1+П2=400 gives a current ratio of "1.50" and an absolute ratio of "0.25".
    const FinanceFigure short_debts = add(groups.liabilities[0], groups.liabilities[1]);
    const FinanceFigure liquid_assets = add(add(groups.assets[0], groups.assets[1]), groups.assets[2]);
    lines << fill(texts::CURRENT_LIQUIDITY, {{"liquid", ratio_text(liquid_assets, short_debts)}});
    lines << fill(texts::ABSOLUTE_LIQUIDITY, {{"liquid", ratio_text(groups.assets[0], short_debts)}});

    QString text;
    // Each line, the last included, ends with a newline.
    for (const QString& line : lines) text += line + '\n';
    return text;
}

std::optional<QString> FinanceAnalyzer::analyze() const {
    // Absent only when no year is known. A header row with years but no figures still yields a
    // text full of "no data".
    if (m_data.empty()) return std::nullopt;
    return format_result(m_data);
}

}  // namespace korval
