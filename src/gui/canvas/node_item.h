#pragma once
// A node box on the canvas: a picture (three brushes) or the plain look, a name label below, one
// terminal at the centre where its lines join. It knows its lines, so a move redraws only them.

#include <QBrush>
#include <QGraphicsItem>
#include <QVector>

#include <memory>
#include <optional>

namespace korval {

class EdgeItem;
class ModifiedFlowchart;
class NodeLabel;
struct NodeBrushes;

class NodeItem : public QGraphicsItem {
public:
    enum { Type = UserType + 101 };
    static constexpr const char* TERMINAL_NAME = ".";

    NodeItem(ModifiedFlowchart* chart, const QString& name);
    ~NodeItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The node's whole name (the label may show it shortened).
    const QString& full_name() const { return m_full_name; }
    void set_full_name(const QString& name) { m_full_name = name; }

    void set_bounds(const QRectF& bounds);
    int box_size() const { return static_cast<int>(m_bounds.width()); }
    // Null brushes: the plain look.
    void set_brushes(std::shared_ptr<const NodeBrushes> brushes, QString picture);
    void set_normal_brush(std::shared_ptr<const NodeBrushes> brushes);
    bool has_picture() const { return m_brushes != nullptr; }
    const QString& picture() const { return m_picture; }
    double opacity_level() const { return m_opacity; }
    void set_opacity_level(double opacity) { m_opacity = opacity; }
    const NodeBrushes* brushes() const { return m_brushes.get(); }
    const QBrush& normal_brush() const;

    // The terminal's anchor in item coordinates (the box centre) and in the scene.
    void set_terminal_anchor(const QPointF& anchor) { m_anchor = anchor; }
    QPointF terminal_point() const { return pos() + m_anchor; }

    NodeLabel* label() const { return m_label; }
    bool hovered() const { return m_hovered; }

    // The lines at the terminal.
    const QVector<EdgeItem*>& edges() const { return m_edges; }
    void attach(EdgeItem* edge) { m_edges.push_back(edge); }
    void detach(EdgeItem* edge) { m_edges.removeOne(edge); }

    ModifiedFlowchart* chart() const { return m_chart; }
    // The node's entry in the chart's index of occupied places.
    int room_id() const { return m_room_id; }
    // The width its caption may take, as last worked out for that state of the canvas and that size.
    std::optional<double> caption_room(quint64 generation, double magnify) const {
        if (generation == m_caption_generation && magnify == m_caption_magnify) return m_caption_room;
        return std::nullopt;
    }
    void set_caption_room(quint64 generation, double magnify, double width) {
        m_caption_generation = generation;
        m_caption_magnify = magnify;
        m_caption_room = width;
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool on_terminal_handle(const QPointF& point) const;

    ModifiedFlowchart* m_chart;
    QString m_full_name;
    QRectF m_bounds;
    std::shared_ptr<const NodeBrushes> m_brushes;
    std::shared_ptr<const NodeBrushes> m_normal;
    QString m_picture;
    double m_opacity = -1.0;
    QPointF m_anchor;
    NodeLabel* m_label;
    QVector<EdgeItem*> m_edges;
    bool m_hovered = false;
    int m_room_id;
    quint64 m_caption_generation = ~quint64(0);
    double m_caption_magnify = 0.0;
    double m_caption_room = 0.0;
    // Dragging: moving the selection, or drawing a line from the terminal. A press on the terminal
    // (or with Shift) is a click until the pointer moves off: only then does the line start.
    enum class Drag { None, Move, PendingLine, Line } m_drag = Drag::None;
    bool m_moved = false;
    QPointF m_press;
    QPoint m_press_screen;
};

}  // namespace korval
