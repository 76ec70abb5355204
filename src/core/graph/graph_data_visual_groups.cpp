// Visual grouping: nodes of one type that hang on the same source nodes fold into one group, and
// groups whose sources sit together in some third group fold further.

#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QElapsedTimer>

#include <algorithm>

#include <optional>
#include <vector>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;

namespace {

struct VisualGroup {
    QString type;
    QStringList members;
    QStringList sources;
    bool alive = true;
    // The neighbours of all members, filled when first needed.
    std::optional<QSet<QString>> neighbors;
};

std::string seconds(const QElapsedTimer& timer) {
    return utf8(QString::number(static_cast<double>(timer.nsecsElapsed()) / 1e9, 'f', 2));
}

bool comes_from(const EdgeGraphFactory& edge, const QString& name) {
    const ordered_json* from = json_find(edge.data, keys::FROM);
    return from && json_text(*from) == name;
}

// The passes over the candidate groups of one run.
class VisualGrouping {
public:
    explicit VisualGrouping(const GraphData& graph) : m_graph(graph) {}

    std::vector<VisualGroup> groups;
    QStringList types;
    QHash<QString, int> group_of;

    // First pass: each node with sources joins the group of its type with the same sources.
    void first_pass(const QStringList& members, const QSet<QString>& member_set) {
        QHash<QString, QHash<QStringList, int>> by_sources;
        for (const QString& name : members) {
            const ModifiedNode* node = m_graph.get_node(name);
            if (!node) continue;
            const QString type = node->type();
            if (!types.contains(type)) types.push_back(type);
            QStringList sources;
            for (const auto& [neighbor, edge] : *m_graph.graph().adjacency(name))
                if (neighbor != name && member_set.contains(neighbor) && comes_from(*edge, neighbor))
                    sources.push_back(neighbor);
            if (sources.isEmpty()) continue;
            std::sort(sources.begin(), sources.end());
            QHash<QStringList, int>& of_type = by_sources[type];
            const auto found = of_type.constFind(sources);
            if (found != of_type.constEnd()) {
                groups[*found].members.push_back(name);
                group_of.insert(name, *found);
            } else {
                const int index = static_cast<int>(groups.size());
                of_type.insert(sources, index);
                group_of.insert(name, index);
                groups.push_back(VisualGroup{type, {name}, sources, true, std::nullopt});
            }
        }
    }

    // Later pass: merges groups of one type whose sources share a third group. True when any merged.
    bool next_pass() {
        bool changed = false;
        for (const QString& type : types) {
            QList<int> of_type;
            for (int i = 0; i < static_cast<int>(groups.size()); ++i)
                if (groups[i].alive && groups[i].type == type) of_type.push_back(i);
            for (int a = 0; a < of_type.size(); ++a) {
                const int first = of_type[a];
                if (!groups[first].alive) continue;
                for (int b = a + 1; b < of_type.size(); ++b) {
                    const int second = of_type[b];
                    if (!groups[second].alive || !mergeable(first, second)) continue;
                    merge(first, second);
                    changed = true;
                }
            }
        }
        return changed;
    }

private:
    QSet<int> source_groups(int index) const {
        QSet<int> found;
        for (const QString& source : groups[index].sources)
            if (const auto at = group_of.constFind(source); at != group_of.constEnd()) found.insert(*at);
        return found;
    }

    const QSet<QString>& neighbors(int index) {
        VisualGroup& group = groups[index];
        if (!group.neighbors) {
            QSet<QString> names;
            for (const QString& member : group.members)
                for (const auto& [neighbor, edge] : *m_graph.graph().adjacency(member)) names.insert(neighbor);
            group.neighbors = std::move(names);
        }
        return *group.neighbors;
    }

    // Whether a member of `group` is the "FROM" of a link at a neighbour of the other group's
    // members. Such a link has that member at one end: either the member is itself that neighbour,
    // or the link joins the member to it.
    bool feeds(int group, int other) {
        const QSet<QString>& around = neighbors(other);
        for (const QString& member : groups[group].members) {
            bool member_is_neighbor = around.contains(member);
            for (const auto& [neighbor, edge] : *m_graph.graph().adjacency(member)) {
                if (!comes_from(*edge, member)) continue;
                if (member_is_neighbor || around.contains(neighbor)) return true;
            }
        }
        return false;
    }

    bool mergeable(int first, int second) {
        QSet<int> shared = source_groups(first);
        shared.intersect(source_groups(second));
        shared.remove(first);
        shared.remove(second);
        if (shared.isEmpty()) return false;
        return !feeds(first, second) && !feeds(second, first);
    }

    void merge(int into, int from) {
        VisualGroup& target = groups[into];
        VisualGroup& source = groups[from];
        for (const QString& member : source.members) {
            target.members.push_back(member);
            group_of.insert(member, into);
        }
        for (const QString& name : source.sources)
            if (!target.sources.contains(name)) target.sources.push_back(name);
        if (target.neighbors && source.neighbors) target.neighbors->unite(*source.neighbors);
        else target.neighbors.reset();
        source.alive = false;
        source.members.clear();
        source.neighbors.reset();
    }

    const GraphData& m_graph;
};

}  // namespace

void GraphData::group_visual(const QStringList& other_nodes, bool auto_redistribute) {
    set_status(QString::fromUtf8(group_texts::VISUAL_STATUS), StatusCode::RED);
    log().info("Visual grouping...");
    QElapsedTimer total;
    total.start();

    // The work set, and the same with every group node replaced by its members.
    QStringList work = get_visualized_nodes();
    QSet<QString> work_set(work.begin(), work.end());
    for (const QString& name : other_nodes)
        if (has_node(name) && !work_set.contains(name)) {
            work_set.insert(name);
            work.push_back(name);
        }
    QStringList members;
    QSet<QString> member_set;
    QStringList old_groups;
    for (const QString& name : work) {
        const ModifiedNode* node = get_node(name);
        if (!node) continue;
        if (node->is_group()) old_groups.push_back(name);
        for (const QString& member : existing_members(name))
            if (!member_set.contains(member)) {
                member_set.insert(member);
                members.push_back(member);
            }
    }

    QElapsedTimer step;
    step.start();
    for (const QString& name : old_groups) {
        hide_node(name);
        remove_node(name, false);
    }
    for (const QString& name : members) {
        // A given node may still sit in a group that is not on the canvas.
        leave_other_group(name, nullptr);
        if (ModifiedNode* node = get_node(name)) node->set_in_group(false);
    }
    VisualGrouping grouping(*this);
    grouping.first_pass(members, member_set);
    log().info("- first iteration: " + seconds(step) + " s.");
    for (bool changed = true; changed;) {
        step.restart();
        changed = grouping.next_pass();
        log().info("- next iteration: " + seconds(step) + " s.");
    }
    log().info("- visual groups creating done in " + seconds(total) + " s.");

    step.restart();
    QSet<QString> grouped;
    QSet<QString> extracted;
    for (const QString& type : grouping.types) {
        QList<QPair<QString, QStringList>> made;
        for (const VisualGroup& group : grouping.groups) {
            if (!group.alive || group.type != type) continue;
            if (group.members.size() == 1) {
                // Taken out and shown as extract_node_from_groups does; limits and formatting are
                // applied once for all such nodes below rather than once per node.
                const QString& name = group.members.front();
                QStringList nodes{name};
                QStringList holders;
                if (const ModifiedNode* holder = group_of(name)) holders.push_back(holder->name());
                remove_from_groups(nodes, holders);
                add_node_with_edges(name);
                extracted.insert(name);
                continue;
            }
            GroupMaking how;
            how.type = type;
            how.default_member_relevance = true;
            if (ModifiedNode* node = make_group_node(group.members, how, nullptr)) {
                for (const QString& member : group.members) grouped.insert(member);
                made.push_back({node->name(), group.members});
            }
        }

        // Each group is linked to its members' neighbours, a grouped neighbour through its group: the
        // strongest member link gives the relevance, and the link comes from the group when a member
        // is where a link to that neighbour comes from.
        for (const auto& [group_name, group_members] : made) {
            if (!has_node(group_name)) continue;
            QStringList order;
            QHash<QString, QPair<double, bool>> links;
            for (const QString& member : group_members) {
                const auto* adjacency = m_graph.adjacency(member);
                if (!adjacency) continue;
                for (const auto& [neighbor, edge] : *adjacency) {
                    const ModifiedNode* holder = group_of(neighbor);
                    const QString representative = holder ? holder->name() : neighbor;
                    if (representative == group_name || !has_node(representative)) continue;
                    const double relevance = json_number_at(edge->data, keys::RELEVANCE, 0.0);
                    const bool outgoing = comes_from(*edge, member);
                    auto at = links.find(representative);
                    if (at == links.end()) {
                        order.push_back(representative);
                        links.insert(representative, {relevance, outgoing});
                    } else {
                        at->first = std::max(at->first, relevance);
                        at->second = at->second || outgoing;
                    }
                }
            }
            for (const QString& neighbor : order) {
                if (m_graph.has_edge(neighbor, group_name)) continue;
                const auto& [relevance, outgoing] = links.value(neighbor);
                ordered_json data{{keys::RELEVANCE, relevance}};
                if (outgoing) add_edge(group_name, neighbor, std::nullopt, std::move(data));
                else add_edge(neighbor, group_name, std::nullopt, std::move(data));
            }
        }
    }
    if (!extracted.isEmpty()) {
        finish_group_change();
    }
    log().info("- main visualizing step done in " + seconds(step) + " s.");

    // The nodes that stay on their own are drawn again with their links.
    step.restart();
    for (const QString& name : members)
        if (!grouped.contains(name) && !extracted.contains(name) && has_node(name))
            add_node_with_edges(name, true, false, false);
    log().info("- last visualizing step done in " + seconds(step) + " s.");
    step.restart();
    log().info("- update edge text step done in " + seconds(step) + " s.");

    set_status(QString::fromUtf8(group_texts::VISUAL_DONE_STATUS), StatusCode::GREEN);
    if (auto_redistribute)
        if (const auto layout = auto_layout()) redistribute_nodes(*layout);
}

}  // namespace korval
