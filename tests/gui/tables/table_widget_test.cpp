/*
 * Exercises the table widgets: QTableWithCopy turning a selection or a cell widget into plain text
 * and copying it on Ctrl+C, numeric and hidden-key items sorting by value rather than by shown
 * text, HTML line breaks making rows taller, and TextEditDelegate passing multi-line text through
 * unchanged in both directions. Two helpers fill or select cells, and each test then reads back
 * text, row order or sizes. The sorting tests fill the table with sorting off and switch it on
 * just before sortByColumn.
 */
#include "tables/hidden_text_item.h"
#include "tables/html_delegate.h"
#include "tables/numeric_item.h"
#include "tables/qtable_with_copy.h"
#include "tables/text_edit_delegate.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace korval;

namespace {

// Reads every row of one column from top to bottom; each of those cells must hold an item, since
// item() is dereferenced without a check.
QStringList column_texts(const QTableWidget& table, int column) {
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r) texts << table.item(r, column)->text();
    return texts;
}

// Replaces the selection with exactly the given cells, added one at a time in the listed order, so
// a case can pick cells out of reading order.
void select(QTableWidget& table, const std::vector<std::pair<int, int>>& cells) {
    table.clearSelection();
    for (const auto& [row, column] : cells)
        table.selectionModel()->select(table.model()->index(row, column), QItemSelectionModel::Select);
}

}  // namespace

TEST(TableWithCopy, CopiesSelectionAsTabSeparatedRows) {
    QTableWithCopy table;
    table.setRowCount(3);
    table.setColumnCount(3);
    const QStringList texts{"a", "b", "x", "c", "d", "y", "<b>жирный</b>\r\nтекст", "", "z"};
    // Cell i goes to row i / 3, column i % 3: i = 6 puts the bold text at (2, 0), and i = 7 leaves
    // (2, 1) with empty text.
    for (int i = 0; i < texts.size(); ++i) table.setItem(i / 3, i % 3, new QTableWidgetItem(texts[i]));
    // Replaces the "y" at (1, 2), so copying that cell yields the stored number rather than its
    // "67%" label.
    table.setItem(1, 2, new QTableWiggetNumericItem("67%", 0.67));

    // Selected in any order, copied in row then column order, no tab before a row.
    const struct {
        std::vector<std::pair<int, int>> cells;
        QString text;
    } cases[] = {
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, "a\tb\nc\td"},
        {{{1, 1}, {0, 1}, {1, 0}, {0, 0}}, "a\tb\nc\td"},
        {{{2, 0}}, "жирный текст"},           // tags removed, line feed a blank, carriage return dropped
        {{{1, 2}}, "0.67"},                   // a numeric cell copies its number
        {{{2, 1}, {2, 2}}, "\tz"},            // an empty cell keeps its place
    };
    for (const auto& c : cases) {
        select(table, c.cells);
        EXPECT_EQ(table.selected_text(), c.text);
    }

    // Ctrl+C goes through the widget's own key handling and must put the same text on the system
    // clipboard that selected_text returns.
    select(table, cases[0].cells);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&table, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "a\tb\nc\td");
}

TEST(TableWithCopy, CellWidgetTextWhenTheItemIsEmpty) {
    QTableWithCopy table;
    table.setRowCount(1);
    table.setColumnCount(1);
    auto* editor = new QPlainTextEdit;
    editor->setPlainText("строка\nвторая");
    table.setCellWidget(0, 0, editor);
    // The cell has no item, so its text comes from the plain-text editor, with the line break read
    // as a blank.
    EXPECT_EQ(table.get_cell_text(0, 0), "строка вторая");
}

TEST(TableWithCopy, NumericItemsSortByNumber) {
    QTableWithCopy table(nullptr, true);
    table.setColumnCount(1);
    table.setRowCount(4);
    // Sorting stays off while the table is filled, since with sorting on each setItem could move
    // rows before all four are in place.
    table.setSortingEnabled(false);
    table.setItem(0, 0, new QTableWiggetNumericItem("100%", 100));
    table.setItem(1, 0, new QTableWiggetNumericItem("9%", 9));
    table.setItem(2, 0, new QTableWiggetNumericItem("50%", 50));
    table.setItem(3, 0, new QTableWiggetNumericItem("10%", 10));
    table.setSortingEnabled(true);
    table.sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(column_texts(table, 0), (QStringList{"9%", "10%", "50%", "100%"}));
    table.sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(column_texts(table, 0), (QStringList{"100%", "50%", "10%", "9%"}));
    // Against a plain cell: its text read as a number, else text order.
    EXPECT_TRUE(QTableWiggetNumericItem("9%", 9) < QTableWidgetItem("10"));
    // 100 is not less than the 20 read from the plain cell, even though "100%" would come first as
    // text.
    EXPECT_FALSE(QTableWiggetNumericItem("100%", 100) < QTableWidgetItem("20"));
    // "нет" is not a number, so text order decides, and a digit sorts before a Cyrillic letter.
    EXPECT_TRUE(QTableWiggetNumericItem("100%", 100) < QTableWidgetItem("нет"));
}

TEST(TableWithCopy, HiddenItemsSortByCompositeKey) {
    QTableWithCopy table(nullptr, true);
    table.setColumnCount(2);
    table.setRowCount(4);
    table.setSortingEnabled(false);
    const std::vector<std::pair<QVariantList, QString>> rows{
        {{1, "b"}, "1b"}, {{10, "a"}, "10a"}, {{1, "a"}, "1a"}, {{2}, "2"}};
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Each key list becomes a cell with no shown text; the second column carries a label for
        // checking the resulting order.
        table.setItem(r, 0, new QTableWiggetHiddenTextItem(rows[r].first));
        table.setItem(r, 1, new QTableWidgetItem(rows[r].second));
    }
    table.setSortingEnabled(true);
    table.sortByColumn(0, Qt::AscendingOrder);
    // Numbers numerically (2 before 10), then the next part of the key.
    EXPECT_EQ(column_texts(table, 1), (QStringList{"1a", "1b", "2", "10a"}));
    EXPECT_TRUE(table.item(0, 0)->text().isEmpty());

    // A key that is a prefix of the other sorts first.
    EXPECT_LT(compare_sort_keys(QVariantList{1}, QVariantList{1, "a"}), 0);
    EXPECT_EQ(compare_sort_keys(QVariantList{1, "a"}, QVariantList{1, "a"}), 0);
    QTableWidgetItem plain("b");
    // Against a plain cell, this key sorts before the text "b", while the key {"c"} does not.
    EXPECT_TRUE(QTableWiggetHiddenTextItem(QVariantList{"a", 5}) < plain);
    EXPECT_FALSE(QTableWiggetHiddenTextItem(QVariantList{"c"}) < plain);
}

TEST(TableWithCopy, HtmlLineBreakMakesTallerRow) {
    QTableWithCopy table;
    table.setColumnCount(1);
    table.setRowCount(2);
    table.setItem(0, 0, new QTableWidgetItem("один"));
    table.setItem(1, 0, new QTableWidgetItem("один<br>два<br>три"));
    table.resize(300, 300);
    table.show();
    table.resizeColumnsToContents();
    table.resizeRowsToContents();
    // Three lines split at <br> must need more than twice the height of a single line.
    EXPECT_GT(table.rowHeight(1), table.rowHeight(0) * 2);
    // The column fits the longest line, not the raw text with its tags.
    const QSize hint = table.itemDelegate()->sizeHint(QStyleOptionViewItem(), table.model()->index(1, 0));
    EXPECT_LT(hint.width(), table.fontMetrics().horizontalAdvance("один<br>два<br>три"));
}

TEST(TableWithCopy, TextEditDelegateWritesPlainText) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), "первая\nвторая");
    TextEditDelegate delegate;
    QWidget parent;
    // The editor has parent as its Qt parent, yet unique_ptr owns it; because it is declared after
    // parent, it is deleted first and removes itself from parent's children, so nothing is freed
    // twice.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    auto* text = qobject_cast<QPlainTextEdit*>(editor.get());
    ASSERT_NE(text, nullptr);
    delegate.setEditorData(text, model.index(0, 0));
    EXPECT_EQ(text->toPlainText(), "первая\nвторая");
    text->setPlainText("<b>новая</b>\nстрока");
    delegate.setModelData(text, &model, model.index(0, 0));
    // The stored text is the editor's plain text, with the tags and the line break kept literally.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "<b>новая</b>\nстрока");
}
