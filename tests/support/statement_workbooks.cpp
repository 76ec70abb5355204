/*
 * Writes the same grid of cells as a libxlsxwriter workbook or as hand-built BIFF records inside a
 * compound file, and supplies one two-year statement, two cut-down views of it and the assessment
 * text expected from it. Both writers walk rows, then columns. They write numbers as numbers and
 * non-empty texts as strings. Empty texts and short rows leave no cell at all, so every cell keeps
 * the row and column it has in the grid.
 */
#include "support/statement_workbooks.h"

#include "core/office/biff_builder.h"
#include "support/test_support.h"

#include <xlsxwriter.h>

#include <stdexcept>

namespace korval::test {

namespace {

QByteArray bof(std::uint16_t type) {
    return u16(0x0600) + u16(type) + QByteArray(12, '\0');
}

}  // namespace

void write_statement_xlsx(const QString& path, const StatementRows& rows) {
    lxw_workbook* workbook = workbook_new(path.toUtf8().constData());
    // workbook_new gives null when it cannot create the workbook; that becomes an exception here.
    if (!workbook) throw std::runtime_error("cannot create workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            if (const double* number = std::get_if<double>(&rows[r][c]))
                worksheet_write_number(sheet, row, column, *number, nullptr);
            else if (const QString& text = std::get<QString>(rows[r][c]); !text.isEmpty())
                worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr);
        }
    // libxlsxwriter writes the file in workbook_close, so an unwritable path shows up here as an
    // exception.
    if (workbook_close(workbook) != LXW_NO_ERROR) throw std::runtime_error("cannot write workbook");
}

void write_statement_xls(const QString& path, const StatementRows& rows) {
    BiffBuilder book;
    book.record(0x0809, bof(0x0005));
    // offset_at points at the zero placeholder that opens the next record's payload, past its
    // 4-byte head. Once the end record is written, the placeholder is patched with the stream size
    // at that moment, which is where the block begun by bof(0x0010) starts.
    const qsizetype offset_at = book.size() + 4;
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    book.record(0x000A, {});
    book.patch_u32(offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0010));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QByteArray head = cell_head(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c));
            if (const double* number = std::get_if<double>(&rows[r][c])) {
                book.record(0x0203, head + f64(*number));
            } else if (const QString& text = std::get<QString>(rows[r][c]); !text.isEmpty()) {
                // The length counts the QString's UTF-16 code units; one byte of value 1 and the
                // text as UTF-16 follow it.
                book.record(0x0204, head + u16(static_cast<std::uint16_t>(text.size())) + QByteArray(1, '\1') + utf16(text));
            }
        }
    book.record(0x000A, {});
    // The finished record stream becomes the only stream, named "Workbook", of a compound file.
    write_file(path, compound_file("Workbook", book.stream()));
}

// The test is a case-sensitive suffix match: "a.xls" goes to the BIFF writer, while "a.xlsx",
// "a.XLS" or a path with no extension all go to libxlsxwriter.
void write_statement(const QString& path, const StatementRows& rows) {
    if (path.endsWith(".xls")) write_statement_xls(path, rows);
    else write_statement_xlsx(path, rows);
}

StatementRows two_year_statement() {
    // Name, code, 2023, 2022, and a column whose head is no year (its figures are never read).
    StatementRows rows = {
        {"Бухгалтерский баланс"},
        {"Организация", "ООО \"Ромашка\""},
        {},
        {"Наименование показателя", " Код строки ", 2023.0, "2022", "2021 год"},
        {"Внеоборотные активы", 1100.0, 4000.0, "3 900", 777.0},
        {"Основные средства", " 1150 ", 3300.0, 3200.0, 777.0},
        {"Прочие внеоборотные активы", 1190.0, 700.0, 700.0, 777.0},
        {"Оборотные активы", 1200.0, 6000.0, 5000.0, 777.0},
        {"Запасы", 1210.0, 1500.0, 1400.0, 777.0},
        {"НДС", 1220.0, 100.0, 90.0, 777.0},
        {"Дебиторская задолженность", 1230.0, 2000.0, 1800.0, 777.0},
        {"Финансовые вложения", 1240.0, 500.0, 400.0, 777.0},
        {"Денежные средства", 1250.0, 1900.0, 1300.0, 777.0},
        {"Прочие оборотные активы", 1260.0, 0.0, 10.0, 777.0},
        {"Капитал и резервы", 1300.0, 5500.0, 5000.0, 777.0},
        {"Уставный капитал", 1310.0, 100.0, 100.0, 777.0},
        {"Нераспределенная прибыль", 1370.0, -700.0, "(120)", 777.0},
        {"Долгосрочные обязательства", 1400.0, 500.0, 600.0, 777.0},
        {"Краткосрочные обязательства", 1500.0, 4000.0, 3300.0, 777.0},
        {"Заемные средства", 1510.0, 800.0, 700.0, 777.0},
        {"Кредиторская задолженность", 1520.0, 3000.0, 2500.0, 777.0},
        {"Доходы будущих периодов", 1530.0, 200.0, 100.0, 777.0},
        {"Прочие обязательства", 1550.0, 0.0, "-", 777.0},
        {"Баланс (актив)", 1600.0, 10000.0, 8900.0, 777.0},
        {"Баланс (пассив)", 1700.0, 10000.0, 8900.0, 777.0},
        {"Отчет о финансовых результатах"},
        {"Выручка", 2110.0, 12345.5, 9000.0, 777.0},
        {"Чистая прибыль (убыток)", "2400", -500.0, 250.0, 777.0},
    };
    return rows;
}

StatementRows balance_sheet() {
    const StatementRows rows = two_year_statement();
    return StatementRows(rows.begin(), rows.end() - 3);
}

StatementRows income_statement() {
    const StatementRows rows = two_year_statement();
    // rows[3] is the header row, so the income statement keeps the year columns while its section
    // title row is left out.
    StatementRows income = {rows[3]};
    income.insert(income.end(), rows.end() - 2, rows.end());
    return income;
}

// Worked out by hand from the figures above: 2023 is the last year, 2022 the one before it.
const char* const TWO_YEAR_ASSESSMENT =
    "Анализ бухгалтерской (финансовой) отчетности Ромашка за 2023 год показал, что по состоянию на 31.12.2023 общество имело неудовлетворительное финансовое положение.\n"
    "По данным Отчета о финансовых результатах, выручка от продажи товаров, работ, услуг общества (без НДС) составляла: на 31.12.2023 - 12345.5 рублей, 31.12.2022 - 9000 рублей.\n"
    "Чистая прибыль по итогам 2023 года составляла - -500 рублей (нераспределенная прибыль - -700 рублей), 2022 года - 250 рублей.\n"
    "Балансовая стоимость активов (имущества) Ромашка за 2023 год оценивалась в 10000 рублей.\n"
    "Собственный капитал и резервы на 31.12.2023 оценивались в 5500 рублей и занимали 55,00% в общем объеме ресурсов общества, в том числе вложения в уставный капитал - 100 рублей.\n"
    "Основные средства с учетом амортизационных отчислений остаточной стоимостью 3300 рублей и занимали 33,00% в структуре активов.\n"
    "Оборотные активы Ромашка за 2023 год составляли 6000 рублей.\n"
    "Долговые обязательства в общей сумме 4500 рублей занимали 45,00% в структуре пассивов, в том числе кредиторская задолженность - 3000 рублей 30,00%.\n"
    "Ромашка было способно расплатиться по имевшимся на 31.12.2023 долговым обязательствам на 55,00% за счет собственных средств и на 45,00% за счет заемных средств привлеченных на долгосрочных и краткосрочных условиях.\n"
    "\n"
    "Вычисленные показатели проверки финансового положения (в рублях):\n"
    "А1 (2400) < П1 (3000)\n"
    "А2 (2000) > П2 (800)\n"
    "А3 (1600) > П3 (500)\n"
    "А4 (4000) < П4 (5700)\n"
    "Коэффициент текущей ликвидности: 1.58\n"
    "Коэффициент абсолютной ликвидности: 0.63\n";

}  // namespace korval::test
