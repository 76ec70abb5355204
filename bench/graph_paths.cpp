// Paths between two nodes of a graph of 5,000 nodes and 15,000 links, at depths 3, 5 and 8: the
// bare search (every path up to the ceiling of 10,000, and the first shortest one) and the whole
// operation of the graph (search graph, search, showing the paths).

#include "graph_bench.h"
#include "app_shell/settings_constants.h"
#include "graph/daemon_graph.h"
#include "graph/graph_texts.h"
#include "graph/simple_paths.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <utility>

namespace {

using korval::GraphData;
using korval::IndexAdjacency;
using nlohmann::ordered_json;

// Gives 5,000 nodes with 15,000 links: on average six neighbours per node (2 × 15,000 / 5,000).
constexpr int NODES = 5'000;
constexpr int EDGES = 15'000;

using korval::bench::Sequence;

// Draws pairs until it has 15,000 distinct links. Self-loops are rejected, and so are repeats in
// either direction, so the list holds no duplicate undirected links.
std::vector<std::pair<int, int>> random_links() {
    Sequence random;
    std::set<std::pair<int, int>> seen;
    std::vector<std::pair<int, int>> links;
    while (static_cast<int>(links.size()) < EDGES) {
        int a = static_cast<int>(random.next() % NODES);
        int b = static_cast<int>(random.next() % NODES);
        if (a == b) continue;
        // Stored as (min, max), so the pairs (3, 7) and (7, 3) count as the same link.
        if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
        links.emplace_back(a, b);
    }
    return links;
}

// Undirected: each link is pushed onto both ends' lists, and entry i holds the neighbours of node
// i.
IndexAdjacency adjacency() {
    IndexAdjacency graph(NODES);
    for (auto [a, b] : random_links()) {
        graph[a].push_back(b);
        graph[b].push_back(a);
    }
    return graph;
}

// The depth comes from the benchmark argument (3, 5 or 8); the path limit equals the graph's
// MAX_PATHS_SHOWN, so the bare search stops where the whole operation would.
void BM_SimplePaths(benchmark::State& state) {
    const IndexAdjacency graph = adjacency();
    korval::PathSearchLimits limits;
    limits.max_paths = GraphData::MAX_PATHS_SHOWN;
    std::size_t found = 0;
    bool capped = false;
    for (auto _ : state) {
        const auto result = korval::find_simple_paths(graph, 0, NODES - 1, static_cast<int>(state.range(0)), limits);
        found = result.paths.size();
        // Capped means the search ended at the limit, not because the paths were used up.
        capped = result.end == korval::PathSearchEnd::Capped;
        benchmark::DoNotOptimize(found);
    }
    state.counters["paths"] = static_cast<double>(found);
    state.counters["capped"] = capped ? 1 : 0;
}
BENCHMARK(BM_SimplePaths)->Arg(3)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_FirstShortestPath(benchmark::State& state) {
    const IndexAdjacency graph = adjacency();
    std::size_t length = 0;
    for (auto _ : state) {
        const auto result = korval::find_first_shortest_path(graph, 0, NODES - 1, static_cast<int>(state.range(0)));
        // A path holds nodes, so its link count is its size minus one: four nodes make three
        // links. Zero means no path was found within the depth.
        length = result.paths.empty() ? 0 : result.paths.front().size() - 1;
        benchmark::DoNotOptimize(length);
    }
    state.counters["links"] = static_cast<double>(length);
}
BENCHMARK(BM_FirstShortestPath)->Arg(3)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

// The headless graph with the two ends selected and the dialog answered.
class PathsHost : public korval::DaemonGraph {
public:
    using DaemonGraph::DaemonGraph;
    // Returned on each get_path_parameters call as if the dialog had been answered; it is filled
    // before the timed loop.
    korval::PathParameters parameters;
    // Always selects nodes 0 and 4,999, the same ends as the bare search.
    QStringList get_selected_nodes_names() override { return {name(0), name(NODES - 1)}; }
    std::optional<korval::PathParameters> get_path_parameters() override { return parameters; }
    static QString name(int i) { return QStringLiteral("Объект %1").arg(i); }
};

// Every find_connections run uses these settings, with AUTO_EDGE_CONTEXT turned off.
struct Settings : korval::bench::BenchSettings {
    Settings() {
        values[korval::graph_settings::AUTO_EDGE_CONTEXT] = false;
    }
};

// The graph is built once, before the timed loop, and every iteration calls find_connections on
// this same instance.
void run_find_connections(benchmark::State& state, const char* kind) {
    Settings settings;
    PathsHost graph(settings.view());
    for (int i = 0; i < NODES; ++i) {
        korval::NodeInit init;
        // Odd indices become "Компания", even ones "ФИО".
        init.meta = {{"type", i % 2 ? "Компания" : "ФИО"}};
        graph.add_node(PathsHost::name(i), std::move(init));
    }
    for (auto [a, b] : random_links()) graph.add_edge(PathsHost::name(a), PathsHost::name(b));
    graph.parameters.exit_code = 1;
    // The depth comes from the argument, the search kind from the caller, and the path limit
    // matches the bare search.
    graph.parameters.depth = static_cast<int>(state.range(0));
    graph.parameters.search_type = QString::fromUtf8(kind);
    graph.parameters.paths = GraphData::MAX_PATHS_SHOWN;
    for (auto _ : state) graph.find_connections();
}

void BM_FindConnectionsNPaths(benchmark::State& state) { run_find_connections(state, korval::search_messages::N_PATHS); }
BENCHMARK(BM_FindConnectionsNPaths)->Arg(3)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_FindConnectionsShortest(benchmark::State& state) {
    run_find_connections(state, korval::search_messages::SHORTEST_PATH);
}
BENCHMARK(BM_FindConnectionsShortest)->Arg(3)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
