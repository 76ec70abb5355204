/*
 * Fixed texts of the analysis. It holds the 22 statement lines with their codes and shown names,
 * the markers for missing data and division by zero, and the header text that locates the code
 * column. It also holds the assessment templates whose "{name}" places the analyzer fills by name,
 * the positional "{}" lines of the group comparisons, and labels for the analysis window.
 */
#pragma once
// The words of the financial statement analysis: line names, markers and the lines of the assessment.

#include <QString>

#include <array>

namespace korval::finance_texts {

// A statement code paired with the name shown for it.
struct Line {
    int code;
    QString name;
};

// The statement lines read and shown, in this order.
inline const std::array<Line, 22> LINES = {{
    {1100, QStringLiteral("Внеоборотные активы")},
    {1150, QStringLiteral("Основные средства")},
    {1200, QStringLiteral("Оборотные активы")},
    {1210, QStringLiteral("Запасы")},
    {1220, QStringLiteral("НДС по приобретенным ценностям")},
    {1230, QStringLiteral("Дебиторская задолженность")},
    {1240, QStringLiteral("Краткосрочные финансовые вложения")},
    {1250, QStringLiteral("Денежные средства и денежные эквиваленты")},
    {1260, QStringLiteral("Прочие оборотные активы")},
    {1300, QStringLiteral("Капитал и резервы")},
    {1310, QStringLiteral("Уставный капитал")},
    {1370, QStringLiteral("Нераспределенная прибыль (непокрытый убыток)")},
    {1400, QStringLiteral("Долгосрочные обязательства")},
    {1500, QStringLiteral("Краткосрочные обязательства")},
    {1510, QStringLiteral("Заёмные средства (краткосрочные)")},
    {1520, QStringLiteral("Кредиторская задолженность")},
    {1530, QStringLiteral("Доходы будущих периодов")},
    {1550, QStringLiteral("Прочие краткосрочные обязательства")},
    {1600, QStringLiteral("Активы всего")},
    {1700, QStringLiteral("Пассивы всего")},
    {2110, QStringLiteral("Выручка")},
    {2400, QStringLiteral("Чистая прибыль (убыток)")},
}};

// Printed in place of any absent figure, share or ratio, and as the company name or status when
// these are unknown.
inline const QString NO_DATA = QStringLiteral("<недостаточно данных>");
// The type under which company expressions are looked up, both in the settings JSON and among the
// built-in expressions.
inline const QString COMPANY_TYPE = QStringLiteral("Компания");
// Compared with trimmed, lower-cased cell text, so it must stay in lower case to match at all.
inline const QString CODE_HEADER = QStringLiteral("код строки");
// GOOD and BAD fill the {status} place of SUMMARY.
inline const QString GOOD = QStringLiteral("удовлетворительное");
inline const QString BAD = QStringLiteral("неудовлетворительное");
// Shown for a share or ratio whose denominator is zero.
inline const QString DIVISION_BY_ZERO = QStringLiteral("<ошибка: деление на ноль>");
// {last_year} appears twice here; fill replaces every occurrence.
inline const QString SUMMARY = QStringLiteral("Анализ бухгалтерской (финансовой) отчетности {company} за {last_year} год показал, что по состоянию на 31.12.{last_year} общество имело {status} финансовое положение.");
// No closing full stop: REVENUE_BEFORE, or a bare '.', completes the sentence.
inline const QString REVENUE = QStringLiteral("По данным Отчета о финансовых результатах, выручка от продажи товаров, работ, услуг общества (без НДС) составляла: на 31.12.{last_year} - {last_year_revenue} рублей");
inline const QString REVENUE_BEFORE = QStringLiteral(", 31.12.{prelast_year} - {prelast_year_revenue} рублей.");
// Completed the same way by PROFIT_BEFORE or a bare '.'.
inline const QString PROFIT = QStringLiteral("Чистая прибыль по итогам {last_year} года составляла - {last_year_profit} рублей (нераспределенная прибыль - {last_year_unallocated} рублей)");
inline const QString PROFIT_BEFORE = QStringLiteral(", {prelast_year} года - {prelast_year_profit} рублей.");
inline const QString ASSETS = QStringLiteral("Балансовая стоимость активов (имущества) {company} за {last_year} год оценивалась в {balance_assets} рублей.");
// {reserves_percent} is code 1300 as a share of code 1700.
inline const QString CAPITAL = QStringLiteral("Собственный капитал и резервы на 31.12.{last_year} оценивались в {reserves} рублей и занимали {reserves_percent} в общем объеме ресурсов общества, в том числе вложения в уставный капитал - {authorized_capital} рублей.");
inline const QString FIXED_ASSETS = QStringLiteral("Основные средства с учетом амортизационных отчислений остаточной стоимостью {balance} рублей и занимали {general_cash_percent} в структуре активов.");
inline const QString CURRENT_ASSETS = QStringLiteral("Оборотные активы {company} за {last_year} год составляли {current_assets} рублей.");
// {credits_percent} is code 1520 over code 1700, printed right after its sum.
inline const QString DEBTS = QStringLiteral("Долговые обязательства в общей сумме {debts} рублей занимали {debts_percent} в структуре пассивов, в том числе кредиторская задолженность - {credits} рублей {credits_percent}.");
// Reuses the capital and debt shares of CAPITAL and DEBTS.
inline const QString SOLVENCY = QStringLiteral("{company} было способно расплатиться по имевшимся на 31.12.{last_year} долговым обязательствам на {reserves_percent} за счет собственных средств и на {debts_percent} за счет заемных средств привлеченных на долгосрочных и краткосрочных условиях.");
inline const QString CHECKS_HEAD = QStringLiteral("Вычисленные показатели проверки финансового положения (в рублях):");
// Ratios print with a decimal point, while shares use a comma.
inline const QString CURRENT_LIQUIDITY = QStringLiteral("Коэффициент текущей ликвидности: {liquid}");
inline const QString ABSOLUTE_LIQUIDITY = QStringLiteral("Коэффициент абсолютной ликвидности: {liquid}");
inline const QString WINDOW_TITLE = QStringLiteral("Проанализировать финансовую отчетность");
inline const QString DROP_HINT = QStringLiteral("Для добавления сведений и их актуализации перетащите документы на окно...");
inline const QString COMPANY_LABEL = QStringLiteral("Наименование компании");
inline const QString FIELD_NAME_HEAD = QStringLiteral("Наименование поля");
inline const QString FIELD_CODE_HEAD = QStringLiteral("Код поля");
inline const QString PREVIOUS_YEAR_HEAD = QStringLiteral("Значение в предпоследний год");
inline const QString LAST_YEAR_HEAD = QStringLiteral("Значение в последний год");
inline const QString HELP_BUTTON = QStringLiteral("Справка по анализу финансового положения");
inline const QString RESULTS_TITLE = QStringLiteral("Результаты финансового анализа ");
inline const QString MENU_ENTRY = QStringLiteral("Финансовый анализ");
// The four comparisons of the liquidity groups, "{}" taking the asset sum, the sign and the liability sum.
inline const std::array<QString, 4> GROUP_LINES = {
    QStringLiteral("А1 ({}) {} П1 ({})"),
    QStringLiteral("А2 ({}) {} П2 ({})"),
    QStringLiteral("А3 ({}) {} П3 ({})"),
    QStringLiteral("А4 ({}) {} П4 ({})"),
};
// The names of the groups: a letter and the group's number.
inline const QString ASSET_GROUP = QStringLiteral("А");
inline const QString LIABILITY_GROUP = QStringLiteral("П");

}  // namespace korval::finance_texts
