/*
 * Shows a line's label as rich text parented to the edge, so it moves with the edge and is deleted
 * with it. The edge calls follow to size and centre the label whenever its line changes. Hovering
 * swaps in the start of the full text, and leaving restores the short version. Labels with a count
 * above one get a larger font and a darker resting colour.
 */
#include "canvas/edge_label.h"

#include "canvas/canvas_texts.h"
#include "canvas/edge_item.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace korval {

namespace {
constexpr double LABEL_LEVEL_OF_DETAIL = 0.15;
constexpr double MIN_WIDTH = 150.0;
}  // namespace

EdgeLabel::EdgeLabel(EdgeItem* edge, const QString& actual_text, const QString& visual_html, int count)
    : QGraphicsTextItem(edge), m_actual_text(actual_text), m_visual_text(visual_html), m_count(count) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(count > 1 ? 16 : 14);
    setFont(font);
    setDefaultTextColor(resting_colour());
    setHtml(m_visual_text);
    setAcceptHoverEvents(true);
    setToolTip(QString::fromUtf8(canvas_texts::EDGE_LABEL_TOOL_TIP));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QColor EdgeLabel::resting_colour() const { return m_count > 1 ? QColor(64, 64, 64) : QColor(128, 128, 128); }

void EdgeLabel::follow(const QPointF& first, const QPointF& second) {
    // The width is 40% of the horizontal span, but at least 150: ends 1000 apart in x give 400,
    // ends 100 apart give 150.
    setTextWidth(std::max(std::abs(first.x() - second.x()) * 0.4, MIN_WIDTH));
    const QPointF centre = (first + second) / 2.0;
    const QRectF box = boundingRect();
    // This is done after setTextWidth, so the bounding box already reflects the new wrapping when
    // the label is centred.
    setPos(centre - QPointF(box.width() / 2.0, box.height() / 2.0));
}

void EdgeLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // Below this zoom the text is not painted at all.
    if (option->levelOfDetailFromTransform(painter->worldTransform()) < LABEL_LEVEL_OF_DETAIL) return;
    QGraphicsTextItem::paint(painter, option, widget);
}

void EdgeLabel::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
    QGraphicsTextItem::hoverEnterEvent(event);
    // While text is selected the label is left as it is, because setHtml would replace the
    // document and lose the selection.
    if (textCursor().hasSelection()) return;
    setDefaultTextColor(Qt::black);
    setHtml(QString::fromUtf8(canvas_texts::EDGE_HOVER_OPEN) +
            edge_text_html(m_actual_text.left(canvas_texts::EDGE_LABEL_HOVER_LIMIT)) +
            QString::fromUtf8(canvas_texts::DIV_CLOSE));
}

void EdgeLabel::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
    QGraphicsTextItem::hoverLeaveEvent(event);
    setDefaultTextColor(QColor(128, 128, 128));
    setHtml(m_visual_text);
}

void EdgeLabel::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QGraphicsTextItem::mousePressEvent(event);
        return;
    }
    event->ignore();
}

}  // namespace korval
