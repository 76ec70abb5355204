#pragma once
// Draws a cell's text as rich text (HTML), clipped to the cell. The size hint comes from the same
// document layout, so a cell with line breaks gets a row tall enough for them.

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class QTextDocument;

namespace korval {

class HTMLDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The cell's text laid out for the given width (none: the text's natural width).
    std::unique_ptr<QTextDocument> layout(const QStyleOptionViewItem& option, int width) const;

    // Measured sizes by text, width, font and alignment: a large table repeats a few texts ("+",
    // empty cells) many thousand times, and laying out a document for each made resizing take minutes.
    mutable QHash<QString, QSize> m_sizes;
};

}  // namespace korval
