#pragma once
// The table widget of every window: copies the selected cells as tab-separated rows (so a paste into a
// spreadsheet lands where it should), draws cells as rich text and fits its rows after each resize.

#include <QTableWidget>

namespace korval {

class QTableWithCopy : public QTableWidget {
    Q_OBJECT
public:
    explicit QTableWithCopy(QWidget* parent = nullptr, bool sorting = false, bool html = true);

    // The selected cells, row by row in column order: cells joined by tabs, rows by line feeds.
    QString selected_text() const;
    void copy_cells();
    // The item's text (a numeric item's stored number), else the cell widget's text; tags removed,
    // line feeds as blanks.
    QString get_cell_text(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace korval
