/*
 * Owns the canvas scene, view and chart window; items call back into it, and it forwards user
 * actions to the graph. Nodes are kept in an ordered name map, and lines hang off their end nodes.
 * A grid of node rooms is updated lazily from a set of changed nodes, and a generation counter
 * invalidates each node's cached caption width. The m_bulk counter mutes selectionChanged while
 * many items change; refresh_selection then rebuilds the selected set once and emits one signal.
 * Drawing a line runs begin_line, drag_line and finish_line in that order.
 */
#include "canvas/modified_flowchart.h"

#include "canvas/canvas_graph.h"
#include "canvas/canvas_view.h"
#include "canvas/edge_item.h"
#include "canvas/node_item.h"
#include "canvas/node_label.h"

#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMainWindow>

#include <algorithm>

namespace korval {

namespace {
// The scene reaches far beyond any layout, so panning is never stopped by its edge.
constexpr double SCENE_REACH = 1.0e7;
constexpr double INITIAL_ZOOM = 1.0 / 5.0;
constexpr double FIT_MARGIN = 0.05;
constexpr double FIT_MARGIN_MIN = 150.0;
}  // namespace

ModifiedFlowchart::ModifiedFlowchart(CanvasGraph* graph) : m_graph(graph), m_chart_window(new QMainWindow) {
    m_chart_window->setWindowTitle(QStringLiteral("Flowchart"));
    m_scene = new QGraphicsScene(this);
    // With no index, items(point) in node_at checks every item, while moving items stays cheap.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // The scene rectangle is fixed, so adding items far away never changes it.
    m_scene->setSceneRect(-SCENE_REACH, -SCENE_REACH, 2 * SCENE_REACH, 2 * SCENE_REACH);
    m_view = new CanvasView(this, m_scene, m_chart_window.data());
    m_view->scale(INITIAL_ZOOM, INITIAL_ZOOM);
    m_view->centerOn(0, 0);
    m_chart_window->setCentralWidget(m_view);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ModifiedFlowchart::scene_selection_changed);
}

ModifiedFlowchart::~ModifiedFlowchart() {
    // Disconnecting and raising m_bulk first stops selection handling from running while the scene
    // is cleared.
    disconnect(m_scene, nullptr, this, nullptr);
    ++m_bulk;
    // The preview line is a scene item, so clear() deletes it; the pointer is dropped before that
    // happens.
    m_line_preview = nullptr;
    m_scene->clear();
    m_nodes.clear();
    m_selected.clear();
    // The QPointer reads null if the window was already deleted elsewhere, and deleting null does
    // nothing.
    delete m_chart_window.data();
}

QMainWindow* ModifiedFlowchart::chart_window() { return m_chart_window.data(); }
QGraphicsView* ModifiedFlowchart::view() { return m_view; }
QGraphicsScene* ModifiedFlowchart::scene() { return m_scene; }

void ModifiedFlowchart::set_background_menu_builder(BackgroundMenuBuilder builder) {
    m_background_menu_builder = std::move(builder);
}

void ModifiedFlowchart::clear() {
    // Item destructors run during the scene clear and call room_gone and item_destroyed. m_nodes
    // is emptied first, and m_bulk keeps the deselections from triggering refresh_selection
    // part-way through.
    ++m_bulk;
    m_line_preview = nullptr;
    m_line_start = nullptr;
    m_nodes.clear();
    m_scene->clear();
    m_rooms.clear();
    m_changed_rooms.clear();
    // Bumping the generation invalidates every cached caption width.
    ++m_room_generation;
    --m_bulk;
    // Runs once at the end, so the emptied selection is reported with one signal.
    refresh_selection();
}

// ---- Nodes and lines ----

NodeItem* ModifiedFlowchart::node(const QString& name) const {
    NodeItem* const* found = m_nodes.find(name);
    return found ? *found : nullptr;
}

NodeItem* ModifiedFlowchart::create_node(const QString& name, const QPointF& position) {
    // A duplicate name returns the existing node, and the given position is ignored.
    if (NodeItem* existing = node(name)) return existing;
    auto* item = new NodeItem(this, name);
    // The z values go 0, 2, 4, and so on, so each new node sits above all earlier ones.
    item->setZValue(2.0 * m_depth_counter++);
    item->setPos(position);
    m_scene->addItem(item);
    m_nodes.insert(name, item);
    // Marks the node, so refresh_rooms enters it in the room grid when the grid is next needed.
    room_changed(item);
    return item;
}

void ModifiedFlowchart::close_node(NodeItem* item) {
    if (!item) return;
    ++m_bulk;
    // This is a copy, because disconnect_line removes each edge from this node's list during the
    // loop.
    const QVector<EdgeItem*> edges = item->edges();
    for (EdgeItem* edge : edges) disconnect_line(edge);
    NodeItem* const* registered = m_nodes.find(item->full_name());
    // The entry is erased only when the map entry under this name is this very item.
    if (registered && *registered == item) m_nodes.erase(item->full_name());
    if (m_line_start == item) m_line_start = nullptr;
    const bool was_selected = item->isSelected();
    // Deleting the node deletes its label child and runs its destructor, which removes its room
    // and its m_selected entry.
    delete item;
    --m_bulk;
    if (was_selected || !edges.isEmpty()) refresh_selection();
}

bool ModifiedFlowchart::rekey_node(const QString& old_name, const QString& new_name) {
    NodeItem* item = node(old_name);
    // If the map refuses the new name, the node keeps its old one and false is returned.
    if (!item || !m_nodes.rekey(old_name, new_name, false)) return false;
    item->set_full_name(new_name);
    return true;
}

EdgeItem* ModifiedFlowchart::connection(const NodeItem* first, const NodeItem* second) const {
    if (!first || !second) return nullptr;
    // Look through the end with fewer lines.
    const NodeItem* near = first->edges().size() <= second->edges().size() ? first : second;
    const NodeItem* far = near == first ? second : first;
    for (EdgeItem* edge : near->edges())
        if (edge->other_end(near) == far) return edge;
    return nullptr;
}

EdgeItem* ModifiedFlowchart::connect_nodes(NodeItem* source, NodeItem* target) {
    // Self-loops and repeated pairs are refused. The pair is matched in either direction, so
    // connecting B to A returns an existing A-to-B line.
    if (!source || !target || source == target) return nullptr;
    if (EdgeItem* existing = connection(source, target)) return existing;
    auto* edge = new EdgeItem(this, source, target);
    source->attach(edge);
    target->attach(edge);
    m_scene->addItem(edge);
    return edge;
}

void ModifiedFlowchart::disconnect_line(EdgeItem* edge) {
    if (!edge) return;
    // The line is detached from both nodes before deletion, so neither node updates a line that no
    // longer exists.
    edge->source()->detach(edge);
    edge->target()->detach(edge);
    const bool was_selected = edge->isSelected();
    ++m_bulk;
    delete edge;
    --m_bulk;
    if (was_selected) refresh_selection();
}

// The node and line destructors call this, which keeps deleted nodes and lines out of m_selected.
void ModifiedFlowchart::item_destroyed(QGraphicsItem* item) { m_selected.remove(item); }

// ---- Room ----

PlaneBox ModifiedFlowchart::relative_room(const NodeItem* item) const {
    const QRectF box = item->boundingRect();
    std::optional<PlaneBox> caption;
    // A hidden caption takes no room, so only the box counts.
    if (const NodeLabel* label = item->label(); label->isVisible()) {
        const QRectF area = label->mapRectToParent(label->natural_rect());
        caption = PlaneBox{area.x(), area.y(), area.width(), area.height()};
    }
    return node_room({box.x(), box.y(), box.width(), box.height()}, caption);
}

PlaneBox ModifiedFlowchart::room(const NodeItem* item) const {
    PlaneBox box = relative_room(item);
    // relative_room is in item coordinates; adding pos moves the box into scene coordinates.
    box.x += item->pos().x();
    box.y += item->pos().y();
    return box;
}

void ModifiedFlowchart::room_gone(NodeItem* item) {
    m_rooms.remove(item->room_id());
    m_changed_rooms.remove(item);
    ++m_room_generation;
}

double ModifiedFlowchart::caption_room(NodeItem* item, double magnify) {
    // The width is cached per node for one generation and one magnification, so any room change
    // since then makes the cache miss.
    if (const auto cached = item->caption_room(m_room_generation, magnify)) return *cached;
    // The grid must be current before it is searched for neighbours.
    refresh_rooms();
    const QRectF box = item->sceneBoundingRect();
    const QRectF caption = item->label()->mapRectToScene(item->label()->natural_rect());
    // A caption spreads at most this far beyond its box on either side.
    constexpr double REACH = 4 * (NODE_BOX_SIDE + 2 * NODE_BORDER_X);
    // The band reaches REACH past the box on each side and runs from the caption's top down one
    // magnified caption height.
    const PlaneBox band{box.left() - REACH, caption.top(), box.width() + 2 * REACH, caption.height() * magnify};
    double side = REACH;
    m_rooms.for_each_overlap(band, item->room_id(), [&](int, const PlaneBox& room) {
        // The other node's box and caption, without the border its room keeps.
        const PlaneBox other = room.grown(-NODE_BORDER_X, -NODE_BORDER_Y);
        if (!other.overlaps(band)) return;
        // A neighbour beside the box gets half of the gap: a gap of 40 leaves 20 for this caption
        // and 20 for the neighbour's.
        if (other.right() <= box.left())
            side = std::min(side, (box.left() - other.right()) / 2);
        else if (other.x >= box.right())
            side = std::min(side, (other.x - box.right()) / 2);
        else
            side = 0.0;  // right below the box: the caption keeps to its own room
    });
    // Each side takes at least NODE_BORDER_X, so with side 0 the caption gets the box width plus
    // two borders.
    const double width = box.width() + 2 * std::max(side, NODE_BORDER_X);
    item->set_caption_room(m_room_generation, magnify, width);
    return width;
}

void ModifiedFlowchart::refresh_rooms() {
    // Moves each marked node's room in the grid to where the node now stands, then forgets the
    // marks.
    for (NodeItem* item : std::as_const(m_changed_rooms)) m_rooms.move(item->room_id(), room(item));
    m_changed_rooms.clear();
}

bool ModifiedFlowchart::make_room(NodeItem* item) {
    if (!item) return false;
    refresh_rooms();
    const PlaneBox wanted = room(item);
    // A negative result means no overlap, so the node stays where it is.
    if (m_rooms.first_overlap(wanted, item->room_id()) < 0) return false;
    const Position free = m_rooms.nearest_free_corner(wanted, item->room_id());
    // The node shifts by the offset from its room's corner to the free corner, so the box keeps
    // its place inside its room.
    item->setPos(item->pos() + QPointF(free.x - wanted.x, free.y - wanted.y));
    // The move above marked the node through itemChange; the room is placed directly instead, so
    // that mark is dropped.
    m_changed_rooms.remove(item);
    m_rooms.place_found(item->room_id(), wanted.at(free));
    return true;
}

// ---- Selection ----

void ModifiedFlowchart::scene_selection_changed() {
    // Changes made during a bulk operation are picked up by the refresh that ends it.
    if (m_bulk == 0) refresh_selection();
}

void ModifiedFlowchart::refresh_selection() {
    // The set is taken from the scene each time, so a partial deselection is seen too.
    const QSet<QGraphicsItem*> before = m_selected;
    const QList<QGraphicsItem*> items = m_scene->selectedItems();
    QSet<QGraphicsItem*> now(items.begin(), items.end());
    // Selecting lines here fires selectionChanged again, and m_bulk stops that from re-entering
    // this method.
    ++m_bulk;
    for (QGraphicsItem* item : items) {
        // Only newly selected nodes pull in their lines, so deselecting one line of a node that is
        // still selected sticks.
        if (item->type() != NodeItem::Type || before.contains(item)) continue;
        // Selecting a node selects its lines.
        for (EdgeItem* edge : static_cast<NodeItem*>(item)->edges())
            if (!edge->isSelected()) {
                edge->setSelected(true);
                now.insert(edge);
            }
    }
    --m_bulk;
    m_selected = std::move(now);
    // One signal is emitted per change of the set, and none when the same items are still
    // selected.
    if (m_selected != before) Q_EMIT selected_nodes_changed();
}

void ModifiedFlowchart::set_selected(const QList<QGraphicsItem*>& items, bool selected) {
    ++m_bulk;
    for (QGraphicsItem* item : items)
        if (item->isSelected() != selected) item->setSelected(selected);
    --m_bulk;
    refresh_selection();
}

void ModifiedFlowchart::clear_selection() {
    ++m_bulk;
    m_scene->clearSelection();
    --m_bulk;
    refresh_selection();
}

void ModifiedFlowchart::select_points_in_rectangle(double x1, double y1, double x2, double y2) {
    const QRectF area = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    QList<QGraphicsItem*> inside;
    for (const auto& [name, item] : m_nodes) {
        const QPointF corner = item->pos();
        // Only the node's position is tested, so a box that reaches into the area is left out when
        // its position lies outside.
        if (corner.x() >= area.left() && corner.x() <= area.right() && corner.y() >= area.top() &&
            corner.y() <= area.bottom())
            inside.push_back(item);
    }
    set_selected(inside, true);
}

// ---- View ----

QPointF ModifiedFlowchart::view_center() const { return m_view->mapToScene(m_view->viewport()->rect().center()); }

void ModifiedFlowchart::fit_view() {
    if (m_nodes.size() == 0) return;
    QRectF area;
    for (const auto& [name, item] : m_nodes)
        if (item->isVisible())
            area |= item->sceneBoundingRect() | item->label()->mapRectToScene(item->label()->natural_rect());
    // When no nodes are visible, the area stays null and the view is left as it was.
    if (area.isNull()) return;
    // The margin is 5% of the larger side, but at least 150: a 4000-wide area gets 200, a
    // 1000-wide one gets 150.
    const double margin = std::max(FIT_MARGIN * std::max(area.width(), area.height()), FIT_MARGIN_MIN);
    m_view->fitInView(area.adjusted(-margin, -margin, margin, margin), Qt::KeepAspectRatio);
}

bool ModifiedFlowchart::all_in_view() const {
    const QRectF shown = m_view->mapToScene(m_view->viewport()->rect()).boundingRect();
    for (const auto& [name, item] : m_nodes)
        if (item->isVisible() && !shown.contains(item->sceneBoundingRect())) return false;
    return true;
}

void ModifiedFlowchart::begin_batch() {
    // Nested batches count up, and only the outermost one turns painting off.
    if (m_batch++ == 0) m_view->setUpdatesEnabled(false);
}

void ModifiedFlowchart::end_batch() {
    // An end without a begin is ignored, and only the last end turns painting back on and
    // repaints.
    if (m_batch == 0 || --m_batch > 0) return;
    m_view->setUpdatesEnabled(true);
    m_view->viewport()->update();
}

// ---- Called by the items ----

void ModifiedFlowchart::node_pressed(NodeItem* item, bool right_button) {
    // Adds the node to the selection; nothing is deselected here.
    if (!item->isSelected()) set_selected({item}, true);
    item->setFocus();
    if (right_button) m_graph->node_context_menu(item->full_name(), QCursor::pos());
}

QString ModifiedFlowchart::node_tool_tip(NodeItem* item) { return m_graph->node_tool_tip(item->full_name()); }

void ModifiedFlowchart::node_double_clicked(NodeItem* item) { m_graph->show_node_card(item->full_name()); }

void ModifiedFlowchart::nodes_dragged() { m_graph->nodes_dragged(); }

void ModifiedFlowchart::node_key_pressed(NodeItem* item, QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        m_graph->node_key_press_event(item->full_name());
        return;
    }
    event->ignore();
}

void ModifiedFlowchart::node_label_focused(NodeItem* item) { m_graph->label_click_to_edit(item); }

void ModifiedFlowchart::node_label_changed(NodeItem* item) { m_graph->node_label_changed(item); }

void ModifiedFlowchart::begin_line(NodeItem* item, const QPointF& point) {
    m_line_start = item;
    // The preview item is made once and reused, and it is hidden between drags.
    if (!m_line_preview) {
        m_line_preview = new QGraphicsLineItem;
        m_line_preview->setPen(QPen(QColor(100, 100, 250), 2, Qt::DashLine));
        m_line_preview->setZValue(1.0e9);
        m_scene->addItem(m_line_preview);
    }
    m_line_preview->setLine(QLineF(item->terminal_point(), point));
    m_line_preview->show();
}

void ModifiedFlowchart::drag_line(const QPointF& point) {
    if (m_line_start && m_line_preview) m_line_preview->setLine(QLineF(m_line_start->terminal_point(), point));
}

NodeItem* ModifiedFlowchart::node_at(const QPointF& point) const {
    // items(point) lists the topmost item first. Walking up through the parents lets a hit on a
    // node's label find the node.
    for (QGraphicsItem* item : m_scene->items(point)) {
        for (QGraphicsItem* up = item; up; up = up->parentItem())
            if (up->type() == NodeItem::Type) return static_cast<NodeItem*>(up);
    }
    return nullptr;
}

void ModifiedFlowchart::finish_line(const QPointF& point) {
    if (m_line_preview) m_line_preview->hide();
    NodeItem* start = m_line_start;
    m_line_start = nullptr;
    NodeItem* end = node_at(point);
    // Nothing is connected without a start, when the release is off any node, on the same node, or
    // when the two are already connected.
    if (!start || !end || start == end || connection(start, end)) return;
    connect_nodes(start, end);
    // The hook runs for both terminals, the one where the drag started first.
    m_graph->connected_to_flowchart_terminal(end->full_name(), start->full_name());
    // The first hook may change the graph, so both nodes are checked to still be on the canvas
    // before the second call.
    if (contains(end->full_name()) && contains(start->full_name()))
        m_graph->connected_to_flowchart_terminal(start->full_name(), end->full_name());
}

void ModifiedFlowchart::edge_pressed(EdgeItem* edge, bool right_button) {
    if (!edge->isSelected()) set_selected({edge}, true);
    edge->setFocus();
    if (right_button) m_graph->show_edge_card(edge->source()->full_name(), edge->target()->full_name());
}

void ModifiedFlowchart::edge_double_clicked(EdgeItem* edge) {
    m_graph->show_edge_card(edge->source()->full_name(), edge->target()->full_name());
}

void ModifiedFlowchart::edge_key_pressed(EdgeItem* edge, QKeyEvent* event) {
    // Delete and Backspace act only on a selected line; other keys are ignored and passed on.
    if (edge->isSelected() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        event->accept();
        m_graph->connection_key_press_event(edge->source()->full_name(), edge->target()->full_name());
        return;
    }
    event->ignore();
}

void ModifiedFlowchart::right_clicked(QGraphicsItem* item, const QPointF& scene_position,
                                      const QPoint& screen_position) {
    // Walks up from the clicked item, so children of a node or line count as that node or line.
    for (QGraphicsItem* up = item; up; up = up->parentItem()) {
        if (up->type() == NodeItem::Type) {
            auto* node = static_cast<NodeItem*>(up);
            // Selects the node without opening a menu; the menu below opens at the click's screen
            // position rather than the cursor's.
            node_pressed(node, false);
            m_graph->node_context_menu(node->full_name(), screen_position);
            return;
        }
        if (up->type() == EdgeItem::Type) {
            edge_pressed(static_cast<EdgeItem*>(up), true);
            return;
        }
    }
    // The click hit nothing that belongs to a node or line, so the background menu builder is
    // called, if one is set.
    if (m_background_menu_builder) m_background_menu_builder(scene_position, screen_position);
}

}  // namespace korval
