// The member → group index and taking nodes out of groups.

#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QRegularExpression>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;

// Answers from the member index alone, not from any group's own member map; a name that is in no
// group gives null.
ModifiedNode* GraphData::group_of(const QString& member) const { return m_group_of.value(member, nullptr); }

// A member is shown under its group's name, so a name outside every group comes back unchanged.
QString GraphData::get_group_name(const QString& name) const {
    const ModifiedNode* group = group_of(name);
    return group ? group->name() : name;
}

void GraphData::add_group_member(const QString& group_name, const QString& member, const QStringList& neighbors) {
    ModifiedNode* group = get_node(group_name);
    // Nothing happens if the group is unknown or if the member would be the group itself.
    if (!group || member == group_name) return;
    // A member is kept in at most one group. If it is already listed under another group, it is
    // taken out of that group first, so moving it from A to B leaves A without it.
    if (ModifiedNode* previous = group_of(member); previous && previous != group)
        remove_group_member(previous->name(), member);
    // The neighbours are stored as a JSON array of UTF-8 strings under the NEIGHBORS key of the
    // member's entry.
    ordered_json list = ordered_json::array();
    for (const QString& name : neighbors) list.push_back(utf8(name));
    ordered_json entry{{keys::NEIGHBORS, std::move(list)}};
    // The insert leaves an existing entry as it is, so a member already in this group has its
    // entry overwritten to refresh its neighbour list.
    auto [value, added] = group->m_members.insert(member, entry);
    if (!added) *value = std::move(entry);
    m_group_of.insert(member, group);
}

bool GraphData::remove_group_member(const QString& group_name, const QString& member) {
    ModifiedNode* group = get_node(group_name);
    if (!group || !group->m_members.erase(member)) return false;
    // The index entry is dropped only while it still points at this group, so a member recorded
    // under another group keeps that record.
    if (m_group_of.value(member) == group) m_group_of.remove(member);
    return true;
}

// A plain node stands for itself. A group gives only those members that are still nodes, in its
// member order. An unknown name gives an empty list.
QStringList GraphData::existing_members(const QString& name) const {
    const ModifiedNode* node = get_node(name);
    if (!node) return {};
    if (!node->is_group()) return {name};
    QStringList names;
    for (const auto& [member, entry] : node->members())
        if (has_node(member)) names.push_back(member);
    return names;
}

// The place map is the inverse of the name list, so a name turns into its visible index in one
// lookup and results can be sorted by on-screen order.
GraphData::VisibleOrder GraphData::visible_order() {
    VisibleOrder order;
    order.names = get_visualized_nodes();
    order.place.reserve(order.names.size());
    for (int i = 0; i < order.names.size(); ++i) order.place.insert(order.names[i], i);
    return order;
}

// Each call builds a fresh visible order. Callers that make many queries build one order and pass
// it to the const overload.
QStringList GraphData::get_visual_node_neighbors(const QString& name) {
    return get_visual_node_neighbors(name, visible_order());
}

QStringList GraphData::get_visual_node_neighbors(const QString& name, const VisibleOrder& visible) const {
    const ModifiedNode* node = get_node(name);
    if (!node) return {};
    QSet<int> places;
    // A neighbour counts through itself if it is visible and also through its group if that group
    // is visible, so a link into a hidden member shows up as a link to the member's group.
    const auto take = [&](const QString& neighbor) {
        if (auto it = visible.place.constFind(neighbor); it != visible.place.constEnd()) places.insert(*it);
        if (const ModifiedNode* group = group_of(neighbor))
            if (auto it = visible.place.constFind(group->name()); it != visible.place.constEnd()) places.insert(*it);
    };
    const auto take_neighbors_of = [&](const QString& of) {
        if (const auto* adjacency = m_graph.adjacency(of))
            for (const auto& [neighbor, edge] : *adjacency) take(neighbor);
    };
    take_neighbors_of(name);
    // A group also collects every link of each of its members.
    if (node->is_group())
        for (const auto& [member, entry] : node->members()) take_neighbors_of(member);
    // The node's own place is dropped, so links that come back to it through its own members do
    // not list it as its own neighbour.
    if (auto self = visible.place.constFind(name); self != visible.place.constEnd()) places.remove(*self);
    // The set has already merged duplicates; sorting by place returns names in visible order.
    QList<int> sorted(places.begin(), places.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    names.reserve(sorted.size());
    for (int place : sorted) names.push_back(visible.names[place]);
    return names;
}

void GraphData::index_members(ModifiedNode* group) {
    // A member already indexed under some group keeps that entry, so the first group indexed
    // claims it.
    for (const auto& [member, entry] : group->m_members)
        if (!m_group_of.contains(member)) m_group_of.insert(member, group);
}

void GraphData::unindex_members(ModifiedNode* group) {
    for (const auto& [member, entry] : group->m_members)
        if (m_group_of.value(member) == group) m_group_of.remove(member);
}

// The group's name for a new member count: only the trailing "-index(count)" changes (a type name may
// itself hold brackets or hyphens), and the index is raised while the name is taken.
QString GraphData::renamed_group(const QString& name, int count, const QStringList& avoid) const {
    // The current name never counts as taken, so a group may keep its own name. Any other name is
    // taken if a node has it or it appears in avoid.
    const auto taken = [&](const QString& candidate) {
        return candidate != name && (has_node(candidate) || avoid.contains(candidate));
    };
    static const QRegularExpression indexed(QStringLiteral("^(.*)-(\\d+)\\((\\d+)\\)$"));
    static const QRegularExpression counted(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    // Example: "T-2(5)" with count 3 tries "T-2(3)", then "T-3(3)", and so on until a name is
    // free.
    if (const auto match = indexed.match(name); match.hasMatch()) {
        const QString prefix = match.captured(1);
        for (qlonglong index = match.captured(2).toLongLong();; ++index) {
            QString candidate = QStringLiteral("%1-%2(%3)").arg(prefix).arg(index).arg(count);
            if (!taken(candidate)) return candidate;
        }
    }
    // Example: "T(5)" with count 3 becomes "T(3)", or "T(3)-1", "T(3)-2" and so on while those
    // names are taken.
    if (const auto match = counted.match(name); match.hasMatch()) {
        const QString base = QStringLiteral("%1(%2)").arg(match.captured(1)).arg(count);
        QString candidate = base;
        for (int suffix = 1; taken(candidate); ++suffix) candidate = base + QLatin1Char('-') + QString::number(suffix);
        return candidate;
    }
    // A name that ends in neither pattern is kept as it is.
    return name;
}

void GraphData::remove_from_groups(QStringList& nodes, QStringList& groups) {
    // Both lists are edited in place. Names that are not nodes are dropped from nodes. Each group
    // that loses a member leaves groups, and its surviving name is appended at the end.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](const QString& name) { return !has_node(name); }),
                nodes.end());
    QStringList remaining = nodes;
    // Every remaining node is marked as out of any group before any group is changed.
    for (const QString& name : remaining) get_node(name)->set_in_group(false);

    // The index advances only past groups that lose nothing. removeAt shifts the next group into
    // slot i. Survivors appended at the end are visited again but change only if they still hold a
    // remaining name.
    for (int i = 0; i < groups.size() && !remaining.isEmpty();) {
        const QString group_name = groups[i];
        ModifiedNode* group = get_node(group_name);
        QStringList taken;
        if (group)
            for (const QString& name : remaining)
                if (group->m_members.contains(name)) taken.push_back(name);
        if (taken.isEmpty()) {
            ++i;
            continue;
        }
        // With no position given, the host hands over the group's current place before the group
        // is emptied, renamed or removed.
        update_node_position(group_name);
        groups.removeAt(i);
        for (const QString& name : taken) {
            remove_group_member(group_name, name);
            remaining.removeOne(name);
        }
        group = get_node(group_name);
        if (!group) continue;
        // A group left with no members is removed as a node.
        if (group->m_members.empty()) {
            remove_node(group_name);
            continue;
        }
        // The new name carries the member count and avoids names still listed in groups. For
        // example, "T-1(4)" losing one member becomes "T-1(3)" if that name is free.
        const QString renamed = renamed_group(group_name, static_cast<int>(group->m_members.size()), groups);
        // If the rename gives null, the group is not listed again.
        ModifiedNode* survivor = renamed == group_name ? group : rename_node(group_name, renamed);
        if (survivor) groups.push_back(survivor->name());
    }
}

}  // namespace korval
