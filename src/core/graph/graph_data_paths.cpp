// Paths between two selected nodes.

#include "graph/graph_data.h"

#include "common/run_control.h"
#include "graph/graph_texts.h"
#include "graph/simple_paths.h"

#include <QSet>

#include <algorithm>

namespace korval {

namespace {

namespace messages = search_messages;

// What the search reads, copied so that it can run away from the interface thread.
struct PathQuery {
    IndexAdjacency adjacency;
    QStringList names;
    int source = 0;
    int target = 0;
    int depth = 0;
    bool shortest = true;
    std::size_t max_paths = 0;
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
    limits.cancelled = [control] { return control->cancelled(); };
    const PathSearchResult found =
        query.shortest ? find_first_shortest_path(query.adjacency, query.source, query.target, query.depth, limits)
                       : find_simple_paths(query.adjacency, query.source, query.target, query.depth, limits);
    PathOutcome outcome;
    outcome.end = found.end;
    outcome.paths.reserve(static_cast<qsizetype>(found.paths.size()));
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
    if (shortest) {
        const QStringList& path = outcome.paths.front();
        const QSet<QString> on_path(path.begin(), path.end());
        for (const QString& name : graph.visible_order().names)
            if (!on_path.contains(name)) graph.hide_node(name);
        for (const QString& name : path) graph.update_node_position(name);
        graph.add_nodes_path(path);
        return;
    }
    for (const QString& name : graph.visible_order().names) graph.hide_node(name);
    for (const QStringList& path : outcome.paths) graph.add_nodes_path(path);
    if (ceiling_applies && outcome.end == PathSearchEnd::Capped)
        graph.set_status(QString::fromUtf8(messages::PATHS_CUT).arg(outcome.paths.size()), StatusCode::YELLOW);
}

}  // namespace

void GraphData::find_connections() {
    const QStringList selected = get_selected_nodes_names();
    if (selected.size() != 2) return;
    const QString first = selected.front();
    const QString second = selected.back();
    set_status(QString::fromUtf8(messages::PATHS_SETUP) + first + QString::fromUtf8(messages::PATHS_SETUP_JOIN) +
                   second,
               StatusCode::YELLOW);
    const std::optional<PathParameters> parameters = get_path_parameters();
    if (!parameters || parameters->exit_code == 0) return;
    if (!has_node(first) || !has_node(second)) return;

    // The search graph: nodes of the enabled types (a type the answer does not list counts as enabled),
    // every document and the two ends, with the links among them.
    PathQuery query;
    QHash<QString, int> index;
    const QString document = QString::fromUtf8(graph_keys::DOCUMENT_TYPE);
    for (const auto& [name, entry] : m_graph.nodes()) {
        const QString type = entry.value.type();
        if (name == first || name == second || type == document || parameters->types.value(type, true)) {
            index.insert(name, static_cast<int>(query.names.size()));
            query.names.push_back(name);
        }
    }
    query.adjacency.resize(static_cast<std::size_t>(query.names.size()));
    for (qsizetype i = 0; i < query.names.size(); ++i)
        for (const auto& [neighbor, edge] : *m_graph.adjacency(query.names[i]))
            if (const auto found = index.constFind(neighbor); found != index.constEnd())
                query.adjacency[static_cast<std::size_t>(i)].push_back(*found);
    query.source = index.value(first);
    query.target = index.value(second);
    query.depth = parameters->depth;
    query.shortest = parameters->search_type == QString::fromUtf8(messages::SHORTEST_PATH);
    // Only the first N paths are shown, so the search stops there; past the ceiling the canvas could
    // not show them usefully, and the user is told that the listing was cut.
    const int wanted = std::max(parameters->paths, 0);
    const bool ceiling_applies = !query.shortest && wanted > MAX_PATHS_SHOWN;
    query.max_paths = static_cast<std::size_t>(std::min(wanted, MAX_PATHS_SHOWN));
    m_path_search_control = std::make_shared<RunControl>();
    query.control = m_path_search_control;

    const bool shortest = query.shortest;
    TypedGraphTask<PathOutcome> task;
    task.work = [query = std::move(query)](TaskReporter&) { return run_path_query(query); };
    task.done = [this, shortest, ceiling_applies](PathOutcome result) {
        show_paths(*this, std::move(result), shortest, ceiling_applies);
        // The paths shown are an action of their own: "Отменить" takes them away.
        autosave();
    };
    work_with_threads(std::move(task));
}

void GraphData::cancel_path_search() { m_path_search_control->cancel(); }

void GraphData::add_nodes_path(const QStringList& names) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        add_node(names[i]);
        if (i > 0) add_edge(names[i - 1], names[i]);
    }
}

}  // namespace korval
