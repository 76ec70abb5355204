// Renaming, merging, retyping and removing nodes.

#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;

namespace {

// Reads the NEIGHBORS array of a group's member entry; a missing key or a value that is not an
// array gives an empty list.
QStringList neighbor_names(const ordered_json& entry) {
    QStringList names;
    const ordered_json* neighbors = json_find(entry, keys::NEIGHBORS);
    if (neighbors && neighbors->is_array())
        for (const ordered_json& name : *neighbors) names.push_back(json_text(name));
    return names;
}

// The entry built holds only NEIGHBORS, so assigning it over a member entry drops any other keys.
ordered_json neighbors_entry(const QStringList& names) {
    ordered_json list = ordered_json::array();
    for (const QString& name : names) list.push_back(utf8(name));
    return ordered_json{{keys::NEIGHBORS, std::move(list)}};
}

}  // namespace

// Rewrites a FROM that names the old node on every link at that node; FROM values that are not
// strings are left alone. This must run before the graph is relabelled, while the adjacency is
// still under the old name.
void GraphData::change_target_edge(const QString& old_name, const QString& new_name) {
    const auto* adjacency = m_graph.adjacency(old_name);
    if (!adjacency) return;
    const std::string old_utf8 = utf8(old_name);
    for (const auto& [neighbor, edge] : *adjacency) {
        ordered_json* from = json_find(edge->data, keys::FROM);
        if (from && from->is_string() && from->get_ref<const std::string&>() == old_utf8) *from = utf8(new_name);
    }
}

// In each neighbour, every attribute whose key starts with the source prefix and whose text is the
// old name is set to the new name.
void GraphData::change_source_for_neighbors(const QString& old_name, const QString& new_name) {
    const auto* adjacency = m_graph.adjacency(old_name);
    if (!adjacency) return;
    const std::string old_utf8 = utf8(old_name);
    const std::string new_utf8 = utf8(new_name);
    for (const auto& [neighbor, edge] : *adjacency) {
        ModifiedNode* node = get_node(neighbor);
        for (auto& item : node->data().items())
            if (item.key().rfind(keys::SOURCE_PREFIX, 0) == 0 && json_text_utf8(item.value()) == old_utf8)
                item.value() = new_utf8;
    }
}

// A missing node, an unchanged name or an empty new name returns the node as it is (null if
// missing); a name already taken turns the rename into a merge.
ModifiedNode* GraphData::rename_node(const QString& old_name, const QString& new_name) {
    ModifiedNode* node = get_node(old_name);
    if (!node || old_name == new_name || new_name.isEmpty()) return node;
    if (has_node(new_name)) return merge_node(old_name, new_name);

    // Links and neighbour attributes are fixed first, while the graph still knows the old name;
    // relabelling and the node's own name come last.
    change_target_edge(old_name, new_name);
    change_source_for_neighbors(old_name, new_name);
    node->data()[keys::TAG] = utf8(new_name);
    if (ModifiedNode* group = group_of(old_name)) {
        // A stale entry under the new name gives way to the member that now has it.
        if (!group->m_members.rekey(old_name, new_name, false)) group->m_members.erase(old_name);
        m_group_of.remove(old_name);
        m_group_of.insert(new_name, group);
    }
    m_graph.relabel(old_name, new_name);
    node->m_name = new_name;
    return node;
}

// Keeps one of the two nodes: the neighbours of the removed node join the survivor's group entry,
// its attributes except TAG are added without touching meta, and its links move to the survivor.
// If either node is missing, the one that exists is returned.
ModifiedNode* GraphData::merge_node(const QString& old_name, const QString& new_name) {
    ModifiedNode* first = get_node(old_name);
    ModifiedNode* second = get_node(new_name);
    if (!first || !second) return first ? first : second;
    if (old_name == new_name) return first;

    // The more relevant node survives; on equal relevance the second.
    QString goes = old_name;
    QString stays = new_name;
    // Example: own relevance 0.8 against 0.5 keeps the old name; 0.5 against 0.5 keeps the new
    // one.
    if (first->own_relevance() > second->own_relevance()) std::swap(goes, stays);
    ModifiedNode* goer = get_node(goes);
    ModifiedNode* survivor = get_node(stays);

    QStringList goer_neighbors;
    if (ModifiedNode* group = group_of(goes)) {
        goer_neighbors = neighbor_names(*group->m_members.find(goes));
        const QString group_name = group->name();
        remove_group_member(group_name, goes);
        // A group left empty by the removal is removed as well.
        if (group->m_members.empty()) remove_node(group_name);
    } else {
        goer_neighbors = get_node_neighbors(goes);
    }
    if (ModifiedNode* group = group_of(stays)) {
        ordered_json& entry = *group->m_members.find(stays);
        QStringList merged = neighbor_names(entry);
        for (const QString& name : goer_neighbors)
            if (!merged.contains(name)) merged.push_back(name);
        entry = neighbors_entry(merged);
    }

    // Nodes are looked up again after the group edits; if either is gone, the survivor lookup,
    // possibly null, is returned.
    goer = get_node(goes);
    survivor = get_node(stays);
    if (!goer || !survivor) return survivor;
    ordered_json attributes = goer->data();
    attributes.erase(keys::TAG);
    AttributeOptions options;
    options.change_meta = false;
    survivor = add_attributes(survivor, std::move(attributes), options);

    // Links move before the removal, so removing the node does not take its links with it.
    move_edges(goes, stays);
    remove_node(goes);
    return get_node(stays);
}

// Does nothing if the old node has no adjacency or the new node is missing. Neighbour source
// attributes are renamed as well.
void GraphData::move_edges(const QString& old_name, const QString& new_name) {
    const auto* adjacency = m_graph.adjacency(old_name);
    if (!adjacency || !has_node(new_name)) return;
    change_source_for_neighbors(old_name, new_name);
    const std::string old_utf8 = utf8(old_name);
    // Link data is copied before any link is removed, because removing links changes the adjacency
    // being read.
    std::vector<std::pair<QString, ordered_json>> links;
    links.reserve(adjacency->size());
    for (const auto& [neighbor, edge] : *adjacency) links.emplace_back(neighbor, edge->data);
    for (auto& [neighbor, data] : links) {
        // A FROM naming the old node is renamed in the copy before the link is added again.
        if (ordered_json* from = json_find(data, keys::FROM); from && json_text_utf8(*from) == old_utf8)
            *from = utf8(new_name);
        remove_edge(old_name, neighbor);
        // A link from the old node to itself becomes a link from the new node to itself.
        add_edge(new_name, neighbor == old_name ? new_name : neighbor, std::nullopt, std::move(data));
    }
}

// Sets both the meta type and the node type attribute; if the old type appears in the name, the
// name follows. Example: "phone 123" retyped from phone to email becomes "email 123", or merges if
// that name exists.
ModifiedNode* GraphData::change_node_type(const QString& name, const QString& type) {
    ModifiedNode* node = get_node(name);
    if (!node) return nullptr;
    const QString old_type = node->type();
    if (old_type == type) return node;
    // Every occurrence is replaced; an empty old type never renames.
    if (!old_type.isEmpty() && name.contains(old_type)) {
        QString renamed = name;
        renamed.replace(old_type, type);
        node = rename_node(name, renamed);
        if (!node) return nullptr;
    }
    node->meta()[keys::META_TYPE] = utf8(type);
    node->data()[keys::NODE_TYPE] = utf8(type);
    // A custom type adds each of its attributes the node lacks, as an empty string, and never
    // overwrites an existing one.
    if (m_settings.is_custom_type(type))
        for (const QString& attribute : m_settings.custom_type_attributes(type))
            if (!node->data().contains(utf8(attribute))) node->data()[utf8(attribute)] = "";
    return node;
}

// With from_groups a member first leaves its group; otherwise with_inner removes a group's members
// first, passing from_groups false.
void GraphData::remove_node(const QString& name, bool with_inner, bool from_groups) {
    ModifiedNode* node = get_node(name);
    if (!node) return;
    // Group removal may drop the node, so it is looked up again before the member index is
    // cleared.
    if (from_groups && group_of(name)) {
        QStringList nodes{name};
        QStringList groups{group_of(name)->name()};
        remove_from_groups(nodes, groups);
    } else if (with_inner && node->is_group()) {
        QStringList members;
        for (const auto& [member, entry] : node->members()) members.push_back(member);
        for (const QString& member : members)
            if (member != name) remove_node(member, true, false);
    }
    node = get_node(name);
    if (!node) return;
    unindex_members(node);
    m_graph.remove_node(name);
}

}  // namespace korval
