#pragma once
// A line between the terminals of two node boxes. Its clickable shape is computed once per change
// of its ends (the default shape of a long line is rebuilt on every hit test otherwise).

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>

namespace korval {

class EdgeLabel;
class ModifiedFlowchart;
class NodeItem;

class EdgeItem : public QGraphicsItem {
public:
    enum { Type = UserType + 102 };

    EdgeItem(ModifiedFlowchart* chart, NodeItem* source, NodeItem* target);
    ~EdgeItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    NodeItem* source() const { return m_source; }
    NodeItem* target() const { return m_target; }
    NodeItem* other_end(const NodeItem* node) const { return node == m_source ? m_target : m_source; }
    const QLineF& line() const { return m_line; }
    const QPen& pen() const { return m_pen; }
    void set_style(double width, const QColor& colour);
    bool hovered() const { return m_hovered; }

    // Recomputes the line from the terminals and re-centres the label.
    void update_line();
    EdgeLabel* label() const { return m_label; }
    // Replaces the label; null removes it.
    void set_label(EdgeLabel* label);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ModifiedFlowchart* m_chart;
    NodeItem* m_source;
    NodeItem* m_target;
    QLineF m_line;
    QPen m_pen;
    mutable QPainterPath m_shape;
    mutable bool m_shape_valid = false;
    EdgeLabel* m_label = nullptr;
    bool m_hovered = false;
};

}  // namespace korval
