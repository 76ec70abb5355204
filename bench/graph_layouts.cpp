// The layouts on graphs shaped like the ones documents produce: a few documents (hung from the root)
// with many objects each, some objects shared, most on short links; plus the hierarchy's worst
// shapes, a 10,000-node chain and a 10,000-node star.

#include "graph_bench.h"
#include "graph/box_separation.h"
#include "graph/layouts.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using korval::LayoutGraph;
using korval::LONG_LINK_WEIGHT;
using korval::SHORT_LINK_WEIGHT;

using korval::bench::Sequence;

// One document per 50 nodes; each object linked to one document, every tenth also to a second one
// (long links), the rest on short links.
LayoutGraph documents_graph(int count) {
    LayoutGraph graph;
    Sequence random;
    const int documents = std::max(1, count / 50);
    for (int i = 0; i < count; ++i) graph.names.push_back(QStringLiteral("Вершина %1").arg(i));
    for (int d = 0; d < documents; ++d) graph.root_links.push_back(d);
    for (int i = documents; i < count; ++i) {
        const int document = static_cast<int>(random.next() % static_cast<std::uint64_t>(documents));
        if (i % 10 == 0) {
            const int other = static_cast<int>(random.next() % static_cast<std::uint64_t>(documents));
            graph.edges.push_back({document, i, LONG_LINK_WEIGHT});
            if (other != document) graph.edges.push_back({other, i, LONG_LINK_WEIGHT});
        } else {
            graph.edges.push_back({document, i, SHORT_LINK_WEIGHT});
        }
    }
    return graph;
}

LayoutGraph chain_graph(int count) {
    LayoutGraph graph;
    for (int i = 0; i < count; ++i) graph.names.push_back(QStringLiteral("Вершина %1").arg(i));
    graph.root_links.push_back(0);
    for (int i = 1; i < count; ++i) graph.edges.push_back({i - 1, i, SHORT_LINK_WEIGHT});
    return graph;
}

LayoutGraph star_graph(int count) {
    LayoutGraph graph;
    for (int i = 0; i < count; ++i) graph.names.push_back(QStringLiteral("Вершина %1").arg(i));
    graph.root_links.push_back(0);
    for (int i = 1; i < count; ++i) graph.edges.push_back({0, i, SHORT_LINK_WEIGHT});
    return graph;
}

void BM_ForceDirected(benchmark::State& state) {
    const LayoutGraph graph = documents_graph(static_cast<int>(state.range(0)));
    const double scale = korval::layout_scale(graph.names.size() + 1);
    for (auto _ : state) benchmark::DoNotOptimize(korval::force_directed_layout(graph, scale, {}));
}
BENCHMARK(BM_ForceDirected)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KamadaKawai(benchmark::State& state) {
    const LayoutGraph graph = documents_graph(static_cast<int>(state.range(0)));
    const double scale = korval::layout_scale(graph.names.size() + 1);
    for (auto _ : state) benchmark::DoNotOptimize(korval::kamada_kawai_layout(graph, scale, {}));
}
BENCHMARK(BM_KamadaKawai)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HierarchyChain(benchmark::State& state) {
    const LayoutGraph graph = chain_graph(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(korval::hierarchy_pos(graph, 150, 250, {}));
}
BENCHMARK(BM_HierarchyChain)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HierarchyStar(benchmark::State& state) {
    const LayoutGraph graph = star_graph(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(korval::hierarchy_pos(graph, 150, 250, {}));
}
BENCHMARK(BM_HierarchyStar)->Arg(10000)->Unit(benchmark::kMillisecond);

// Separating node rooms after a layout: a layout that left most nodes apart (a spread cloud with a
// dense middle), and the worst case, every node on one spot.
std::vector<korval::PlaneBox> cloud_rooms(int count) {
    Sequence random;
    std::vector<korval::PlaneBox> rooms;
    const double field = 280.0 * std::sqrt(static_cast<double>(count)) * 1.5;
    for (int i = 0; i < count; ++i) {
        // Every fourth node in a middle a tenth as wide.
        const double spread = i % 4 == 0 ? field / 10.0 : field;
        const double x = static_cast<double>(random.next() % 1000000) / 1000000.0 * spread;
        const double y = static_cast<double>(random.next() % 1000000) / 1000000.0 * spread;
        rooms.push_back({x, y, 280.0, 250.0});
    }
    return rooms;
}

void BM_SeparateCloud(benchmark::State& state) {
    const std::vector<korval::PlaneBox> rooms = cloud_rooms(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<korval::PlaneBox> moved = rooms;
        korval::separate_boxes(moved);
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_SeparateCloud)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SeparatePile(benchmark::State& state) {
    const std::vector<korval::PlaneBox> rooms(static_cast<std::size_t>(state.range(0)), korval::PlaneBox{0, 0, 280.0, 250.0});
    for (auto _ : state) {
        std::vector<korval::PlaneBox> moved = rooms;
        korval::separate_boxes(moved);
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_SeparatePile)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
