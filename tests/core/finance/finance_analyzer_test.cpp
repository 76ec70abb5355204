/*
 * Tests FinanceAnalyzer, which reads statement workbooks (.xlsx and .xls) into a map from year to
 * line code to optional figure. It finds the company name through company_expressions, which are
 * built from the default expressions JSON, and it writes a text assessment of group comparisons
 * and liquidity ratios. The helpers write rows into a scratch directory with write_statement and
 * feed them to update_file, so one analyzer can accumulate several workbooks. The tests expect
 * each year to hold 22 codes, with unread ones as nullopt. Missing and zero inputs show up in the
 * text as the NO_DATA and DIVISION markers.
 */
#include "finance/finance_analyzer.h"
#include "finance/company_expressions.h"
#include "app_shell/default_regular_expressions.h"

#include "support/statement_workbooks.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {

// These markers are printed in place of a value: DIVISION when a divisor is zero, NO_DATA when a
// needed figure is missing.
const QString DIVISION = "<ошибка: деление на ноль>";
const QString NO_DATA = "<недостаточно данных>";

QStringList expressions() { return company_expressions(default_regular_expressions_json()); }

// One workbook of the given rows, read by a fresh analyzer (or the one given).
FinanceAnalyzer& read_into(FinanceAnalyzer& analyzer, const StatementRows& rows, const QString& name = "s.xlsx") {
    // The counter prefixes each file name, so successive calls in one test never write to the same
    // path. The function returns the analyzer that was passed in.
    static int counter = 0;
    ScratchDir dir;
    const QString path = dir.file(QString::number(++counter) + name);
    write_statement(path, rows);
    analyzer.update_file(path);
    return analyzer;
}

// A complete year: every line of the statement with the given figures, the rest 0.
StatementRows one_year(const std::map<int, double>& figures, int year = 2023) {
    // The header row holds "Код строки" above the codes and the year in the third column. Codes
    // missing from figures are written as 0.0 rather than left empty, so every one of the 22 lines
    // has a value.
    StatementRows rows = {{"Наименование", "Код строки", double(year)}};
    for (const int code : {1100, 1150, 1200, 1210, 1220, 1230, 1240, 1250, 1260, 1300, 1310, 1370, 1400, 1500, 1510,
                           1520, 1530, 1550, 1600, 1700, 2110, 2400}) {
        const auto found = figures.find(code);
        rows.push_back({"строка", double(code), found == figures.end() ? 0.0 : found->second});
    }
    return rows;
}

QStringList lines_of(const QString& text) { return text.split('\n'); }

}  // namespace

TEST(FinanceAnalyzer, TwoYearStatementGivesTheFullAssessment) {
    for (const char* name : {"statement.xlsx", "statement.xls"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        write_statement(dir.file(name), two_year_statement());
        const FinanceAnalyzer analyzer(dir.file(name), expressions());
        EXPECT_EQ(analyzer.company(), std::optional<QString>("Ромашка"));
        // The column headed "2021 год" is no year; 2022 came as text, 2023 as a number.
        ASSERT_EQ(analyzer.data().size(), 2u);
        const FinanceYear& last = analyzer.data().at(2023);
        const FinanceYear& before = analyzer.data().at(2022);
        EXPECT_EQ(last.at(2400), -500.0);
        EXPECT_EQ(last.at(1370), -700.0);
        EXPECT_EQ(before.at(1370), -120.0);
        EXPECT_EQ(before.at(1100), 3900.0);
        // Code 1550 is present in the year without a figure, so at returns nullopt instead of
        // throwing.
        EXPECT_EQ(before.at(1550), std::nullopt);
        EXPECT_EQ(last.size(), 22u);
        EXPECT_EQ(analyzer.analyze(), std::optional<QString>(QString::fromUtf8(TWO_YEAR_ASSESSMENT)));
    }
}

TEST(FinanceAnalyzer, SheetWithoutCodeHeaderGivesNoFigures) {
    // A header cell reading only "Код" is not taken as the code header, so no figures are read and
    // analyze gives nullopt. The company is still found in the first row.
    FinanceAnalyzer analyzer(expressions());
    read_into(analyzer, {{"ООО \"Ромашка\""}, {"Наименование", "Код", 2023.0}, {"Выручка", 2110.0, 100.0}});
    EXPECT_TRUE(analyzer.data().empty());
    EXPECT_EQ(analyzer.analyze(), std::nullopt);
    EXPECT_EQ(analyzer.company(), std::optional<QString>("Ромашка"));
}

TEST(FinanceAnalyzer, YearHeadersAreNumbersOrDigitsOnly) {
    const struct {
        StatementCell head;
        std::optional<int> year;
    } cases[] = {
        {2023.0, 2023}, {"2023", 2023}, {" 2023 ", 2023}, {"2023 год", std::nullopt},
        {2023.5, std::nullopt}, {"20-23", std::nullopt}, {"", std::nullopt},
    };
    // A header counts as a year only if it is an integral number or, once its blanks are trimmed,
    // a text of digits. So 2023.5, "20-23", "2023 год" and an empty cell give no year at all.
    for (const auto& c : cases) {
        FinanceAnalyzer analyzer;
        read_into(analyzer, {{"Код строки", c.head}, {2110.0, 100.0}});
        if (!c.year) {
            EXPECT_TRUE(analyzer.data().empty()) << analyzer.data().begin()->first;
            continue;
        }
        ASSERT_EQ(analyzer.data().size(), 1u);
        EXPECT_EQ(analyzer.data().begin()->first, *c.year);
        EXPECT_EQ(analyzer.data().begin()->second.at(2110), 100.0);
    }
}

TEST(FinanceAnalyzer, FirstNonEmptyFigureWinsAcrossRowsAndWorkbooks) {
    FinanceAnalyzer analyzer;
    // Within one year, the first non-empty figure for a code wins. The second 1100 row and the 200
    // from b.xls are ignored. "нет" is no figure, so the 300 from b.xls fills 1150. "1 234,5" is
    // parsed as 1234.5, and a code outside the read list, such as 1190, is not stored.
    read_into(analyzer, {{"Код строки", 2023.0},
                         {1100.0, 100.0},
                         {1100.0, 999.0},   // a later row of the same code
                         {1150.0, "нет"},   // no figure: a later one may come
                         {"1200", "1 234,5"},
                         {1190.0, 5.0}},    // a line not read
              "a.xlsx");
    read_into(analyzer, {{"Код строки", "2023"}, {1100.0, 200.0}, {1150.0, 300.0}, {1210.0, -40.0}}, "b.xls");
    const FinanceYear& year = analyzer.data().at(2023);
    EXPECT_EQ(year.at(1100), 100.0);
    EXPECT_EQ(year.at(1150), 300.0);
    EXPECT_EQ(year.at(1200), 1234.5);
    EXPECT_EQ(year.at(1210), -40.0);
    EXPECT_EQ(year.at(1700), std::nullopt);
    EXPECT_EQ(year.count(1190), 0u);
    EXPECT_EQ(year.size(), 22u);
}

TEST(FinanceAnalyzer, OneYearEndsRevenueAndProfitAfterIt) {
    FinanceAnalyzer analyzer;
    read_into(analyzer, {{"Код строки", 2023.0}, {2110.0, 700.0}, {2400.0, -50.0}});
    const QStringList lines = lines_of(*analyzer.analyze());
    ASSERT_EQ(lines.size(), 18);  // seventeen lines (one of them empty), then the end of the last
    EXPECT_TRUE(lines[0].startsWith("Анализ бухгалтерской (финансовой) отчетности " + NO_DATA + " за 2023 год"));
    EXPECT_TRUE(lines[0].contains("имело " + NO_DATA + " финансовое")) << lines[0].toStdString();
    // Whole figures are printed without decimals, so 700.0 appears as "700 рублей".
    EXPECT_TRUE(lines[1].endsWith("на 31.12.2023 - 700 рублей.")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("составляла - -50 рублей (нераспределенная прибыль - " + NO_DATA + " рублей).")) << lines[2].toStdString();
    // А1 and П1 need figures that this year lacks, so both sides print NO_DATA, and compare gives
    // "?".
    EXPECT_EQ(lines[11], "А1 (" + NO_DATA + ") ? П1 (" + NO_DATA + ")");
    EXPECT_EQ(lines[15], "Коэффициент текущей ликвидности: " + NO_DATA);
    EXPECT_EQ(lines[17], "");
}

TEST(FinanceAnalyzer, ZeroDivisorsAreNamed) {
    FinanceAnalyzer analyzer;
    // Liabilities total 0 and no short-term debts: every share over 1700 and both ratios divide by zero.
    read_into(analyzer, one_year({{1150, 30}, {1600, 120}, {1300, 10}, {1500, 5}, {1250, 7}}));
    const QStringList lines = lines_of(*analyzer.analyze());
    EXPECT_TRUE(lines[4].contains("занимали " + DIVISION + " в общем объеме")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].contains("занимали 25,00% в структуре активов")) << lines[5].toStdString();
    EXPECT_TRUE(lines[7].contains("в общей сумме 5 рублей занимали " + DIVISION + " в структуре пассивов")) << lines[7].toStdString();
    EXPECT_TRUE(lines[7].endsWith("кредиторская задолженность - 0 рублей " + DIVISION + ".")) << lines[7].toStdString();
    EXPECT_EQ(lines[15], "Коэффициент текущей ликвидности: " + DIVISION);
    EXPECT_EQ(lines[16], "Коэффициент абсолютной ликвидности: " + DIVISION);
}

TEST(FinanceAnalyzer, OwnFundsShareIsTheCapitalShare) {
    FinanceAnalyzer analyzer;
    // 60 from 1300 over 100 from 1700 gives the 60,00% own-funds share, and the borrowed share is
    // 40,00%.
    read_into(analyzer, one_year({{1150, 10}, {1600, 100}, {1300, 60}, {1400, 15}, {1500, 25}, {1700, 100}}));
    const QStringList lines = lines_of(*analyzer.analyze());
    EXPECT_TRUE(lines[8].contains("на 60,00% за счет собственных средств и на 40,00% за счет заемных")) << lines[8].toStdString();
}

TEST(FinanceAnalyzer, GroupsCompareAndGiveTheStatus) {
    // compare gives "=", ">" or "<" for two present values, and "?" when a value is missing.
    EXPECT_EQ(FinanceAnalyzer::compare(100.0, 100.0), "=");
    EXPECT_EQ(FinanceAnalyzer::compare(100.5, 100.0), ">");
    EXPECT_EQ(FinanceAnalyzer::compare(-1.0, 0.0), "<");
    EXPECT_EQ(FinanceAnalyzer::compare(std::nullopt, 0.0), "?");

    // А1 = П1 = 100, the other groups on the right side of their checks.
    const std::map<int, double> good = {{1250, 60}, {1240, 40}, {1520, 100}, {1230, 50}, {1510, 20}, {1550, 10},
                                        {1210, 30}, {1400, 30}, {1100, 70}, {1300, 60}, {1530, 20}};
    FinanceAnalyzer analyzer;
    read_into(analyzer, one_year(good));
    // get_status works on one year map alone and returns both the status and the computed groups.
    // Here А1 is 60 from 1250 plus 40 from 1240.
    const auto [status, groups] = FinanceAnalyzer::get_status(analyzer.data().at(2023));
    EXPECT_EQ(status, FinanceStatus::Satisfactory);
    EXPECT_EQ(groups.assets[0], 100.0);
    const QStringList lines = lines_of(*analyzer.analyze());
    EXPECT_TRUE(lines[0].contains("имело удовлетворительное финансовое")) << lines[0].toStdString();
    EXPECT_EQ(lines[11], "А1 (100) = П1 (100)");
    EXPECT_EQ(lines[14], "А4 (70) < П4 (80)");
    // (100 + 50 + 30) / (100 + 30) and 100 / 130.
    EXPECT_EQ(lines[15], "Коэффициент текущей ликвидности: 1.38");
    // Ratios print with two decimals and a dot: 180 / 130 = 1.3846 gives 1.38, and 100 / 130 =
    // 0.769 gives 0.77. Shares use a comma instead.
    EXPECT_EQ(lines[16], "Коэффициент абсолютной ликвидности: 0.77");

    FinanceYear year = analyzer.data().at(2023);
    // Raising 1520 to 101 puts П1 above А1, which is enough for Unsatisfactory. A single nullopt
    // figure, here in 1260, gives NoData even though every other figure is present.
    year[1520] = 101;
    EXPECT_EQ(FinanceAnalyzer::get_status(year).first, FinanceStatus::Unsatisfactory);
    year[1260] = std::nullopt;
    EXPECT_EQ(FinanceAnalyzer::get_status(year).first, FinanceStatus::NoData);
}

TEST(FinanceAnalyzer, CompanyComesFromWhicheverAlternativeMatched) {
    const struct {
        const char* row;
        std::optional<QString> company;
    } cases[] = {
        {"Организация ООО \"Ромашка\"", "Ромашка"},
        {"Ромашка ООО, ИНН 7707083893", "Ромашка"},
        {"Бухгалтерский баланс на 31 декабря 2023 г.", std::nullopt},
    };
    // The name is taken from whichever alternative of the company expressions matched, whether it
    // stands before or after "ООО". A row that matches neither gives nullopt.
    for (const auto& c : cases) {
        FinanceAnalyzer analyzer(expressions());
        read_into(analyzer, {{"Форма 1"}, {c.row}, {"Код строки", 2023.0}});
        EXPECT_EQ(analyzer.company(), c.company) << c.row;
    }
    // The first company found stays.
    FinanceAnalyzer analyzer(expressions());
    read_into(analyzer, {{"ООО \"Ромашка\""}});
    read_into(analyzer, {{"ООО \"Василек\""}});
    EXPECT_EQ(analyzer.company(), std::optional<QString>("Ромашка"));
}

TEST(FinanceAnalyzer, FiguresReadFromText) {
    const struct {
        const char* text;
        FinanceFigure figure;
    } cases[] = {
        {"1234", 1234.0}, {" 1 234,5 ", 1234.5}, {"12.25", 12.25}, {"12,", 12.0}, {"-500", -500.0}, {"(500)", -500.0},
        {"−7", -7.0},     {"1\u00A0000", 1000.0}, {"", std::nullopt}, {"-", std::nullopt}, {"abc", std::nullopt},
        {"1,2,3", std::nullopt}, {"12 год", std::nullopt}, {"(-5)", std::nullopt}, {"1e5", std::nullopt},
    };
    // Blanks, including a no-break space, separate thousands, and a comma or a dot is the decimal
    // mark. Parentheses or a Unicode minus make the number negative. A sign inside parentheses,
    // two commas, an exponent or trailing words give nullopt.
    for (const auto& c : cases) EXPECT_EQ(figure_from_text(QString::fromUtf8(c.text)), c.figure) << c.text;
}
