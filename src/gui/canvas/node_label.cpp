#include "canvas/node_label.h"

#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace korval {

namespace {
// Below this scale a label would be a few pixels high.
constexpr double LABEL_LEVEL_OF_DETAIL = 0.15;
}  // namespace

NodeLabel::NodeLabel(NodeItem* node) : QGraphicsTextItem(node), m_node(node) {
    setDefaultTextColor(QColor(30, 30, 30));
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

void NodeLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    if (!m_editing && option->levelOfDetailFromTransform(painter->worldTransform()) < LABEL_LEVEL_OF_DETAIL) return;
    QGraphicsTextItem::paint(painter, option, widget);
}

void NodeLabel::focusInEvent(QFocusEvent* event) {
    QGraphicsTextItem::focusInEvent(event);
    if (m_editing || !m_node) return;
    m_editing = true;
    m_node->chart()->node_label_focused(m_node);
}

void NodeLabel::focusOutEvent(QFocusEvent* event) {
    QGraphicsTextItem::focusOutEvent(event);
    if (!m_editing || !m_node) return;
    m_editing = false;
    // The handler may rename, merge or close the node: nothing of this item is used afterwards.
    m_node->chart()->node_label_changed(m_node);
}

void NodeLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        clearFocus();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

}  // namespace korval
