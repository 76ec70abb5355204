/*
 * A node box in the scene that paints either from shared brushes or in a plain style, keeps the
 * list of its lines, and drives dragging. A left press chooses between moving the selection and
 * drawing a new line; move events carry that out, and the release reports the result to the chart.
 * Position changes redraw each attached line and mark the node's room as changed. The destructor
 * releases the label, the room and the selection entry.
 */
#include "canvas/node_item.h"

#include "canvas/edge_item.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_label.h"
#include "canvas/node_pictures.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace korval {

namespace {
constexpr double HANDLE_RADIUS = 14.0;
const QColor PLAIN_FILL(232, 236, 244);
const QColor PLAIN_BORDER(120, 130, 150);
const QColor PLAIN_SELECTED(255, 200, 80);
}  // namespace

NodeItem::NodeItem(ModifiedFlowchart* chart, const QString& name)
    : m_chart(chart), m_full_name(name), m_bounds(0, 0, 200, 200), m_anchor(100, 100), m_label(nullptr),
      m_room_id(chart->next_room_id()) {
    // ItemSendsGeometryChanges is what lets itemChange receive ItemPositionHasChanged.
    setFlags(ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    m_label = new NodeLabel(this);
}

NodeItem::~NodeItem() {
    // The label is a child item and is deleted only after this body runs, so it is first told to
    // let go of this node.
    m_label->forget_node();
    m_chart->room_gone(this);
    m_chart->item_destroyed(this);
}

void NodeItem::set_bounds(const QRectF& bounds) {
    prepareGeometryChange();
    m_bounds = bounds;
    m_chart->room_changed(this);
}

void NodeItem::set_brushes(std::shared_ptr<const NodeBrushes> brushes, QString picture) {
    m_brushes = std::move(brushes);
    m_normal = m_brushes;
    m_picture = std::move(picture);
    update();
}

void NodeItem::set_normal_brush(std::shared_ptr<const NodeBrushes> brushes) {
    m_normal = std::move(brushes);
    update();
}

// Falls back to the shared brushes when no separate normal brush is set.
const QBrush& NodeItem::normal_brush() const { return m_normal ? m_normal->normal : m_brushes->normal; }

void NodeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const double detail = option->levelOfDetailFromTransform(painter->worldTransform());
    // With brushes set, only the fill is drawn: no border and no terminal handle.
    if (m_brushes) {
        const QBrush& brush = isSelected() ? m_brushes->select : m_hovered ? m_brushes->hover : normal_brush();
        painter->fillRect(m_bounds, brush);
        return;
    }
    // Below a 0.1 zoom the border and the handle are left out.
    painter->setPen(detail < 0.1 ? Qt::NoPen : QPen(PLAIN_BORDER, 2));
    painter->setBrush(isSelected() ? PLAIN_SELECTED : m_hovered ? PLAIN_FILL.darker(110) : PLAIN_FILL);
    painter->drawRect(m_bounds.adjusted(1, 1, -1, -1));
    if (m_hovered && detail >= 0.1) {
        // The terminal handle: a line can be drawn from here to another node.
        painter->setBrush(PLAIN_BORDER);
        painter->drawEllipse(m_anchor, HANDLE_RADIUS, HANDLE_RADIUS);
    }
}

QVariant NodeItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemPositionHasChanged) {
        // Keeps each line's ends on the terminals while the node moves.
        for (EdgeItem* edge : m_edges) edge->update_line();
        m_chart->room_changed(this);
    }
    return QGraphicsItem::itemChange(change, value);
}

bool NodeItem::on_terminal_handle(const QPointF& point) const {
    return QLineF(point, m_anchor).length() <= HANDLE_RADIUS;
}

void NodeItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_press = event->scenePos();
    m_press_screen = event->screenPos();
    m_moved = false;
    // Every click selects the node, the middle (where lines start) included.
    m_drag = (event->modifiers() & Qt::ShiftModifier) || on_terminal_handle(event->pos()) ? Drag::PendingLine
                                                                                          : Drag::Move;
    m_chart->node_pressed(this, false);
}

void NodeItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (m_drag == Drag::PendingLine) {
        // A line begins only after the pointer has moved the platform drag distance, so a plain
        // Shift-click stays a click.
        if ((event->screenPos() - m_press_screen).manhattanLength() < QApplication::startDragDistance()) return;
        m_drag = Drag::Line;
        m_chart->begin_line(this, m_press);
    }
    if (m_drag == Drag::Line) {
        m_chart->drag_line(event->scenePos());
        return;
    }
    if (m_drag != Drag::Move) return;
    const QPointF delta = event->scenePos() - m_press;
    // The press point follows each step, so delta is the motion since the last event.
    m_press = event->scenePos();
    if (delta.isNull()) return;
    m_moved = true;
    // Every selected node, this one included, moves by the same delta, and their lines follow
    // through itemChange.
    for (QGraphicsItem* item : m_chart->selected())
        if (item->type() == NodeItem::Type) item->moveBy(delta.x(), delta.y());
}

void NodeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // Last: finishing a line or a move may change the graph.
    if (drag == Drag::Line) m_chart->finish_line(event->scenePos());
    if (drag == Drag::Move && m_moved) m_chart->nodes_dragged();
}

void NodeItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) m_chart->node_double_clicked(this);
}

void NodeItem::hoverEnterEvent(QGraphicsSceneHoverEvent*) {
    // Made when the pointer comes over the node, so it shows the attributes as they are now and
    // showing thousands of nodes makes none.
    setToolTip(m_chart->node_tool_tip(this));
    m_hovered = true;
    update();
}

void NodeItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
    m_hovered = false;
    update();
}

void NodeItem::keyPressEvent(QKeyEvent* event) { m_chart->node_key_pressed(this, event); }

}  // namespace korval
