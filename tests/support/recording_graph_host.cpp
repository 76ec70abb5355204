/*
 * Acts as a graph host for tests. Graph changes go to the GraphData base, while each canvas or
 * dialog call is replaced by a string passed to record() or by a canned answer. Visibility,
 * selection and canvas positions are kept by node name in m_visible, m_selected and
 * m_canvas_positions, and the add, remove and rename overrides keep them in step with the base's
 * nodes. Dialog methods take answers from the message_answers, path_answers and document_answers
 * queues in order, with a fixed default when a queue is empty. set_status and show_message_box
 * store their arguments in their own lists instead of recording a call.
 */
#include "support/recording_graph_host.h"

namespace korval::test {

// Lists the base graph's nodes that are missing from m_visible, in the order graph().nodes()
// yields them.
QStringList RecordingGraphHost::hidden_nodes() const {
    QStringList names;
    for (const auto& [name, entry] : graph().nodes())
        if (!m_visible.contains(name)) names.push_back(name);
    return names;
}

// Matches a whole command word: "show_node" matches "show_node a" but not "show_node_card a",
// because the prefix must be the entire call or be followed by a space.
QStringList RecordingGraphHost::calls_named(const QString& prefix) const {
    QStringList found;
    for (const QString& call : m_calls)
        if (call == prefix || call.startsWith(prefix + QLatin1Char(' '))) found.push_back(call);
    return found;
}

ModifiedNode* RecordingGraphHost::add_node(const QString& name, NodeInit init) {
    // Read before init is moved into the base call.
    const bool visualize = init.visualize;
    ModifiedNode* node = GraphData::add_node(name, std::move(init));
    // The node is made visible under the name the returned node carries.
    if (node && visualize) m_visible.insert(node->name());
    return node;
}

void RecordingGraphHost::remove_node(const QString& name, bool with_inner, bool from_groups) {
    GraphData::remove_node(name, with_inner, from_groups);
    // Canvas state is dropped only if the node is really gone after the base call; if the base
    // kept it, its visibility, selection and position stay.
    if (!has_node(name)) {
        m_visible.remove(name);
        m_selected.remove(name);
        m_canvas_positions.remove(name);
    }
}

ModifiedNode* RecordingGraphHost::rename_node(const QString& old_name, const QString& new_name) {
    // Checked before the base call, because afterwards new_name exists in every successful case.
    // It is true when renaming onto a different node that already exists.
    const bool merges = has_node(new_name) && old_name != new_name;
    ModifiedNode* node = GraphData::rename_node(old_name, new_name);
    // A merge, a failed rename, a same-name call, or a node ending under another name all leave
    // the canvas sets untouched.
    if (node && !merges && node->name() == new_name && old_name != new_name) {
        // A plain rename: the canvas item follows the node.
        if (m_visible.remove(old_name)) m_visible.insert(new_name);
        if (m_selected.remove(old_name)) m_selected.insert(new_name);
        // take removes the old key and returns its position, so the entry moves rather than being
        // duplicated.
        if (m_canvas_positions.contains(old_name)) m_canvas_positions.insert(new_name, m_canvas_positions.take(old_name));
    }
    return node;
}

std::optional<EdgeResult> RecordingGraphHost::add_edge(const QString& first, const QString& second,
                                                        std::optional<QString> text, nlohmann::ordered_json data,
                                                        bool set_count_edges) {
    auto result = GraphData::add_edge(first, second, std::move(text), std::move(data), set_count_edges);
    // Only edges the base accepted are recorded, with the base's text, for example "draw_edge
    // a|b|label".
    if (result) record("draw_edge " + first + "|" + second + "|" + result->text);
    return result;
}

void RecordingGraphHost::remove_edge(const QString& first, const QString& second) {
    GraphData::remove_edge(first, second);
    // Recorded whether or not the edge existed.
    record("remove_edge " + first + "|" + second);
}

// Only records the call; no visibility or position changes.
void RecordingGraphHost::group_visual(const QStringList& other_nodes, bool auto_redistribute) {
    record("group_visual " + other_nodes.join(",") + (auto_redistribute ? "|layout" : "|no layout"));
}
void RecordingGraphHost::auto_format_nodes() { record("auto_format_nodes"); }
void RecordingGraphHost::redistribute_nodes(const QString& layout) { record("redistribute_nodes " + layout); }
void RecordingGraphHost::save_graph(const QString& key) { record("save_graph " + key); }

// Unknown names are ignored and not recorded; the third argument is never used.
void RecordingGraphHost::show_node(const QString& name, std::optional<Position> position, std::optional<bool>) {
    if (!has_node(name)) return;
    // A given position goes straight to the base graph.
    if (position) GraphData::update_node_position(name, position);
    m_visible.insert(name);
    record("show_node " + name);
}

void RecordingGraphHost::hide_node(const QString& name) {
    m_visible.remove(name);
    m_selected.remove(name);
    record("hide_node " + name);
}

QStringList RecordingGraphHost::get_visualized_nodes() {
    QStringList names;
    for (const auto& [name, entry] : graph().nodes())
        if (m_visible.contains(name)) names.push_back(name);
    return names;
}

QStringList RecordingGraphHost::get_selected_nodes_names() {
    QStringList names;
    for (const auto& [name, entry] : graph().nodes())
        if (m_selected.contains(name)) names.push_back(name);
    return names;
}

void RecordingGraphHost::show_node_card(const QString& name) { record("show_node_card " + name); }

void RecordingGraphHost::format_edge(const QString& first, const QString& second, std::optional<QString> text,
                                     EdgeColor color, double width) {
    // Example: text "t", colour 255,0,0 and width 2 give "format_edge a|b|t|255,0,0|2"; a missing
    // text leaves that field empty.
    record(QStringLiteral("format_edge %1|%2|%3|%4,%5,%6|%7")
               .arg(first, second, text.value_or(QString()))
               .arg(color.red)
               .arg(color.green)
               .arg(color.blue)
               .arg(width));
}

void RecordingGraphHost::hide_edge(const QString& first, const QString& second) {
    record("hide_edge " + first + "|" + second);
}
void RecordingGraphHost::show_edge(const QString& first, const QString& second) {
    record("show_edge " + first + "|" + second);
}
void RecordingGraphHost::hide_node_label(const QString& name) { record("hide_node_label " + name); }
void RecordingGraphHost::show_node_label(const QString& name) { record("show_node_label " + name); }

void RecordingGraphHost::change_node_opacity(const QString& name, std::optional<double> opacity) {
    record("change_node_opacity " + name + "|" + (opacity ? QString::number(*opacity) : QStringLiteral("default")));
}
void RecordingGraphHost::change_node_size(const QString& name, int size) {
    record("change_node_size " + name + "|" + QString::number(size));
}
void RecordingGraphHost::change_label_color(const QString& name) { record("change_label_color " + name); }

// Records the call, stores the filter, and applies it to every node of the type. false hides them
// all and also drops nothing from selection; true shows only those whose is_member() is false.
void RecordingGraphHost::hide_by_type(bool state, const QString& type) {
    record(QStringLiteral("hide_by_type %1|%2").arg(state ? "true" : "false", type));
    m_type_filters.insert(type, state);
    for (const auto& [name, entry] : graph().nodes()) {
        if (entry.value.type() != type) continue;
        if (!state) m_visible.remove(name);
        else if (!entry.value.is_member()) m_visible.insert(name);
    }
}

// A type never set reads as true.
bool RecordingGraphHost::get_type_to_hide(const QString& type) { return m_type_filters.value(type, true); }
void RecordingGraphHost::set_type_to_hide(const QString& type, bool state) { m_type_filters.insert(type, state); }

void RecordingGraphHost::set_status(const QString& text, StatusCode code) { m_statuses.push_back({text, code}); }
void RecordingGraphHost::clear_status() { record("clear_status"); }

std::optional<QString> RecordingGraphHost::show_message_box(const MessageRequest& request) {
    m_messages.push_back(request);
    // With the queue empty, a request with yes set answers nullopt and any other request answers
    // "OK". Otherwise queued answers are used once each, in order.
    if (message_answers.empty()) return request.yes ? std::nullopt : std::optional<QString>(QStringLiteral("OK"));
    auto answer = message_answers.front();
    message_answers.pop_front();
    return answer;
}

std::optional<QString> RecordingGraphHost::create_merge_group_icon(const QStringList& paths) {
    record("create_merge_group_icon " + paths.join(","));
    // Both icon methods share m_icon_count, so numbers keep rising across them: group_icon_1.png
    // followed by merge_icon_2.png.
    return QStringLiteral("merge_icon_%1.png").arg(++m_icon_count);
}

std::optional<QString> RecordingGraphHost::create_group_icon(const QStringList& paths) {
    record("create_group_icon " + paths.join(","));
    return QStringLiteral("group_icon_%1.png").arg(++m_icon_count);
}

void RecordingGraphHost::update_node_position(const QString& name, std::optional<Position> position) {
    // Without a position, the name's stored canvas position is used; a name with none leaves the
    // graph unchanged.
    if (!position) {
        const auto found = m_canvas_positions.constFind(name);
        if (found == m_canvas_positions.constEnd()) return;
        position = *found;
    }
    GraphData::update_node_position(name, position);
}

std::optional<PathParameters> RecordingGraphHost::get_path_parameters() {
    // An empty queue gives nullopt; otherwise each queued answer is used once, in order.
    if (path_answers.empty()) return std::nullopt;
    auto answer = path_answers.front();
    path_answers.pop_front();
    return answer;
}

// Both arguments are ignored. An empty queue gives an empty list; otherwise queued lists are
// returned once each, in order.
QStringList RecordingGraphHost::get_documents_pathes(const QString&, const std::optional<QString>&) {
    if (document_answers.empty()) return {};
    QStringList answer = document_answers.front();
    document_answers.pop_front();
    return answer;
}

}  // namespace korval::test
