/*
 * Turns selected cells into clipboard text. get_cell_text reads one cell, from its item or its
 * cell widget, as a single plain line. selected_text puts the selection in reading order and joins
 * it, and keyPressEvent routes the copy shortcut to copy_cells.
 */
#include "tables/qtable_with_copy.h"

#include "common/number_text.h"
#include "tables/html_delegate.h"
#include "tables/numeric_item.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>

namespace korval {

QTableWithCopy::QTableWithCopy(QWidget* parent, bool sorting, bool html) : QTableWidget(parent) {
    setSortingEnabled(sorting);
    // The delegate is parented to the table, so the table deletes it.
    if (html) setItemDelegate(new HTMLDelegate(this));
}

QString QTableWithCopy::get_cell_text(int row, int column) const {
    QString text;
    const QTableWidgetItem* cell = item(row, column);
    // A numeric item copies its stored number through number_to_qtext rather than its shown text.
    if (const auto* numeric = dynamic_cast<const QTableWiggetNumericItem*>(cell)) {
        text = number_to_qtext(numeric->number());
    } else if (cell && !cell->text().isEmpty()) {
        text = cell->text();
    } else if (QWidget* widget = cellWidget(row, column)) {
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        else if (auto* rich = qobject_cast<QTextEdit*>(widget)) text = rich->toPlainText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) text = plain->toPlainText();
        else if (auto* line = qobject_cast<QLineEdit*>(widget)) text = line->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    }
    // Tags are stripped by pattern, so "<b>x</b>" copies as "x"; entities are left as they are.
    static const QRegularExpression tags("<[^>]+>");
    text.remove(tags);
    // A line feed or carriage return would split the row when pasted.
    text.replace('\n', ' ');
    text.remove('\r');
    return text;
}

QString QTableWithCopy::selected_text() const {
    QModelIndexList cells = selectedIndexes();
    // selectedIndexes follows the order of selection; sorting by row, then column, gives reading
    // order.
    std::stable_sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int current_row = -1;
    for (const QModelIndex& cell : cells) {
        // Cells from non-adjacent columns are joined directly: (0,0), (0,2), (1,1) give "a\tc\ne".
        if (current_row != -1) text += cell.row() == current_row ? "\t" : "\n";
        current_row = cell.row();
        text += get_cell_text(cell.row(), cell.column());
    }
    return text;
}

void QTableWithCopy::copy_cells() { QApplication::clipboard()->setText(selected_text()); }

void QTableWithCopy::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy_cells();
        event->accept();
        return;
    }
    // Keys other than the copy shortcut keep the default handling.
    QTableWidget::keyPressEvent(event);
}

void QTableWithCopy::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // A new widget width changes wrapping, so row heights are measured again through the delegate.
    resizeRowsToContents();
}

}  // namespace korval
