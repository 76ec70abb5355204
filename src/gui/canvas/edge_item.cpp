/*
 * Draws a straight line between two nodes' terminal points as a selectable, focusable scene item,
 * and forwards its clicks and keys to the chart. The line is taken from the ends at construction
 * and again in update_line. Each change to the line or pen clears the cached click shape, so
 * shape() rebuilds it on the next hit test. Selection and hover change only the pen used while
 * painting, never the stored pen. The destructor tells the chart, so the chart can drop the edge
 * from its selected set.
 */
#include "canvas/edge_item.h"

#include "canvas/edge_label.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace korval {

namespace {
// Thin lines are hard to hit: the clickable band is at least this wide.
constexpr double CLICK_WIDTH = 10.0;
const QColor DEFAULT_COLOUR(100, 100, 250);
const QColor SELECTED_COLOUR(255, 140, 0);
}  // namespace

EdgeItem::EdgeItem(ModifiedFlowchart* chart, NodeItem* source, NodeItem* target)
    : m_chart(chart), m_source(source), m_target(target), m_pen(DEFAULT_COLOUR, 1.0) {
    setFlags(ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    // Negative z keeps lines under node boxes, whose z values start at zero and rise in steps of
    // two in create_node.
    setZValue(-1.0);
    m_pen.setCosmetic(false);
    m_line = QLineF(source->terminal_point(), target->terminal_point());
}

EdgeItem::~EdgeItem() { m_chart->item_destroyed(this); }

QRectF EdgeItem::boundingRect() const {
    // Each side gets half the wider of the pen and the click band, plus one. A 1-wide pen gives
    // extra = 10/2 + 1 = 6, so the rectangle covers the whole stroked shape.
    const double extra = std::max(m_pen.widthF(), CLICK_WIDTH) / 2.0 + 1.0;
    return QRectF(m_line.p1(), m_line.p2()).normalized().adjusted(-extra, -extra, extra, extra);
}

QPainterPath EdgeItem::shape() const {
    if (!m_shape_valid) {
        QPainterPath path(m_line.p1());
        path.lineTo(m_line.p2());
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(m_pen.widthF(), CLICK_WIDTH));
        m_shape = stroker.createStroke(path);
        m_shape_valid = true;
    }
    return m_shape;
}

void EdgeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    QPen pen = m_pen;
    if (isSelected()) {
        pen.setColor(SELECTED_COLOUR);
        // The width is doubled with a floor of 3: a 1-wide pen draws 3 wide, a 4-wide pen draws 8
        // wide.
        pen.setWidthF(std::max(m_pen.widthF() * 2.0, 3.0));
    } else if (m_hovered) {
        pen.setColor(m_pen.color().lighter(130));
    }
    painter->setPen(pen);
    painter->drawLine(m_line);
}

void EdgeItem::set_style(double width, const QColor& colour) {
    // This must come before the width change, because boundingRect depends on the pen width.
    prepareGeometryChange();
    m_pen.setWidthF(width);
    m_pen.setColor(colour);
    m_shape_valid = false;
    update();
}

void EdgeItem::update_line() {
    prepareGeometryChange();
    m_line = QLineF(m_source->terminal_point(), m_target->terminal_point());
    m_shape_valid = false;
    if (m_label) m_label->follow(m_line.p1(), m_line.p2());
}

void EdgeItem::set_label(EdgeLabel* label) {
    if (m_label) {
        if (m_label->scene()) m_label->scene()->removeItem(m_label);
        delete m_label;
    }
    m_label = label;
    if (m_label) m_label->follow(m_line.p1(), m_line.p2());
}

void EdgeItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_chart->edge_pressed(this, event->button() == Qt::RightButton);
}

void EdgeItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    m_chart->edge_double_clicked(this);
}

void EdgeItem::hoverEnterEvent(QGraphicsSceneHoverEvent*) {
    m_hovered = true;
    update();
}

void EdgeItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
    m_hovered = false;
    update();
}

void EdgeItem::keyPressEvent(QKeyEvent* event) { m_chart->edge_key_pressed(this, event); }

}  // namespace korval
