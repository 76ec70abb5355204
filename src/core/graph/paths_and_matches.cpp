/*
 * Runs two searches for the graph model. find_connections copies the relevant part of the graph
 * into an index-based PathQuery and hands it to a background task, which runs either a
 * first-shortest-path search or a simple-path enumeration. show_paths then redraws the canvas with
 * the result on the interface thread, and an autosave follows. find_matches extracts objects from
 * the text of each node's non-source attributes and links every pair of nodes that share a value,
 * labelling the edge with type and value. m_control is replaced for each path search, so cancel()
 * reaches only the latest one.
 */
#include "graph/paths_and_matches.h"

#include "app_shell/logger.h"
#include "common/run_control.h"
#include "graph/graph_data.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/simple_paths.h"

#include <QSet>

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;

namespace {

namespace messages = search_messages;

// What the search reads, copied so that it can run away from the interface thread.
struct PathQuery {
    // Neighbour lists hold places in `names`; source and target are places too.
    IndexAdjacency adjacency;
    QStringList names;
    int source = 0;
    int target = 0;
    int depth = 0;
    bool shortest = true;
    std::size_t max_paths = 0;
    // Shared with PathsAndMatches::m_control, so a cancel on the interface thread is seen by the
    // worker.
    std::shared_ptr<RunControl> control;
};

struct PathOutcome {
    QList<QStringList> paths;
    PathSearchEnd end = PathSearchEnd::Complete;
};

PathOutcome run_path_query(const PathQuery& query) {
    PathSearchLimits limits;
    limits.max_paths = query.max_paths;
    const std::shared_ptr<RunControl> control = query.control;
    // The lambda holds its own copy of the pointer, so the RunControl outlives the search even
    // after m_control is replaced.
    limits.cancelled = [control] { return control->cancelled(); };
    const PathSearchResult found =
        query.shortest ? find_first_shortest_path(query.adjacency, query.source, query.target, query.depth, limits)
                       : find_simple_paths(query.adjacency, query.source, query.target, query.depth, limits);
    PathOutcome outcome;
    outcome.end = found.end;
    outcome.paths.reserve(static_cast<qsizetype>(found.paths.size()));
    // Index paths are translated back to node names through the copied list, so the worker never
    // reads GraphData.
    for (const IndexPath& path : found.paths) {
        QStringList names;
        names.reserve(static_cast<qsizetype>(path.size()));
        for (int index : path) names.push_back(query.names[index]);
        outcome.paths.push_back(std::move(names));
    }
    return outcome;
}

// Applies a finished search on the interface thread. The graph may have changed while the search ran:
// a path through a node removed since then is not shown (showing it would create the node again).
void show_paths(GraphData& graph, PathOutcome outcome, bool shortest, bool ceiling_applies) {
    // A cancelled search only sets a status; any partial paths are discarded and the canvas is
    // left unchanged.
    if (outcome.end == PathSearchEnd::Cancelled) {
        graph.set_status(QString::fromUtf8(messages::PATHS_CANCELLED), StatusCode::WHITE);
        return;
    }
    outcome.paths.erase(std::remove_if(outcome.paths.begin(), outcome.paths.end(),
                                       [&](const QStringList& path) {
                                           return std::any_of(path.begin(), path.end(), [&](const QString& name) {
                                               return !graph.has_node(name);
                                           });
                                       }),
                        outcome.paths.end());
    if (outcome.paths.isEmpty()) {
        graph.set_status(QString::fromUtf8(messages::PATHS_NONE), StatusCode::WHITE);
        return;
    }
    graph.set_status(QString::fromUtf8(messages::PATHS_FOUND), StatusCode::GREEN);
    // In shortest mode only the first path is used: every visible node off it is hidden, and the
    // path's nodes are placed before it is drawn.
    if (shortest) {
        const QStringList& path = outcome.paths.front();
        const QSet<QString> on_path(path.begin(), path.end());
        for (const QString& name : graph.visible_order().names)
            if (!on_path.contains(name)) graph.hide_node(name);
        for (const QString& name : path) graph.update_node_position(name);
        graph.add_nodes_path(path);
        return;
    }
    // In all-paths mode the canvas is cleared and every surviving path is drawn.
    for (const QString& name : graph.visible_order().names) graph.hide_node(name);
    for (const QStringList& path : outcome.paths) graph.add_nodes_path(path);
    // The "cut" status replaces "found" only when the user asked for more than the ceiling and the
    // search stopped there.
    if (ceiling_applies && outcome.end == PathSearchEnd::Capped)
        graph.set_status(QString::fromUtf8(messages::PATHS_CUT).arg(outcome.paths.size()), StatusCode::YELLOW);
}

bool is_source_key(const std::string& key) { return qtext(key).startsWith(QString::fromUtf8(graph_keys::SOURCE_PREFIX)); }

// The values of every attribute except the sources, joined by blanks.
QString matching_text(const ModifiedNode& node) {
    QStringList parts;
    for (const auto& item : node.data().items())
        if (!is_source_key(item.key())) parts.push_back(json_text(item.value()));
    return parts.join(QLatin1Char(' '));
}

// objects maps each extracted type to its values; sources is used to skip links between objects of
// one kind taken from a shared document.
struct NodeObjects {
    QString name;
    QString type;
    QSet<QString> sources;
    DocumentData objects;
};

}  // namespace

// A control exists from the start, so cancel() before any search has something to call.
PathsAndMatches::PathsAndMatches(GraphData& graph) : m_graph(graph), m_control(std::make_shared<RunControl>()) {}

void PathsAndMatches::find_connections() {
    GraphData& graph = m_graph;
    const QStringList selected = graph.get_selected_nodes_names();
    // Exactly two selected nodes are required; the first and last names of the selection are the
    // ends.
    if (selected.size() != 2) return;
    const QString first = selected.front();
    const QString second = selected.back();
    graph.set_status(QString::fromUtf8(messages::PATHS_SETUP) + first + QString::fromUtf8(messages::PATHS_SETUP_JOIN) +
                         second,
                     StatusCode::YELLOW);
    const std::optional<PathParameters> parameters = graph.get_path_parameters();
    // A missing answer or exit code 0 ends the search; the set-up status stays. The ends are
    // checked again after the dialog returns.
    if (!parameters || parameters->exit_code == 0) return;
    if (!graph.has_node(first) || !graph.has_node(second)) return;

    // The search graph: nodes of the enabled types (a type the answer does not list counts as enabled),
    // every document and the two ends, with the links among them.
    PathQuery query;
    QHash<QString, int> index;
    const QString document = QString::fromUtf8(graph_keys::DOCUMENT_TYPE);
    for (const auto& [name, entry] : graph.graph().nodes()) {
        const QString type = entry.value.type();
        if (name == first || name == second || type == document || parameters->types.value(type, true)) {
            index.insert(name, static_cast<int>(query.names.size()));
            query.names.push_back(name);
        }
    }
    query.adjacency.resize(static_cast<std::size_t>(query.names.size()));
    // Links to nodes outside the index are dropped, so paths can only run through the included
    // nodes; a self-loop becomes i→i.
    for (qsizetype i = 0; i < query.names.size(); ++i)
        for (const auto& [neighbor, edge] : *graph.graph().adjacency(query.names[i]))
            if (const auto found = index.constFind(neighbor); found != index.constEnd())
                query.adjacency[static_cast<std::size_t>(i)].push_back(*found);
    // index.value cannot fall back to 0 here, because both ends are always inserted above.
    query.source = index.value(first);
    query.target = index.value(second);
    query.depth = parameters->depth;
    query.shortest = parameters->search_type == QString::fromUtf8(messages::SHORTEST_PATH);
    // Only the first N paths are shown, so the search stops there; past the ceiling the canvas could
    // not show them usefully, and the user is told that the listing was cut.
    const int wanted = std::max(parameters->paths, 0);
    const bool ceiling_applies = !query.shortest && wanted > GraphData::MAX_PATHS_SHOWN;
    query.max_paths = static_cast<std::size_t>(std::min(wanted, GraphData::MAX_PATHS_SHOWN));
    // A fresh control per search: an earlier task keeps its own control through its query, and
    // cancel() now reaches only this one.
    m_control = std::make_shared<RunControl>();
    query.control = m_control;

    const bool shortest = query.shortest;
    TypedGraphTask<PathOutcome> task;
    task.work = [query = std::move(query)](TaskReporter&) { return run_path_query(query); };
    // Runs after every finished search, so an autosave follows even a cancelled or empty result.
    task.done = [&graph, shortest, ceiling_applies](PathOutcome result) {
        show_paths(graph, std::move(result), shortest, ceiling_applies);
        // The paths shown are an action of their own: "Отменить" takes them away.
        graph.autosave();
    };
    graph.work_with_threads(std::move(task));
}

void PathsAndMatches::cancel() { m_control->cancel(); }

void PathsAndMatches::find_matches(const TypeFilter& types) {
    GraphData& graph = m_graph;
    QStringList roots = graph.get_selected_nodes_names();
    // With nothing selected, all visualized nodes are the roots; `taken` removes duplicate members
    // while keeping the order in which they were first seen.
    if (roots.isEmpty()) roots = graph.get_visualized_nodes();
    QStringList names;
    QSet<QString> taken;
    for (const QString& root : roots)
        for (const QString& name : graph.existing_members(root))
            if (!taken.contains(name)) {
                taken.insert(name);
                names.push_back(name);
            }
    graph.set_status(QString::fromUtf8(messages::MATCHES_SEARCH), StatusCode::YELLOW);

    const ExtractionSettings extraction = graph.extraction_settings();
    std::vector<NodeObjects> found;
    for (const QString& name : names) {
        const ModifiedNode* node = graph.get_node(name);
        NodeObjects entry{name, node->type(), {}, {}};
        const QStringList sources = node->sources_names();
        entry.sources = QSet<QString>(sources.begin(), sources.end());
        try {
            // An extraction error is logged and skips only this node; types with no values are not
            // kept.
            const DocumentData data = get_data_from_text(matching_text(*node), extraction, &types);
            for (const auto& [type, values] : data)
                if (!values.isEmpty()) entry.objects[type] = values;
        } catch (const std::exception& error) {
            log().error("Objects of node " + utf8(name) + " could not be extracted: " + error.what());
            continue;
        }
        // Nodes with no objects never take part in linking.
        if (!entry.objects.empty()) found.push_back(std::move(entry));
    }

    graph.set_status(QString::fromUtf8(messages::MATCHES_LINKING), StatusCode::RED);
    // Value → the entries (places in `found`) that have it, in processing order.
    QHash<QString, QList<int>> holders;
    // holders is keyed by value alone, so a value found as one type in one node and as another
    // type elsewhere still links them, with the edge labelled by the current node's type.
    for (int place = 0; place < static_cast<int>(found.size()); ++place) {
        const NodeObjects& current = found[static_cast<std::size_t>(place)];
        for (const auto& [type, values] : current.objects) {
            const std::optional<double> relevance = graph.settings().type_relevance(type);
            for (const QString& value : values) {
                QList<int>& earlier = holders[value];
                for (int other_place : earlier) {
                    // The same place can already hold the value when one node has it under two
                    // types; a node is never linked to itself.
                    if (other_place == place) continue;
                    const NodeObjects& other = found[static_cast<std::size_t>(other_place)];
                    // Two objects of one kind taken from the same document are not news.
                    if (other.type == current.type && other.sources.intersects(current.sources)) continue;
                    if (!graph.has_node(other.name) || !graph.has_node(current.name)) continue;
                    ordered_json data = ordered_json::object();
                    // Relevance is attached only when the settings define one for the type.
                    if (relevance) data[graph_keys::RELEVANCE] = *relevance;
                    // FROM names the current, later-processed node only when the pair has no edge
                    // yet.
                    if (!graph.get_edge(other.name, current.name)) data[graph_keys::FROM] = utf8(current.name);
                    graph.add_edge(other.name, current.name, type + QStringLiteral(": ") + value, std::move(data));
                }
                // Places only grow, so checking back() keeps each place once. Example: a value at
                // places 0, 2, 5: place 2 links to 0, place 5 links to 0 and 2, and the list ends
                // as [0, 2, 5].
                if (earlier.isEmpty() || earlier.back() != place) earlier.push_back(place);
            }
        }
    }

    graph.group_visual({}, true);
    graph.set_status(QString::fromUtf8(messages::MATCHES_DONE), StatusCode::GREEN);
}

}  // namespace korval
