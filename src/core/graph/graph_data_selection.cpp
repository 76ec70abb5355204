// Finding nodes by text or meta value, and showing or hiding them.

#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

namespace korval {

using nlohmann::ordered_json;

namespace {

// A missing key is false; whole JSON values are compared, so 1 and "1" differ.
bool meta_equals(const ModifiedNode& node, const std::string& key, const ordered_json& value) {
    const ordered_json* found = json_find(node.meta(), key);
    return found && *found == value;
}

}  // namespace

QStringList GraphData::search_nodes(const QString& query) const {
    // The query is trimmed and lower-cased; an empty query matches every node that is not a group.
    const QString wanted = query.trimmed().toLower();
    QStringList names;
    for (const auto& [name, entry] : m_graph.nodes()) {
        const ModifiedNode& node = entry.value;
        if (node.is_group()) continue;
        // Keys are part of the text: a query equal to an attribute name finds every node with it.
        const QString text = (name + qtext(node.data().dump(-1, ' ', false, ordered_json::error_handler_t::replace)) +
                              qtext(node.meta().dump(-1, ' ', false, ordered_json::error_handler_t::replace)))
                                 .toLower();
        // Bad UTF-8 in the dumps is replaced rather than thrown, so one damaged node cannot stop
        // the search.
        if (text.contains(wanted)) names.push_back(name);
    }
    return names;
}

// Unlike search_nodes, this includes group nodes.
QStringList GraphData::select_nodes_by_meta_data(const QString& key, const ordered_json& value) const {
    const std::string meta_key = utf8(key);
    QStringList names;
    for (const auto& [name, entry] : m_graph.nodes())
        if (meta_equals(entry.value, meta_key, value)) names.push_back(name);
    return names;
}

// Distinct meta values for the key, each kept at its first appearance in graph node order.
ordered_json GraphData::get_all_field_values(const QString& key) const {
    const std::string meta_key = utf8(key);
    ordered_json values = ordered_json::array();
    QSet<QString> seen;
    for (const auto& [name, entry] : m_graph.nodes()) {
        const ordered_json* value = json_find(entry.value.meta(), meta_key);
        if (!value) continue;
        // The dump tells 1 from "1" and true from "True".
        const QString identity = qtext(value->dump());
        if (seen.contains(identity)) continue;
        seen.insert(identity);
        values.push_back(*value);
    }
    return values;
}

void GraphData::hide_nodes_by_data(const QString& key, const ordered_json& value) {
    for (const QString& name : select_nodes_by_meta_data(key, value)) hide_node(name);
}

void GraphData::show_nodes_by_data(const QString& key, const ordered_json& value) {
    for (const QString& name : select_nodes_by_meta_data(key, value)) {
        // A member is drawn through its group; showing it beside the group would draw it twice.
        const ModifiedNode* node = get_node(name);
        if (node && !node->is_member()) add_node_with_edges(name);
    }
    // Filters run again after showing, so some nodes just shown may be hidden again.
    hide_by_parameters();
    if (m_settings.flag(graph_settings::AUTO_FORMATTING)) auto_format_nodes();
}

// Every type flag is set to false first, then each drawn node is hidden.
void GraphData::hide_all_nodes() {
    for (const QString& type : types_checkboxes()) set_type_to_hide(type, false);
    for (const QString& name : get_visualized_nodes()) hide_node(name);
}

// Every type flag is set to true, then every node that is not a group member is shown.
void GraphData::show_all_nodes() {
    for (const QString& type : types_checkboxes()) set_type_to_hide(type, true);
    QStringList names;
    for (const auto& [name, entry] : m_graph.nodes())
        if (!entry.value.is_member()) names.push_back(name);
    for (const QString& name : names) show_node(name);
    hide_by_parameters();
    if (m_settings.flag(graph_settings::AUTO_FORMATTING)) auto_format_nodes();
}

void GraphData::move_node(const QString& name, const Position& position) { update_node_position(name, position); }

// The selected nodes, or every drawn node when nothing is selected.
void GraphData::show_visualized_nodes_cards() {
    QStringList names = get_selected_nodes_names();
    if (names.isEmpty()) names = get_visualized_nodes();
    for (const QString& name : names) show_node_card(name);
}

}  // namespace korval
