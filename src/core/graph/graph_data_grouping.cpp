// Making groups: by type and visible neighbours, from the selection, plain groups, and joining an
// existing group.

#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;

namespace {

// Finds a group node by its exact set of neighbours. Such a group is linked to every one of them, so
// the least linked neighbour's links are enough to find it; groups without any link are listed once
// per operation, when first asked for.
class GroupFinder {
public:
    explicit GroupFinder(const GraphData& graph) : m_graph(graph) {}

    // With neighbours, only the links of the neighbour with the fewest links are scanned. A name
    // with no adjacency is passed over, and if none has any, nothing is found. Without neighbours,
    // the isolated-group list is searched instead.
    QString find(const QString& type, const QStringList& neighbors) {
        if (neighbors.isEmpty()) return find_isolated(type);
        const auto* fewest = m_graph.graph().adjacency(neighbors.front());
        for (const QString& name : neighbors) {
            const auto* adjacency = m_graph.graph().adjacency(name);
            if (adjacency && (!fewest || adjacency->size() < fewest->size())) fewest = adjacency;
        }
        if (!fewest) return {};
        for (const auto& [candidate, edge] : *fewest)
            if (matches(candidate, type, neighbors)) return candidate;
        return {};
    }

    // A group made during the operation; it may have no links.
    void made(const QString& name) {
        // A group is added only when the isolated list is already built; otherwise the later scan
        // of the graph finds the new group itself.
        if (m_isolated_known) m_isolated.push_back(name);
    }

private:
    // Matches a group of the same type whose links number as many as the neighbours and reach each
    // of them, so its linked set equals the given one when the names are distinct.
    bool matches(const QString& name, const QString& type, const QStringList& neighbors) const {
        const ModifiedNode* node = m_graph.get_node(name);
        if (!node || !node->is_group() || node->type() != type) return false;
        const auto* adjacency = m_graph.graph().adjacency(name);
        if (!adjacency || adjacency->size() != static_cast<std::size_t>(neighbors.size())) return false;
        return std::all_of(neighbors.begin(), neighbors.end(),
                           [&](const QString& neighbor) { return adjacency->contains(neighbor); });
    }

    // The graph is scanned for link-less groups at most once per finder.
    QString find_isolated(const QString& type) {
        if (!m_isolated_known) {
            for (const auto& [name, entry] : m_graph.graph().nodes())
                if (entry.value.is_group() && entry.adjacency.empty()) m_isolated.push_back(name);
            m_isolated_known = true;
        }
        for (const QString& name : m_isolated)
            if (matches(name, type, {})) return name;
        return {};
    }

    const GraphData& m_graph;
    QStringList m_isolated;
    bool m_isolated_known = false;
};

// Only the place map loses the name; the names list keeps its slot.
void forget_visible(GraphData::VisibleOrder& visible, const QString& name) { visible.place.remove(name); }

// A new name goes at the end, and its place is its index in names.
void note_visible(GraphData::VisibleOrder& visible, const QString& name) {
    if (visible.contains(name)) return;
    visible.place.insert(name, static_cast<int>(visible.names.size()));
    visible.names.push_back(name);
}

// The new name takes the old one's slot in both the map and the list.
void rename_visible(GraphData::VisibleOrder& visible, const QString& old_name, const QString& new_name) {
    const auto found = visible.place.constFind(old_name);
    if (found == visible.place.constEnd()) return;
    const int place = *found;
    visible.place.remove(old_name);
    visible.place.insert(new_name, place);
    visible.names[place] = new_name;
}

QString icon_of(const ModifiedNode& node) {
    const ordered_json* icon = json_find(node.data(), keys::ICON);
    return icon ? json_text(*icon) : QString();
}

}  // namespace

// Counts up from index until the name "prefix type-index(count)" is neither a node nor in avoid;
// e.g. with index 2 taken, 3 is tried.
QString GraphData::create_group_name(const QString& type, int count, int index, const QStringList& avoid) const {
    for (;; ++index) {
        QString name = QStringLiteral("%1 %2-%3(%4)")
                           .arg(QString::fromUtf8(group_texts::NAME_PREFIX), type)
                           .arg(index)
                           .arg(count);
        if (!has_node(name) && !avoid.contains(name)) return name;
    }
}

// There is no layout when the setting is empty or names the no-layout choice.
std::optional<QString> GraphData::auto_layout() const {
    const QString none = QString::fromUtf8(graph_settings::NO_LAYOUT);
    const QString layout = m_settings.text(graph_settings::AUTO_LAYOUT, none);
    if (layout.isEmpty() || layout == none) return std::nullopt;
    return layout;
}

// Uses the current visible order.
OrderedMap<QString, QList<QStringList>> GraphData::get_graph_typed_groups(const QStringList& nodes) {
    return typed_groups(nodes, visible_order());
}

// Builds, per type, candidate lists of nodes that share exactly the same visible neighbours; e.g.
// two Person nodes both seeing only D form one list, and a third seeing E forms another. Groups,
// members and grouped nodes are skipped. An empty nodes list means every node; otherwise unknown
// and repeated names are skipped.
OrderedMap<QString, QList<QStringList>> GraphData::typed_groups(const QStringList& nodes,
                                                                const VisibleOrder& visible) const {
    OrderedMap<QString, QList<QStringList>> candidates;
    // Per type: the sorted neighbour names of each candidate → its place in the type's list.
    QHash<QString, QHash<QStringList, int>> places;
    const auto consider = [&](const QString& name, const ModifiedNode& node) {
        if (node.is_group() || node.is_member() || group_of(name)) return;
        QStringList neighbors = get_visual_node_neighbors(name, visible);
        // Sorted so that equal neighbour sets make equal keys.
        std::sort(neighbors.begin(), neighbors.end());
        const QString type = node.type();
        QList<QStringList>& groups = candidates[type];
        QHash<QStringList, int>& of_type = places[type];
        const auto found = of_type.constFind(neighbors);
        if (found == of_type.constEnd()) {
            of_type.insert(neighbors, static_cast<int>(groups.size()));
            groups.push_back(QStringList{name});
        } else {
            groups[*found].push_back(name);
        }
    };
    if (nodes.isEmpty()) {
        for (const auto& [name, entry] : m_graph.nodes()) consider(name, entry.value);
    } else {
        QSet<QString> seen;
        for (const QString& name : nodes) {
            const ModifiedNode* node = get_node(name);
            if (!node || seen.contains(name)) continue;
            seen.insert(name);
            consider(name, *node);
        }
    }
    return candidates;
}

QStringList GraphData::group_nodes_by_types(const QStringList& nodes) {
    VisibleOrder visible = visible_order();
    return group_by_types(nodes, visible);
}

// Skipped while finishing is deferred. Otherwise hiding by parameters is reapplied, then
// auto-formatting runs if it is enabled.
void GraphData::finish_group_change() {
    if (m_deferred_finish > 0) return;
    hide_by_parameters();
    if (m_settings.flag(graph_settings::AUTO_FORMATTING)) auto_format_nodes();
}

// Makes a group of each candidate list, or adds the list to an existing group of the type with the
// very same visible neighbours. Returns the groups made or renamed that still exist. A lone node
// with no such group is left alone. visible is updated as nodes hide, so later candidates see the
// current canvas.
QStringList GraphData::group_by_types(const QStringList& nodes, VisibleOrder& visible) {
    const auto candidates = typed_groups(nodes, visible);
    GroupFinder finder(*this);
    const QString document_type = QString::fromUtf8(keys::DOCUMENT_TYPE);
    QStringList made;

    for (const auto& [type, groups] : candidates) {
        int number = 0;
        for (const QStringList& candidate : groups) {
            ++number;
            QStringList members;
            // Earlier groups in this call may have taken some of a candidate's nodes.
            for (const QString& name : candidate)
                if (has_node(name) && !group_of(name)) members.push_back(name);
            if (members.isEmpty()) continue;
            const QSet<QString> member_set(members.begin(), members.end());

            // Visibility changes as groups are made, so the neighbours are taken now, not when the
            // candidates were formed.
            QStringList neighbors;
            QSet<QString> neighbor_set;
            for (const QString& member : members)
                for (const QString& neighbor : get_visual_node_neighbors(member, visible))
                    if (!member_set.contains(neighbor) && !neighbor_set.contains(neighbor)) {
                        neighbor_set.insert(neighbor);
                        neighbors.push_back(neighbor);
                    }

            if (const QString existing = finder.find(get_node(members.front())->type(), neighbors);
                !existing.isEmpty()) {
                const QString renamed = join_group(members, existing, visible);
                // Joining may rename a group made in this call, so its entry in made follows the
                // new name.
                if (const int at = made.indexOf(existing); at >= 0 && !renamed.isEmpty()) made[at] = renamed;
                continue;
            }
            if (members.size() == 1) continue;

            GroupMaking how;
            how.type = type;
            // The group's index is the candidate's 1-based place in its type's list, counting
            // skipped lists.
            how.index = number;
            ModifiedNode* group = make_group_node(members, how, &visible);
            if (!group) continue;
            const QString group_name = group->name();

            // Each neighbour's link takes the strongest of its links with the members.
            QHash<QString, double> strongest;
            for (const QString& member : members) {
                // A neighbour may be hidden inside a group that is itself the visible neighbour,
                // so that group is raised too. For example, member links of 0.3 to X and 0.8 to Y,
                // both inside visible group G, give G 0.8.
                for (const auto& [neighbor, edge] : *m_graph.adjacency(member)) {
                    const double relevance = json_number_at(edge->data, keys::RELEVANCE, 0.0);
                    const auto raise = [&](const QString& name) {
                        if (!neighbor_set.contains(name)) return;
                        const auto at = strongest.find(name);
                        if (at == strongest.end()) strongest.insert(name, relevance);
                        else *at = std::max(*at, relevance);
                    };
                    raise(neighbor);
                    if (const ModifiedNode* holder = group_of(neighbor)) raise(holder->name());
                }
            }
            // A neighbour with no member link gets 0.0, and add_edge keeps the higher of this and
            // any stored relevance.
            for (const QString& neighbor : neighbors)
                add_edge(neighbor, group_name, std::nullopt,
                         ordered_json{{keys::RELEVANCE, strongest.value(neighbor, 0.0)}});

            if (!get_type_to_hide(type)) {
                // With no neighbours all_of is true, so a group without neighbours is hidden too,
                // and missing nodes count as documents. Hiding happens only when
                // get_type_to_hide(type) tests false.
                const bool documents_only = std::all_of(neighbors.begin(), neighbors.end(), [&](const QString& name) {
                    const ModifiedNode* node = get_node(name);
                    return !node || node->type() == document_type;
                });
                if (documents_only) {
                    hide_node(group_name);
                    forget_visible(visible, group_name);
                }
            }
            // Lets later isolated lookups in this call find the new group.
            finder.made(group_name);
            made.push_back(group_name);
        }
    }

    // Runs once, after all groups of the call are made.
    finish_group_change();

    QStringList result;
    for (const QString& name : made)
        if (has_node(name) && !result.contains(name)) result.push_back(name);
    return result;
}

// Builds one group from the existing, distinct given names. Each member first leaves any other
// group. The group takes the highest member relevance and, if asked, the members' mean position
// and an icon. Each member is then recorded with its neighbours, hidden and marked as in a group.
// Returns null when no name exists or add_node refuses.
ModifiedNode* GraphData::make_group_node(const QStringList& given, const GroupMaking& how, VisibleOrder* visible) {
    QStringList members;
    for (const QString& name : given)
        if (has_node(name) && !members.contains(name)) members.push_back(name);
    if (members.isEmpty()) return nullptr;
    for (const QString& name : members) leave_other_group(name, nullptr);

    double x = 0.0;
    double y = 0.0;
    double relevance = 0.0;
    QStringList icons;
    for (const QString& name : members) {
        // The user may have moved the node since the model last stored its place.
        if (how.at_mean_position) update_node_position(name);
        ModifiedNode* node = get_node(name);
        if (!node) continue;
        x += node->position().x;
        y += node->position().y;
        // When asked, members without relevance get 0.5 first, so they count in the maximum.
        if (how.default_member_relevance && !node->data().contains(keys::RELEVANCE)) node->set_relevance(0.5);
        relevance = std::max(relevance, node->relevance());
        if (const QString icon = icon_of(*node); !icon.isEmpty()) icons.push_back(icon);
    }
    const auto count = static_cast<double>(members.size());

    const QString name = create_group_name(how.type, static_cast<int>(members.size()), how.index);
    ordered_json data{{keys::RELEVANCE, relevance}, {group_texts::CUSTOM, how.custom}};
    if (how.icon && !icons.isEmpty()) {
        const auto icon = how.merge_icon ? create_merge_group_icon(icons) : create_group_icon(icons);
        if (icon) data[keys::ICON] = utf8(*icon);
    }
    NodeInit init;
    // For example, members at (0,0) and (10,4) give (5,2); otherwise the default position is used.
    init.position = how.at_mean_position ? Position{x / count, y / count} : Position{};
    init.meta = ordered_json{{keys::META_TYPE, utf8(how.type)}, {keys::META_GROUPED, true}};
    init.data = std::move(data);
    ModifiedNode* group = add_node(name, std::move(init));
    if (!group) return nullptr;

    for (const QString& member : members) {
        ModifiedNode* node = get_node(member);
        if (!node) continue;
        add_group_member(name, member, get_node_neighbors(member));
        // Without a visible order every member is hidden; with one, only the members it shows are
        // hidden.
        if (!visible || visible->contains(member)) hide_node(member);
        if (visible) forget_visible(*visible, member);
        node->set_in_group(true);
    }
    if (visible) note_visible(*visible, name);
    // Its members have left the canvas: what the group must not cover is known only now.
    make_room(name);
    return get_node(name);
}

// Takes node out of the group holding it unless that group is group; a null group means any
// holding group.
void GraphData::leave_other_group(const QString& node, const ModifiedNode* group) {
    const ModifiedNode* other = group_of(node);
    if (!other || other == group) return;
    QStringList nodes{node};
    QStringList groups{other->name()};
    remove_from_groups(nodes, groups);
}

QString GraphData::add_to_group(const QStringList& nodes, const QString& group) {
    VisibleOrder visible = visible_order();
    return join_group(nodes, group, visible);
}

// Adds the nodes to an existing group and returns its name, which may change; returns empty when
// group_name is not a group. Names that are the group, have no node or are already members are
// skipped. Each other node leaves its former group, is recorded with its neighbours, is hidden and
// is dropped from visible.
QString GraphData::join_group(const QStringList& nodes, const QString& group_name, VisibleOrder& visible) {
    ModifiedNode* group = get_node(group_name);
    if (!group || !group->is_group()) return {};
    update_node_position(group_name);

    QStringList collected;
    QSet<QString> seen;
    for (const QString& name : nodes) {
        if (name == group_name || !has_node(name) || group_of(name) == group) continue;
        leave_other_group(name, group);
        const QStringList neighbors = get_node_neighbors(name);
        add_group_member(group_name, name, neighbors);
        hide_node(name);
        forget_visible(visible, name);
        get_node(name)->set_in_group(true);
        for (const QString& neighbor : neighbors)
            if (!seen.contains(neighbor)) {
                seen.insert(neighbor);
                collected.push_back(neighbor);
            }
    }
    // Without members there is no icon or rename to redo.
    if (group->members().empty()) return group_name;

    QStringList icons;
    // The icon is rebuilt from the distinct icons of all members, old and new.
    for (const auto& [member, entry] : group->members())
        if (const ModifiedNode* node = get_node(member))
            if (const QString icon = icon_of(*node); !icon.isEmpty() && !icons.contains(icon)) icons.push_back(icon);
    if (!icons.isEmpty())
        if (const auto icon = create_group_icon(icons)) group->data()[keys::ICON] = utf8(*icon);

    QString name = group_name;
    // renamed_group is given the new member count. A different name renames the node, and the node
    // keeps its visible slot.
    const QString renamed = renamed_group(name, static_cast<int>(group->members().size()), {});
    if (renamed != name) {
        if (ModifiedNode* survivor = rename_node(name, renamed)) {
            rename_visible(visible, name, survivor->name());
            name = survivor->name();
        }
    }
    // A collected neighbour is a neighbour of a member, so it is a visible neighbour of the group
    // exactly when it is shown itself.
    for (const QString& neighbor : collected)
        if (neighbor != name && visible.contains(neighbor)) add_edge(neighbor, name);
    return name;
}

// Makes a plain group: not custom, no icon and the default position. No visible order is passed,
// so every member is hidden, and no links are added.
ModifiedNode* GraphData::add_group_node(const QStringList& members, const QString& type) {
    GroupMaking how;
    how.type = type;
    how.custom = false;
    how.icon = false;
    how.at_mean_position = false;
    return make_group_node(members, how, nullptr);
}

// The plain group is then linked to each of its visible neighbours.
ModifiedNode* GraphData::add_group_node_with_edges(const QStringList& members, const QString& type) {
    ModifiedNode* group = add_group_node(members, type);
    if (!group) return nullptr;
    const QString name = group->name();
    const VisibleOrder visible = visible_order();
    for (const QString& neighbor : get_visual_node_neighbors(name, visible)) add_edge(neighbor, name);
    return get_node(name);
}

// Groups the selected nodes, whatever their types, under the mixed type with a merged icon, and
// links the group to its members' outside neighbours. It then calls set_type_to_hide for that type
// when get_type_to_hide tests false. Returns empty when nothing is selected or no group was made.
QString GraphData::group_different_types_nodes() {
    const QStringList selected = get_selected_nodes_names();
    if (selected.isEmpty()) return {};
    GroupMaking how;
    how.type = QString::fromUtf8(group_texts::MIXED_TYPE);
    how.merge_icon = true;
    ModifiedNode* group = make_group_node(selected, how, nullptr);
    if (!group) return {};
    const QString name = group->name();

    // A neighbour inside a group is reached through that group; links among the members stay inside.
    QStringList neighbors;
    QSet<QString> seen;
    // A neighbour held in a group is replaced by that group, and links to the new group itself are
    // skipped, so each outside representative is linked once.
    for (const QString& member : existing_members(name)) {
        for (const auto& [neighbor, edge] : *m_graph.adjacency(member)) {
            const ModifiedNode* holder = group_of(neighbor);
            const QString representative = holder ? holder->name() : neighbor;
            if (representative == name || seen.contains(representative)) continue;
            seen.insert(representative);
            neighbors.push_back(representative);
        }
    }
    for (const QString& neighbor : neighbors) add_edge(neighbor, name);

    if (!get_type_to_hide(how.type)) set_type_to_hide(how.type, true);
    return name;
}

}  // namespace korval
