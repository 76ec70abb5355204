/*
 * Keeps a Qt graphics canvas in step with the graph model. CanvasGraph is a GraphData whose
 * overrides pair each model change, done through the base class, with creating, rekeying,
 * restyling or closing the matching NodeItem or EdgeItem in the ModifiedFlowchart it owns. Node
 * pictures and brushes come from m_pictures. Nodes inside a group are not drawn, and lines run
 * between the visible ends, so a member's edges appear at its group. Edits made on the canvas
 * (label renames, key presses on nodes and lines, drags, links drawn between terminals) are
 * written back into the model and followed by autosave.
 */
#include "canvas/canvas_graph.h"

#include "app_shell/logger.h"
#include "app_shell/prompter.h"
#include "canvas/canvas_texts.h"
#include "canvas/edge_item.h"
#include "canvas/edge_label.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"
#include "canvas/node_label.h"
#include "graph/edge_format_params.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <cmath>

#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsScene>

namespace korval {

namespace keys = graph_keys;
using nlohmann::ordered_json;

namespace {

// The base box size: a node drawn at this size gets the configured label font size unchanged.
constexpr int BOX = NodePictures::BOX;
// Most lines a tool tip lists; a group of 45 members shows 30 names followed by one "more" line.
constexpr int TOOL_TIP_LIMIT = 30;

QPointF to_point(const Position& position) { return QPointF(position.x, position.y); }

}  // namespace

// Bases are built before members, so settings() is already valid when m_pictures takes it.
CanvasGraph::CanvasGraph(GraphSettings settings, CanvasFolders folders)
    : GraphData(settings), m_pictures(std::move(folders), this->settings()),
      m_flowchart(std::make_unique<ModifiedFlowchart>(this)) {}

CanvasGraph::~CanvasGraph() = default;

// ---- Pictures, labels, tool tips ----

QString CanvasGraph::node_picture(const ModifiedNode& node, bool with_icon) {
    // A node's own icon is used only when its path names an existing file; otherwise the picture
    // of its type, group or not, is used.
    if (with_icon) {
        const QString icon = json_text(node.data().value(keys::ICON, ordered_json()));
        if (!icon.isEmpty() && QFileInfo::exists(icon)) return icon;
    }
    return m_pictures.type_picture(node.type(), node.is_group());
}

void CanvasGraph::apply_picture(NodeItem* item, const QString& picture, bool smooth) {
    const double base = m_pictures.base_opacity();
    // A negative opacity_level means the item has none of its own, so the base opacity applies.
    const double opacity = item->opacity_level() >= 0.0 ? item->opacity_level() : base;
    // An empty picture gives null brushes, which leaves the item without a picture.
    auto brushes = picture.isEmpty() ? nullptr : m_pictures.brushes(picture, item->box_size(), base, base, smooth);
    item->set_brushes(brushes, brushes ? picture : QString());
    // Both brushes start at the base opacity; with level 0.4 and base 0.8, only the normal brush
    // is rebuilt at 0.4.
    if (brushes && opacity != base) item->set_normal_brush(m_pictures.brushes(picture, item->box_size(), opacity, base));
}

int CanvasGraph::label_font_size(int box) const {
    const int font = static_cast<int>(settings().number(canvas_texts::FONT_SIZE_SETTING, 14));
    // Scales the font with the box, truncating: setting 14 and a box half of BOX give 7, and a
    // very small box still gets size 1.
    return std::max(1, font * box / BOX);
}

void CanvasGraph::set_label(NodeItem* item, const QString& name) {
    item->set_full_name(name);
    NodeLabel* label = item->label();
    const QString visible = shortened_node_name(name);
    label->setPlainText(visible);
    // The label is as wide as its shortened text, rounded up, plus 10. It is centred under the box
    // and raised by a quarter of its height, and room_changed lets the flowchart recount the
    // node's footprint.
    const double width = std::ceil(label->text_advance(visible)) + 10;
    label->setTextWidth(width);
    const QRectF box = item->boundingRect();
    const int height = static_cast<int>(label->natural_rect().height());
    label->setPos(box.width() / 2 - width / 2, box.height() - height / 4);
    m_flowchart->room_changed(item);
}

QString CanvasGraph::node_tool_tip(const QString& name) {
    const ModifiedNode* node = get_node(name);
    if (!node) return {};
    QStringList lines;
    if (node->is_group()) {
        for (const auto& [member, entry] : node->members()) {
            // The cap is checked before adding, so at most TOOL_TIP_LIMIT names appear before the
            // marker.
            if (lines.size() == TOOL_TIP_LIMIT) {
                lines.push_back(QString::fromLatin1(canvas_texts::MORE));
                break;
            }
            lines.push_back(member.toHtmlEscaped());
        }
        return lines.join(QStringLiteral("<br>"));
    }
    // Values are the user's data: escaped, so a "<" in a value is shown, never taken as markup.
    const QString plain = get_formated_node_data(name, false, false, {}, TOOL_TIP_LIMIT);
    QString html = plain.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

// ---- Nodes ----

void CanvasGraph::show_node(const QString& name, std::optional<Position> position, std::optional<bool> icon) {
    // Does nothing for a node already on the canvas or unknown to the model.
    if (m_flowchart->contains(name)) return;
    const ModifiedNode* node = get_node(name);
    if (!node) return;
    // Without arguments, the model's saved place is used, and the icon is tried whenever the data
    // has an icon key.
    const Position at = position.value_or(node->position());
    const bool has_icon = icon.value_or(node->data().contains(keys::ICON));
    NodeItem* item = m_flowchart->create_node(name, to_point(at));
    item->set_bounds(QRectF(0, 0, BOX, BOX));
    // Past this many items, nodes get no picture; the count already includes the item just
    // created.
    if (m_flowchart->node_count() < ICONS_NODES_LIMIT_FOR_VISUALIZATION) {
        const QString picture = node_picture(*node, has_icon);
        const bool own_icon = has_icon && picture == json_text(node->data().value(keys::ICON, ordered_json()));
        // Only type pictures are smoothed; the node's own icon is drawn without smoothing.
        apply_picture(item, picture, !own_icon);
    }
    // The centre of the box, where lines attach.
    item->set_terminal_anchor(QPointF(BOX / 2, BOX / 2));
    QFont font = item->label()->font();
    font.setPointSize(label_font_size(BOX));
    item->label()->setFont(font);
    set_label(item, name);
}

void CanvasGraph::hide_node(const QString& name) {
    NodeItem* item = m_flowchart->node(name);
    if (!item) return;
    // The item's place is saved first, so showing the node again puts it where it was.
    if (ModifiedNode* node = get_node(name)) node->set_position(Position{item->pos().x(), item->pos().y()});
    m_flowchart->close_node(item);
}

void CanvasGraph::show_hidden_node(const QString& name) {
    show_node(name);
    const auto* adjacency = graph().adjacency(name);
    if (!adjacency) return;
    QStringList neighbors;
    // Neighbours are gathered before any add_edge call, so the adjacency is not walked while the
    // graph changes.
    for (const auto& [neighbor, edge] : *adjacency)
        if (m_flowchart->contains(neighbor)) neighbors.push_back(neighbor);
    for (const QString& neighbor : neighbors) add_edge(name, neighbor);
}

ModifiedNode* CanvasGraph::add_node(const QString& name, NodeInit init) {
    // A new node without a place appears in the middle of the view; an existing one keeps its place.
    const bool is_new = !name.isEmpty() && !has_node(name);
    if (!init.position && is_new) init.position = get_view_center_position();
    const bool visualize = init.visualize;
    ModifiedNode* node = GraphData::add_node(name, std::move(init));
    // A null result, or a node already on the canvas, goes back untouched.
    if (!node || m_flowchart->contains(node->name())) return node;
    const QString added = node->name();
    if (ModifiedNode* group = group_of(added)) {
        // A member whose type passes get_type_to_hide is not drawn itself; its group is brought
        // onto the canvas with its lines in its place.
        if (get_type_to_hide(node->type()) && !m_flowchart->contains(group->name())) show_hidden_node(group->name());
    } else if (visualize && get_type_to_hide(node->type())) {
        bool has_icon = false;
        if (node->data().contains(keys::ICON)) {
            const QString icon = json_text(node->data()[keys::ICON]);
            has_icon = !icon.isEmpty() && QFileInfo::exists(icon);
            // A picture that is gone leaves no dangling reference behind.
            if (!has_icon) node->data().erase(keys::ICON);
        }
        // The icon flag checked above is passed on, so show_node does not test the data's key
        // again.
        show_node(added, std::nullopt, has_icon);
        // A group is placed once its members have left the canvas (the model asks then).
        if (is_new && !node->is_group()) make_room(added);
    }
    return get_node(added);
}

void CanvasGraph::remove_node(const QString& name, bool with_inner, bool from_groups) {
    // The item is closed before the model forgets the node, while its name still finds it.
    if (NodeItem* item = m_flowchart->node(name)) m_flowchart->close_node(item);
    GraphData::remove_node(name, with_inner, from_groups);
}

ModifiedNode* CanvasGraph::rename_node(const QString& old_name, const QString& new_name) {
    // The model is renamed first. A rename onto a name already shown, or onto a grouped name,
    // closes the old item, since the other item or the group stands for it. Otherwise the item is
    // refiled under the new name and keeps its place.
    ModifiedNode* survivor = GraphData::rename_node(old_name, new_name);
    const bool old_shown = m_flowchart->contains(old_name);
    if (old_shown && m_flowchart->contains(new_name)) {
        m_flowchart->close_node(m_flowchart->node(old_name));
    } else if (old_shown && group_of(new_name)) {
        m_flowchart->close_node(m_flowchart->node(old_name));
    } else if (old_shown) {
        m_flowchart->rekey_node(old_name, new_name);
    }
    if (NodeItem* item = m_flowchart->node(new_name); item && has_node(new_name)) {
        set_label(item, new_name);
    }
    return survivor;
}

ModifiedNode* CanvasGraph::change_node_type(const QString& name, const QString& type) {
    ModifiedNode* node = get_node(name);
    NodeItem* item = m_flowchart->node(name);
    // Acts on the canvas only for a shown node whose type really changes; items without a picture,
    // such as those past the picture limit, keep none.
    if (node && item && node->type() != type) {
        if (node->is_group()) {
            if (item->has_picture()) apply_picture(item, m_pictures.type_picture(type, true), true);
            // Members go through the base class directly, so no canvas lookup is made for them.
            for (const QString& member : existing_members(name)) GraphData::change_node_type(member, type);
        } else if (!node->data().contains(keys::ICON) && item->has_picture()) {
            apply_picture(item, m_pictures.type_picture(type, false), true);
        }
    }
    return GraphData::change_node_type(name, type);
}

void CanvasGraph::clear_graph() {
    // The scene is emptied before the model, so no item outlives its node.
    m_flowchart->clear();
    GraphData::clear_graph();
}

QStringList CanvasGraph::get_visualized_nodes() {
    QStringList names;
    names.reserve(m_flowchart->node_count());
    for (const auto& [name, item] : m_flowchart->nodes())
        if (has_node(name)) names.push_back(name);
    return names;
}

QStringList CanvasGraph::get_selected_nodes_names() {
    QStringList names;
    for (const auto& [name, item] : m_flowchart->nodes())
        if (item->isSelected()) names.push_back(name);
    return names;
}

void CanvasGraph::update_node_position(const QString& name, std::optional<Position> position) {
    NodeItem* item = m_flowchart->node(name);
    if (!item) {
        // A node not on the canvas is placed in the model only.
        GraphData::update_node_position(name, position);
        return;
    }
    ModifiedNode* node = get_node(name);
    if (!position) {
        // Without a position, the item's current place is copied into the model, as after a drag.
        if (node) node->set_position(Position{item->pos().x(), item->pos().y()});
        return;
    }
    item->setPos(to_point(*position));
    if (node) node->set_position(*position);
}

void CanvasGraph::hide_node_label(const QString& name) {
    if (NodeItem* item = m_flowchart->node(name)) {
        item->label()->hide();
        m_flowchart->room_changed(item);
    }
}

void CanvasGraph::show_node_label(const QString& name) {
    if (NodeItem* item = m_flowchart->node(name)) {
        item->label()->show();
        m_flowchart->room_changed(item);
    }
}

void CanvasGraph::change_node_opacity(const QString& name, std::optional<double> opacity) {
    NodeItem* item = m_flowchart->node(name);
    if (!item) return;
    const double base = m_pictures.base_opacity();
    // nullopt resets the item to the base opacity.
    const double level = opacity.value_or(base);
    item->set_opacity_level(level);
    if (item->has_picture())
        item->set_normal_brush(m_pictures.brushes(item->picture(), item->box_size(), level, base));
}

void CanvasGraph::change_node_size(const QString& name, int size) {
    NodeItem* item = m_flowchart->node(name);
    // Unknown nodes and sizes of zero or less are ignored.
    if (!item || size <= 0) return;
    item->hide();
    item->set_bounds(QRectF(0, 0, size, size));
    // Composed again from the source picture, never from the current (maybe smaller) texture.
    if (item->has_picture()) apply_picture(item, item->picture(), true);
    QFont font = item->label()->font();
    font.setPointSize(label_font_size(size));
    item->label()->setFont(font);
    set_label(item, item->full_name());
    // Integer halving: size 95 puts the anchor at (47, 47).
    item->set_terminal_anchor(QPointF(size / 2, size / 2));
    // Attached lines are redrawn so they end at the new anchor.
    for (EdgeItem* edge : item->edges()) edge->update_line();
    item->show();
}

void CanvasGraph::change_label_color(const QString& name) {
    NodeItem* item = m_flowchart->node(name);
    if (!item) return;
    item->label()->set_highlighted(name);
}

void CanvasGraph::label_click_to_edit(NodeItem* item) {
    NodeLabel* label = item->label();
    const double box = item->boundingRect().width();
    // While edited, the label shows the full name in three box widths: a box of 64 gives width 192
    // at x = 32 − 96 = −64.
    const double width = box * 3;
    label->setPlainText(item->full_name());
    label->setTextWidth(width);
    const int height = static_cast<int>(label->natural_rect().height());
    label->setPos(box / 2 - width / 2, item->boundingRect().height() - height / 4);
}

void CanvasGraph::node_label_changed(NodeItem* item) {
    const QString old_name = item->full_name();
    const QString new_name = item->label()->toPlainText();
    // An unchanged or blank name only restores the label.
    if (new_name == old_name || new_name.trimmed().isEmpty()) {
        set_label(item, old_name);
        return;
    }
    set_label(item, new_name);
    // The full name stays the old one until the queued rename has run.
    item->set_full_name(old_name);
    // The rename may close this very node; it runs after the label's focus change has finished.
    QMetaObject::invokeMethod(
        m_flowchart.get(),
        [this, old_name, new_name] {
            // The node may have gone before the queued call runs.
            if (!has_node(old_name)) return;
            rename_node(old_name, new_name);
            // If the item is still filed under the old name after the rename, its label goes back
            // to that name.
            if (NodeItem* still = m_flowchart->node(old_name)) set_label(still, old_name);
            autosave();
        },
        Qt::QueuedConnection);
}

void CanvasGraph::node_key_press_event(const QString& name) {
    // Removes the node with the default removal options, then saves.
    remove_node(name);
    autosave();
}

void CanvasGraph::nodes_dragged() {
    for (QGraphicsItem* item : m_flowchart->selected())
        if (item->type() == NodeItem::Type) update_node_position(static_cast<NodeItem*>(item)->full_name());
    autosave();
}

// ---- Selection ----

void CanvasGraph::select_all_nodes() {
    QList<QGraphicsItem*> items;
    for (const auto& [name, item] : m_flowchart->nodes()) items.push_back(item);
    m_flowchart->set_selected(items, true);
}

void CanvasGraph::select_leaves_nodes() {
    QList<QGraphicsItem*> items;
    for (const auto& [name, item] : m_flowchart->nodes())
        if (item->edges().size() < 2) items.push_back(item);
    m_flowchart->set_selected(items, true);
}

void CanvasGraph::select_node(const QString& name) {
    if (NodeItem* item = m_flowchart->node(name)) m_flowchart->set_selected({item}, true);
}

void CanvasGraph::select_neighbors() {
    const QStringList selected = get_selected_nodes_names();
    QList<QGraphicsItem*> deselect;
    QStringList wanted;
    for (const QString& name : selected) {
        if (NodeItem* item = m_flowchart->node(name)) deselect.push_back(item);
        for (const QString& neighbor : get_node_neighbors(name)) {
            // Neighbours inside a group are not added, since their group stands for them; any
            // neighbour left without an item is not selected.
            if (!m_flowchart->contains(neighbor) && !group_of(neighbor)) add_node_with_edges(neighbor);
            wanted.push_back(neighbor);
        }
    }
    QList<QGraphicsItem*> select;
    for (const QString& name : wanted)
        if (NodeItem* item = m_flowchart->node(name)) select.push_back(item);
    // The starting nodes are deselected, so only their neighbours stay selected.
    m_flowchart->set_selected(deselect, false);
    m_flowchart->set_selected(select, true);
}

void CanvasGraph::hide_selected_nodes(bool selected) {
    QStringList names;
    for (const auto& [name, item] : m_flowchart->nodes())
        if (item->isSelected() == selected) names.push_back(name);
    // Every hide falls inside one batch.
    m_flowchart->begin_batch();
    for (const QString& name : names) hide_node(name);
    m_flowchart->end_batch();
}

// ---- Layout and view ----

void CanvasGraph::redistribute_nodes(const QString& layout) {
    m_flowchart->begin_batch();
    // The relayout runs inside one batch, after which the view is fitted to the result.
    GraphData::redistribute_nodes(layout);
    m_flowchart->end_batch();
    fit_view();
}

void CanvasGraph::fit_view() { m_flowchart->fit_view(); }

std::optional<Position> CanvasGraph::get_view_center_position() {
    const QPointF centre = m_flowchart->view_center();
    return Position{centre.x(), centre.y()};
}

PlaneBox CanvasGraph::node_room(const QString& name) {
    const NodeItem* item = m_flowchart->node(name);
    // A shown node's room is measured on the canvas; otherwise the model gives it.
    return item ? m_flowchart->relative_room(item) : GraphData::node_room(name);
}

void CanvasGraph::make_room(const QString& name) {
    // Nothing is moved while a graph is loading.
    if (loading_graph()) return;
    NodeItem* item = m_flowchart->node(name);
    if (!item || !m_flowchart->make_room(item)) return;
    // The model learns the new place only when make_room reports that it moved the item.
    if (ModifiedNode* node = get_node(name)) node->set_position(Position{item->pos().x(), item->pos().y()});
}

std::optional<PathParameters> CanvasGraph::get_path_parameters() {
    QStringList types;
    const ordered_json values = get_all_field_values(QString::fromLatin1(keys::META_TYPE));
    // The offered types are every value of the META_TYPE field, taken when they come as an array.
    if (values.is_array())
        for (const ordered_json& value : values) types.push_back(json_text(value));
    PathParameters cancelled;
    // A result with exit_code 0 is returned when there is no prompter or the prompter gives no
    // answer.
    cancelled.exit_code = 0;
    Prompter* prompter = current_prompter();
    if (!prompter) return cancelled;
    return prompter->ask_path_parameters(types).value_or(cancelled);
}

// ---- Lines ----

EdgeItem* CanvasGraph::connection(const QString& first, const QString& second) const {
    return m_flowchart->connection(m_flowchart->node(first), m_flowchart->node(second));
}

std::optional<EdgeResult> CanvasGraph::add_edge(const QString& first, const QString& second,
                                                std::optional<QString> text, ordered_json data,
                                                bool set_count_edges) {
    // Both ends must already be in the model.
    if (!has_node(first) || !has_node(second)) return std::nullopt;
    auto result = GraphData::add_edge(first, second, text, std::move(data), set_count_edges);
    if (!result) return result;
    const QString first_visible = get_group_name(first);
    const QString second_visible = get_group_name(second);
    // Ends are drawn at their groups; a and b both in group G map to G, and no line is drawn.
    if (first_visible == second_visible) return result;
    const QString from = json_text(result->data.value(keys::FROM, ordered_json()));
    // The source is whichever visible end matches the edge's FROM field; if neither matches, the
    // second end is taken as source.
    const bool first_is_source = from == first_visible;
    NodeItem* source = m_flowchart->node(first_is_source ? first_visible : second_visible);
    NodeItem* target = m_flowchart->node(first_is_source ? second_visible : first_visible);
    if (!source || !target) return result;
    // An existing line between the two items is reused, so parallel model edges share one line,
    // and only a new line is formatted here.
    if (!m_flowchart->connection(source, target)) {
        m_flowchart->connect_nodes(source, target);
        format_edge(first_visible, second_visible, text);
    }
    return result;
}

void CanvasGraph::remove_edge(const QString& first, const QString& second) {
    GraphData::remove_edge(first, second);
    // The model edge goes first, then the line between the items of these exact names.
    if (EdgeItem* edge = connection(first, second)) m_flowchart->disconnect_line(edge);
}

void CanvasGraph::format_edge(const QString& first, const QString& second, std::optional<QString> text, EdgeColor,
                              double) {
    EdgeItem* edge = connection(first, second);
    if (!edge) {
        log().debug("Format edge error traceback: no line between \"" + utf8(first) + "\" and \"" + utf8(second) +
                    "\"");
        return;
    }
    const EdgeFormatParams params = format_edge_params(first, second, text);
    // The label is rebuilt only when a text is given; width and colour are always applied.
    if (text) set_edge_label(edge, params.text, params.count);
    edge->set_style(params.width, QColor(params.color.red, params.color.green, params.color.blue));
}

void CanvasGraph::set_edge_label(EdgeItem* connection, const QString& text, int count) {
    if (!connection) return;
    // An empty label would show nothing: none is made (thousands of empty text items cost time).
    if (text.isEmpty() && count <= 1) {
        connection->set_label(nullptr);
        return;
    }
    const int limit = static_cast<int>(settings().number(canvas_texts::EDGE_TEXT_LIMIT_SETTING, 100));
    connection->set_label(new EdgeLabel(connection, text, edge_label_html(text, count, limit), count));
}

void CanvasGraph::set_edge_text(const QString& source, const QString& target, const QString& text) {
    // Changes only the model's edge data; the drawn label stays as it is.
    if (EdgeGraphFactory* edge = get_edge(source, target)) edge->data[keys::EDGE_TEXT] = utf8(text);
}

void CanvasGraph::hide_edge(const QString& first, const QString& second) {
    if (EdgeItem* edge = connection(first, second))
        edge->hide();
    else
        log().debug("Hide edge error traceback: no line between \"" + utf8(first) + "\" and \"" + utf8(second) + "\"");
}

void CanvasGraph::show_edge(const QString& first, const QString& second) {
    if (EdgeItem* edge = connection(first, second)) {
        if (!edge->isVisible()) edge->show();
    } else {
        log().debug("Show edge error traceback: no line between \"" + utf8(first) + "\" and \"" + utf8(second) + "\"");
    }
}

void CanvasGraph::add_nodes_path(const QStringList& names) {
    GraphData::add_nodes_path(names);
    QList<QGraphicsItem*> deselect;
    QList<QGraphicsItem*> select;
    // For each consecutive pair, both ends and all their lines are deselected; [a, b, c] gives the
    // pairs (a, b) and (b, c).
    for (qsizetype i = 1; i < names.size(); ++i) {
        for (const QString& name : {names[i - 1], names[i]})
            if (NodeItem* item = m_flowchart->node(name)) {
                deselect.push_back(item);
                for (EdgeItem* edge : item->edges()) deselect.push_back(edge);
            }
    }
    for (qsizetype i = 1; i < names.size(); ++i)
        if (EdgeItem* edge = connection(get_group_name(names[i - 1]), get_group_name(names[i]))) select.push_back(edge);
    m_flowchart->set_selected(deselect, false);
    m_flowchart->set_selected(select, true);
}

void CanvasGraph::connected_to_flowchart_terminal(const QString& connected, const QString& own) {
    const QString& first = own;
    const QString& second = connected;
    // `own` is the end the link was dragged from and is recorded as FROM. Unknown ends or an
    // existing edge leave everything unchanged, and no line is drawn by this method.
    if (!has_node(first) || !has_node(second) || graph().has_edge(first, second)) return;
    ordered_json data{{keys::RELEVANCE, settings().initial_edge_relevance()}, {keys::FROM, utf8(first)}};
    graph().add_edge(first, second, EdgeGraphFactory(std::move(data)));
    // A group end records the new neighbour with each of its members.
    for (const auto& [group, other] : {std::pair{first, second}, std::pair{second, first}}) {
        const ModifiedNode* node = get_node(group);
        if (!node || !node->is_group()) continue;
        QList<std::pair<QString, QStringList>> updated;
        for (const auto& [member, entry] : node->members()) {
            QStringList neighbors;
            if (const auto* list = json_find(entry, keys::NEIGHBORS); list && list->is_array())
                for (const ordered_json& name : *list) neighbors.push_back(json_text(name));
            neighbors.push_back(other);
            updated.push_back({member, neighbors});
        }
        for (const auto& [member, neighbors] : updated) add_group_member(group, member, neighbors);
    }
    autosave();
}

void CanvasGraph::connection_key_press_event(const QString& first, const QString& second) {
    // The line is removed first, then the model edge, if it still exists.
    if (EdgeItem* edge = connection(first, second)) m_flowchart->disconnect_line(edge);
    if (graph().has_edge(first, second)) GraphData::remove_edge(first, second);
    autosave();
}

void CanvasGraph::show_edge_card(const QString&, const QString&) {}

void CanvasGraph::node_context_menu(const QString&, const QPoint&) {}

}  // namespace korval
