// Building a graph of 50,000 nodes and 100,000 links with attributes, and renaming nodes in it.

#include "graph_bench.h"
#include "app_shell/settings_constants.h"
#include "graph/daemon_graph.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using korval::DaemonGraph;
using korval::GraphSettings;
using korval::NodeInit;
using nlohmann::ordered_json;

constexpr int NODES = 50'000;
constexpr int EDGES = 100'000;
constexpr int DOCUMENTS = 500;

using korval::bench::Sequence;

using Settings = korval::bench::BenchSettings;

// Object nodes and document nodes use different name patterns, so an index always maps back to the
// same node name.
QString object_name(int i) { return QStringLiteral("ООО Объект %1").arg(i); }

void build(DaemonGraph& graph) {
    Sequence random;
    for (int d = 0; d < DOCUMENTS; ++d) {
        NodeInit init;
        init.data = {{"LOCATION", "/data/документ_" + std::to_string(d) + ".docx"}, {"Размер", 1024 + d}};
        graph.add_node(QStringLiteral("Документ %1").arg(d), std::move(init));
    }
    // Indices DOCUMENTS..NODES-1 (49,500 nodes) become objects. Each one names a document drawn
    // from random.next() % DOCUMENTS, so the value always lies in 0..499. The address repeats
    // every 300 indices.
    for (int i = DOCUMENTS; i < NODES; ++i) {
        const int document = static_cast<int>(random.next() % DOCUMENTS);
        NodeInit init;
        init.meta = {{"type", "Компания"}};
        init.data = {{"RELEVANCE", 0.5},
                     {"Источник", "Документ " + std::to_string(document)},
                     {"Телефон", "+7 495 " + std::to_string(1000000 + i)},
                     {"Адрес", "г. Москва, ул. Тверская, д. " + std::to_string(i % 300)}};
        graph.add_node(object_name(i), std::move(init));
    }
    // Each endpoint is drawn from 0..NODES-1. Indices below DOCUMENTS map to the "Документ %1"
    // names given in the first loop, and the rest map to object_name. Nothing here filters out
    // self-links or repeated pairs.
    for (int e = 0; e < EDGES; ++e) {
        const int first = static_cast<int>(random.next() % NODES);
        const int second = static_cast<int>(random.next() % NODES);
        const QString a = first < DOCUMENTS ? QStringLiteral("Документ %1").arg(first) : object_name(first);
        const QString b = second < DOCUMENTS ? QStringLiteral("Документ %1").arg(second) : object_name(second);
        graph.add_edge(a, b, QStringLiteral("Извлеченные реквизиты"), {{"RELEVANCE", 0.9}});
    }
}

void BM_BuildGraph(benchmark::State& state) {
    Settings settings;
    for (auto _ : state) {
        auto graph = std::make_unique<DaemonGraph>(settings.view());
        build(*graph);
        // Reading edge_count through DoNotOptimize gives the build an observable result.
        benchmark::DoNotOptimize(graph->graph().edge_count());
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
    // These counters report the constants requested, not counts read back from the graph.
    state.counters["nodes"] = NODES;
    state.counters["edges"] = EDGES;
}
BENCHMARK(BM_BuildGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each rename moves a node to the end and re-attaches its links: the cost is its degree, not the
// size of the graph.
void BM_RenameNodes(benchmark::State& state) {
    Settings settings;
    // The graph is built once, outside the loop, so only the renames are timed.
    DaemonGraph graph{settings.view()};
    build(graph);
    int round = 0;
    for (auto _ : state) {
        // Each pass renames the 10,000 object nodes at indices 500..10,499.
        for (int i = DOCUMENTS; i < DOCUMENTS + 10'000; ++i) {
            // Even rounds add the " (новое)" suffix and odd rounds take it off. Each pass
            // therefore finds the names the previous pass left behind, and after the four
            // iterations every node has its first name back.
            const QString from = round % 2 == 0 ? object_name(i) : object_name(i) + QStringLiteral(" (новое)");
            const QString to = round % 2 == 0 ? object_name(i) + QStringLiteral(" (новое)") : object_name(i);
            graph.rename_node(from, to);
        }
        ++round;
    }
    // kIsRate divides the total number of renames by the elapsed time, so the counter reads as
    // renames per second.
    state.counters["renames"] = benchmark::Counter(10'000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenameNodes)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
