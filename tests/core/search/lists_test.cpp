/*
 * Reads personal lists and checks what comes out. Number cells become text according to the
 * value's type, in both workbooks and delimited text. Rows without a type or value are dropped,
 * and a file is read by what it holds, not by its extension. Positions record each value's row and
 * sheet under the file's name. A separate test covers WordPrefixTree, which groups phrases under
 * their first word.
 */
#include "search/personal_lists.h"
#include "search/word_prefix_tree.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;

// "ИНН ЮЛ" prints a whole number without a fraction, "Пользовательский" keeps ".0", and "Регион"
// keeps a real fraction.
TEST(PersonalLists, NumbersAreTextByType) {
    EXPECT_EQ(list_number_text(1234567894.0, "ИНН ЮЛ"), "1234567894");
    EXPECT_EQ(list_number_text(1234567894.0, "Пользовательский"), "1234567894.0");
    EXPECT_EQ(list_number_text(12.5, "Регион"), "12.5");
}

TEST(PersonalLists, CsvRowsTypesValuesAndPositions) {
    test::ScratchDir dir;
    // The four rows: a type, a value and an extra field; an empty type; a type with no value; a
    // lower-case type. Only the first and the last become keys.
    test::write_file(dir.file("list.csv"), "ФИО;Иванов Иван Иванович;контекст\n;пусто\nИНН ЮЛ\nфио;иванов\n");
    RowPositions positions;
    const ListData data = read_special_dictionary(dir.file("list.csv"), {}, positions);
    // Keys keep file order, and type names are told apart by case.
    EXPECT_EQ(data.keys(), (std::vector<QString>{"ФИО", "фио"}));
    EXPECT_EQ(data.at("ФИО"), QStringList{"Иванов Иван Иванович"});
    // Positions are keyed by the upper-cased value, and rows count from 0: "иванов" on the fourth
    // line is row 3.
    EXPECT_EQ(positions.of("list.csv").at("ИВАНОВ").front().row, 3);
}

TEST(PersonalLists, PrefixTreeGroupsByFirstWord) {
    WordPrefixTree tree;
    // "Иванов" has one word and becomes a leaf; the two "ООО" phrases share a first-word node
    // whose children are the whole phrases, in list order.
    tree.from_list({"Иванов", "ООО Альфа", "ООО Бета"});
    const auto& children = tree.root()->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->value(), "Иванов");
    EXPECT_EQ(children[1]->value(), "ООО");
    ASSERT_EQ(children[1]->children().size(), 2u);
    EXPECT_EQ(children[1]->children()[0]->value(), "ООО Альфа");
    EXPECT_EQ(children[1]->children()[1]->value(), "ООО Бета");
}

#include <xlsxwriter.h>

// The same number cell is read as "1234567894" or "1234567894.0" depending on the type in column
// 0.
TEST(PersonalLists, WorkbookNumberCellsFollowTheType) {
    test::ScratchDir dir;
    const QString path = dir.file("reg.xlsx");
    lxw_workbook* workbook = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "ИНН ЮЛ", nullptr);
    worksheet_write_number(sheet, 0, 1, 1234567894, nullptr);
    worksheet_write_string(sheet, 1, 0, "Пользовательский", nullptr);
    worksheet_write_number(sheet, 1, 1, 1234567894, nullptr);
    worksheet_write_string(sheet, 2, 0, "ФИО", nullptr);
    workbook_close(workbook);
    RowPositions positions;
    const ListData data = read_special_dictionary(path, {}, positions);
    EXPECT_EQ(data.at("ИНН ЮЛ"), QStringList{"1234567894"});
    EXPECT_EQ(data.at("Пользовательский"), QStringList{"1234567894.0"});
    EXPECT_FALSE(data.contains("ФИО"));  // no value cell
    // Workbook rows count from 0 too, and the position key is the number's text.
    EXPECT_EQ(positions.of("reg.xlsx").at("1234567894").front().row, 0);
}

// A list is read as what it holds: a workbook named ".csv", delimited text named ".xls".
TEST(PersonalLists, ListsUnderAnotherFormatsName) {
    test::ScratchDir dir;
    lxw_workbook* workbook = workbook_new(dir.file("made.xlsx").toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "ФИО", nullptr);
    worksheet_write_string(sheet, 0, 1, "Иванов Иван", nullptr);
    workbook_close(workbook);
    // The workbook's bytes are copied into a file with a .csv name, so only its content can
    // identify it as a workbook.
    test::write_file(dir.file("list.csv"), test::read_file(dir.file("made.xlsx")));
    test::write_file(dir.file("list.xls"), "ФИО;Петров Пётр\nИНН ЮЛ;7707083893\n");
    RowPositions positions;
    EXPECT_EQ(read_special_dictionary(dir.file("list.csv"), {}, positions).at("ФИО"), QStringList{"Иванов Иван"});
    // The same positions object is reused for both reads, since entries are kept per file name.
    EXPECT_EQ(positions.of("list.csv").at("ИВАНОВ ИВАН").front().sheet, 0);
    const ListData text = read_special_dictionary(dir.file("list.xls"), {}, positions);
    EXPECT_EQ(text.at("ФИО"), QStringList{"Петров Пётр"});
    EXPECT_EQ(text.at("ИНН ЮЛ"), QStringList{"7707083893"});
}
