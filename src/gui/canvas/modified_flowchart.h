#pragma once
// The canvas controller: the scene of node boxes and lines inside a pannable, zoomable view, and the
// chart window that holds them. The graph window puts the chart window into its canvas area.
//
// Built for thousands of items: the scene keeps no spatial index (moving nodes with long lines
// through an index costs seconds), every node knows its lines, and bulk selection changes are
// reported with one signal.

#include "graph/box_grid.h"
#include "common/ordered_map.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSet>

#include <functional>

class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsView;
class QKeyEvent;
class QMainWindow;

namespace korval {

class CanvasGraph;
class CanvasView;
class EdgeItem;
class NodeItem;

class ModifiedFlowchart : public QObject {
    Q_OBJECT
public:
    explicit ModifiedFlowchart(CanvasGraph* graph);
    ~ModifiedFlowchart() override;

    // The chart window (titled "Flowchart" until the graph window titles it) with the view inside.
    QMainWindow* chart_window();
    QGraphicsView* view();
    QGraphicsScene* scene();
    CanvasGraph* graph() const { return m_graph; }

    // Called for a right click without movement on the empty canvas: the click in scene and screen
    // coordinates.
    using BackgroundMenuBuilder = std::function<void(const QPointF& scene_position, const QPoint& screen_position)>;
    void set_background_menu_builder(BackgroundMenuBuilder builder);

    // Removes every canvas node and line.
    void clear();

    // ---- Nodes and lines ----
    NodeItem* node(const QString& name) const;
    bool contains(const QString& name) const { return m_nodes.contains(name); }
    // Canvas nodes in the order they were shown.
    const OrderedMap<QString, NodeItem*>& nodes() const { return m_nodes; }
    int node_count() const { return static_cast<int>(m_nodes.size()); }
    NodeItem* create_node(const QString& name, const QPointF& position);
    // Removes the node's box and all its lines.
    void close_node(NodeItem* node);
    // The canvas node takes the new name (keeping its place in the canvas order).
    bool rekey_node(const QString& old_name, const QString& new_name);
    EdgeItem* connection(const NodeItem* first, const NodeItem* second) const;
    EdgeItem* connect_nodes(NodeItem* source, NodeItem* target);
    void disconnect_line(EdgeItem* edge);

    // ---- Room ----
    // The room the node needs relative to its position: its box and, when shown, its caption, with
    // the border that keeps neighbours apart.
    PlaneBox relative_room(const NodeItem* node) const;
    // The same where the node stands.
    PlaneBox room(const NodeItem* node) const;
    // Moves the node, when its room overlaps another node's, to the nearest place where it overlaps
    // none. True when it moved.
    bool make_room(NodeItem* node);
    // The node moved or changed its size or caption: the index takes its new room when next asked.
    void room_changed(NodeItem* node) {
        m_changed_rooms.insert(node);
        ++m_room_generation;
    }
    // The width (scene units) a caption drawn `magnify` times its size may take, centred under the
    // node's box: half the free space to the nearest node beside it on either side, at least the
    // node's own room, so that two captions never run into each other.
    double caption_room(NodeItem* node, double magnify);
    int next_room_id() { return m_room_counter++; }
    void room_gone(NodeItem* node);

    // ---- Selection ----
    // Selects (or deselects) the items with one change report at the end.
    void set_selected(const QList<QGraphicsItem*>& items, bool selected);
    void clear_selection();
    // Nodes whose box top-left corner lies inside the scene rectangle (bounds included) join the
    // selection.
    void select_points_in_rectangle(double x1, double y1, double x2, double y2);
    // The items last known as selected (nodes and lines).
    const QSet<QGraphicsItem*>& selected() const { return m_selected; }

    // ---- View ----
    QPointF view_center() const;
    // Shows every canvas node with a margin around them.
    void fit_view();
    // True when every canvas node's box lies within the view.
    bool all_in_view() const;
    // Many position changes at once: painting waits until the batch ends.
    void begin_batch();
    void end_batch();

    // ---- Called by the items ----
    void node_pressed(NodeItem* node, bool right_button);
    void node_double_clicked(NodeItem* node);
    // The user dragged the selected nodes to new places.
    void nodes_dragged();
    QString node_tool_tip(NodeItem* node);
    void node_key_pressed(NodeItem* node, QKeyEvent* event);
    void node_label_focused(NodeItem* node);
    void node_label_changed(NodeItem* node);
    void begin_line(NodeItem* node, const QPointF& point);
    void drag_line(const QPointF& point);
    void finish_line(const QPointF& point);
    void edge_pressed(EdgeItem* edge, bool right_button);
    void edge_double_clicked(EdgeItem* edge);
    void edge_key_pressed(EdgeItem* edge, QKeyEvent* event);
    void item_destroyed(QGraphicsItem* item);
    // A right click without movement on the canvas (item: what lies under it, or null).
    void right_clicked(QGraphicsItem* item, const QPointF& scene_position, const QPoint& screen_position);

Q_SIGNALS:
    void selected_nodes_changed();

private:
    void scene_selection_changed();
    void refresh_selection();
    NodeItem* node_at(const QPointF& point) const;
    void refresh_rooms();

    CanvasGraph* m_graph;
    // The graph window may re-parent the chart window into its canvas area; then Qt owns it.
    QPointer<QMainWindow> m_chart_window;
    QGraphicsScene* m_scene = nullptr;
    CanvasView* m_view = nullptr;
    BackgroundMenuBuilder m_background_menu_builder;
    OrderedMap<QString, NodeItem*> m_nodes;
    QSet<QGraphicsItem*> m_selected;
    int m_bulk = 0;
    int m_batch = 0;
    int m_depth_counter = 0;
    // The rooms of the canvas nodes, brought up to date lazily: moving thousands of nodes only marks them.
    BoxGrid m_rooms;
    QSet<NodeItem*> m_changed_rooms;
    int m_room_counter = 0;
    quint64 m_room_generation = 0;
    NodeItem* m_line_start = nullptr;
    QGraphicsLineItem* m_line_preview = nullptr;
};

}  // namespace korval
