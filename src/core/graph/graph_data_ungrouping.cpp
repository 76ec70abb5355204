// Taking nodes out of groups and dissolving groups; listing groups and their members.

#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/square_grid.h"

namespace korval {

using nlohmann::ordered_json;

// The flag is ignored. With an empty or unknown name, only finish_group_change runs.
void GraphData::extract_node_from_groups(const QString& name, bool) {
    if (!name.isEmpty() && has_node(name)) {
        QStringList nodes{name};
        QStringList groups;
        if (const ModifiedNode* group = group_of(name)) groups.push_back(group->name());
        remove_from_groups(nodes, groups);
        add_node_with_edges(name);
    }
    finish_group_change();
}

// Order matters: the group's position is saved, members are placed on a square grid around it, and
// the group's visible neighbours are noted before the group is hidden and removed. Custom groups
// are then regrouped, and the released members are shown with links to the noted neighbours.
void GraphData::ungroup_node(const QString& group_name, bool redistribute) {
    ModifiedNode* group = get_node(group_name);
    if (!group || !group->is_group()) return;
    update_node_position(group_name);
    // A group without the CUSTOM key counts as not custom.
    const bool custom = json_truth(group->data().value(group_texts::CUSTOM, ordered_json(false)));
    const QStringList members = existing_members(group_name);
    for (const auto& [member, position] : get_square_distribution(group->position(), members))
        update_node_position(member, position);
    VisibleOrder visible = visible_order();
    // The neighbours must be read while the group is still drawn.
    const QStringList noted = get_visual_node_neighbors(group_name, visible);
    const QSet<QString> noted_set(noted.begin(), noted.end());

    hide_node(group_name);
    remove_node(group_name, false);
    visible.place.remove(group_name);
    for (const QString& member : members)
        if (ModifiedNode* node = get_node(member)) node->set_in_group(false);

    if (custom) {
        // Members that would fold back into the very same group are released all the same.
        const QStringList made = group_by_types(members, visible);
        // Only a single new group can equal the old one; two or more always differ.
        if (made.size() == 1) {
            const QStringList regrouped = existing_members(made.front());
            if (QSet<QString>(regrouped.begin(), regrouped.end()) == QSet<QString>(members.begin(), members.end())) {
                hide_node(made.front());
                remove_node(made.front(), false);
            }
        }
    }

    // A member that joined some group while regrouping stays there; the others are released.
    for (const QString& member : members) {
        ModifiedNode* node = get_node(member);
        if (!node || group_of(member)) continue;
        show_node(member);
        node->set_in_group(false);
        QStringList linked;
        // Each neighbour is tried both as itself and through its group, and a link is made only to
        // a representative noted before removal and still present.
        for (const auto& [neighbor, edge] : *m_graph.adjacency(member)) {
            QStringList representatives{neighbor};
            if (const ModifiedNode* holder = group_of(neighbor)) representatives.push_back(holder->name());
            for (const QString& representative : representatives)
                if (noted_set.contains(representative) && has_node(representative) && !linked.contains(representative))
                    linked.push_back(representative);
        }
        for (const QString& neighbor : linked) add_edge(neighbor, member);
    }

    finish_group_change();
    if (redistribute)
        if (const auto layout = auto_layout()) redistribute_nodes(*layout);
}

// The counter is raised for the loop and lowered by the destructor when the block is left, even on
// an exception. finish_group_change then runs once, only if some group was ungrouped.
void GraphData::ungroup_nodes(const QStringList& nodes, bool redistribute) {
    // Limits and formatting look at every visible node: once for all groups, not once per group.
    bool any = false;
    {
        struct Deferred {
            int& depth;
            ~Deferred() { --depth; }
        } deferred{++m_deferred_finish};
        for (const QString& name : nodes) {
            const ModifiedNode* node = get_node(name);
            if (!node || !node->is_group()) continue;
            ungroup_node(name, false);
            any = true;
        }
    }
    if (any) finish_group_change();
    // Redistribution runs whenever names were given, even if none was a group.
    if (redistribute && !nodes.isEmpty())
        if (const auto layout = auto_layout()) redistribute_nodes(*layout);
}

QStringList GraphData::get_grouped_nodes() const {
    QStringList names;
    for (const auto& [name, entry] : m_graph.nodes())
        if (entry.value.is_group()) names.push_back(name);
    return names;
}

// Members of the given groups in order, each listed once.
QStringList GraphData::get_all_nodes_from_groups(const QStringList& names) const {
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : names)
        for (const QString& member : existing_members(name))
            if (!seen.contains(member)) {
                seen.insert(member);
                result.push_back(member);
            }
    return result;
}

}  // namespace korval
