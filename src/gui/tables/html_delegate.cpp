/*
 * Renders and measures cells as HTML. layout builds one QTextDocument from the cell's font,
 * alignment and text. paint draws the usual item panel without text, then draws that document on
 * top. sizeHint measures with the same layout and caches the result, so the row height it reports
 * matches what paint draws.
 */
#include "tables/html_delegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace korval {

namespace {
constexpr int MARGIN = 3;  // blank space around the text inside the cell
}

std::unique_ptr<QTextDocument> HTMLDelegate::layout(const QStyleOptionViewItem& option, int width) const {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(option.font);
    // Painting and measuring use the same margin, so a measured height leaves no text cut off.
    document->setDocumentMargin(MARGIN);
    QTextOption text_option = document->defaultTextOption();
    text_option.setAlignment(option.displayAlignment & Qt::AlignHorizontal_Mask);
    // Words without blanks still break, so text cannot run past the column's width.
    text_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(text_option);
    document->setHtml(option.text);
    // A width of zero or less leaves the document unbounded, which yields the text's natural
    // width.
    if (width > 0) document->setTextWidth(width);
    return document;
}

void HTMLDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The panel (background, selection, focus) as usual, then the text as a document on top.
    cell.text.clear();
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    cell.text = text;

    const auto document = layout(cell, cell.rect.width());
    const QRect area = cell.rect;
    int top = area.top();
    const int height = static_cast<int>(std::ceil(document->size().height()));
    // Shorter text is centred unless top-aligned: a 40-pixel cell with 20 pixels of text starts 10
    // pixels down. Taller text starts at the top and is clipped.
    if (!(cell.displayAlignment & Qt::AlignTop) && height < area.height()) top += (area.height() - height) / 2;

    painter->save();
    painter->setClipRect(area);
    painter->translate(area.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = cell.palette;
    // Selected cells take the highlighted-text colour so the text stays readable on the selection
    // background.
    if (cell.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, cell.palette.color(QPalette::Active, QPalette::HighlightedText));
    document->documentLayout()->draw(painter, context);
    painter->restore();
}

QSize HTMLDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // When the option carries no width, the text is measured unwrapped.
    const int fit_width = cell.rect.width() > 0 ? cell.rect.width() : -1;
    // The separator keeps the key's parts apart, so text ending in digits cannot run into the
    // width that follows it.
    const QChar separator(0x1F);
    const QString key = cell.text + separator + QString::number(fit_width) + separator + cell.font.key() + separator +
                        QString::number(int(cell.displayAlignment & Qt::AlignHorizontal_Mask));
    if (const auto found = m_sizes.constFind(key); found != m_sizes.constEnd()) return *found;

    const auto natural = layout(cell, -1);
    // The reported width is the unwrapped one, so column fitting sees the whole text; the height
    // comes from the fitted layout.
    const int width = static_cast<int>(std::ceil(natural->idealWidth()));
    // Rows are fitted with the column's width in the option: wrapped text needs more height.
    const auto fitted = layout(cell, fit_width);
    const QSize size(width, static_cast<int>(std::ceil(fitted->size().height())));
    // The whole cache is dropped at 50000 entries, which bounds its memory.
    if (m_sizes.size() >= 50000) m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

}  // namespace korval
