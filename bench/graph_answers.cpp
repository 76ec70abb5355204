// Turning answer rows (100, 200 and 400 source nodes, 50 rows each over five types; and 10,000 rows
// from 100 sources) into nodes, links and type groups: the cost should follow the rows, not grow with
// their square.

#include "graph_bench.h"
#include "graph/daemon_graph.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using korval::DaemonGraph;
using nlohmann::ordered_json;

const char* const TYPES[] = {"ФИО", "Компания", "Адрес", "Номер телефона", "E-mail"};

ordered_json answers(int sources, int rows_per_source) {
    ordered_json all = ordered_json::object();
    for (int s = 0; s < sources; ++s) {
        ordered_json types = ordered_json::object();
        for (int r = 0; r < rows_per_source; ++r) {
            const char* type = TYPES[r % 5];
            types[type].push_back({{"TAG", "Объект " + std::to_string(s * rows_per_source + r)}, {"RELEVANCE", "0.6"},
                                   {"EDGE_TEXT", "связь"}, {"Телефон", "+7 495 " + std::to_string(1000000 + r)}});
        }
        all["Источник " + std::to_string(s)]["SQLite"] = std::move(types);
    }
    return all;
}

void BM_AnswersToNodes(benchmark::State& state) {
    korval::bench::BenchSettings settings;
    const int sources = static_cast<int>(state.range(0));
    const int per_source = static_cast<int>(state.range(1));
    const ordered_json rows = answers(sources, per_source);
    for (auto _ : state) {
        // Setup is paused so the timed span covers only the conversion. Each source node is named
        // "Источник %1", the same key answers() writes, so every answer group has its source in
        // the graph.
        state.PauseTiming();
        auto graph = std::make_unique<DaemonGraph>(settings.view());
        for (int s = 0; s < sources; ++s) graph->add_node(QStringLiteral("Источник %1").arg(s));
        state.ResumeTiming();
        // A new graph is built on each pass, so every timed call starts from a graph that holds
        // only the source nodes. Teardown is also kept out of the timing.
        benchmark::DoNotOptimize(graph->work_with_dbms_nodes(rows, {}, true));
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
    // For example, Args({100, 50}) gives 5,000 rows.
    state.counters["rows"] = sources * per_source;
}
// Each pair is (sources, rows per source). The first three double the sources at 50 rows each.
// {100, 100} doubles the rows per source instead, so the timings can be set against the row count.
BENCHMARK(BM_AnswersToNodes)
    ->Args({100, 50})
    ->Args({200, 50})
    ->Args({400, 50})
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
