// Saving a graph of 20,000 nodes and 40,000 links to a graph file and loading it back.

#include "graph_bench.h"
#include "app_shell/settings_constants.h"
#include "app_shell/storage.h"
#include "graph/daemon_graph.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using korval::DaemonGraph;
using korval::GraphSettings;
using korval::NodeInit;
using nlohmann::ordered_json;

constexpr int NODES = 20'000;
constexpr int EDGES = 40'000;
constexpr int DOCUMENTS = 200;

using korval::bench::Sequence;

using Settings = korval::bench::BenchSettings;

// The headless graph with a file storage.
class FileGraph : public DaemonGraph {
public:
    using DaemonGraph::DaemonGraph;
    // Hands out the graph's own FileStorage member, which lives exactly as long as the graph.
    korval::AbstractStorage* storage() override { return &m_storage; }

private:
    korval::FileStorage m_storage;
};

// Indices below DOCUMENTS become document names ending in .docx, and the rest become object names.
// For example, name(150) is a document and name(200) is an object.
QString name(int i) {
    return i < DOCUMENTS ? QStringLiteral("Документ %1.docx").arg(i) : QStringLiteral("ООО Объект %1").arg(i);
}

void build(FileGraph& graph) {
    Sequence random;
    for (int i = 0; i < NODES; ++i) {
        NodeInit init;
        if (i < DOCUMENTS) {
            init.data = {{"LOCATION", "/data/документ_" + std::to_string(i) + ".docx"}, {"Размер", 1024 + i}};
        } else {
            init.meta = {{"type", "Компания"}};
            init.data = {{"RELEVANCE", 0.5},
                         {"Источник", name(static_cast<int>(random.next() % DOCUMENTS)).toStdString()},
                         {"Телефон", "+7 495 " + std::to_string(1000000 + i)},
                         {"Адрес", "г. Москва, ул. Тверская, д. " + std::to_string(i % 300)}};
        }
        // The grid is 200 columns wide with a spacing of 10. For example, node 450 is placed at
        // (500, 20).
        init.position = korval::Position{static_cast<double>(i % 200) * 10.0, static_cast<double>(i / 200) * 10.0};
        graph.add_node(name(i), std::move(init));
    }
    for (int e = 0; e < EDGES; ++e) {
        // Both endpoints range over all 20,000 node names, documents included.
        const int first = static_cast<int>(random.next() % NODES);
        const int second = static_cast<int>(random.next() % NODES);
        graph.add_edge(name(first), name(second), QStringLiteral("Извлеченные реквизиты"), {{"RELEVANCE", 0.9}});
    }
}

void BM_SaveGraph(benchmark::State& state) {
    Settings settings;
    FileGraph graph{settings.view()};
    build(graph);
    // The temporary folder and the file inside it are removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath("граф.json");
    // Every iteration saves to the same path, overwriting the previous file.
    for (auto _ : state) graph.save_graph(path);
    state.counters["nodes"] = static_cast<double>(graph.graph().node_count());
    state.counters["edges"] = static_cast<double>(graph.graph().edge_count());
    // Reports the size in megabytes of the file written by the last save.
    state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_SaveGraph)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadGraph(benchmark::State& state) {
    Settings settings;
    QTemporaryDir dir;
    const QString path = dir.filePath("граф.json");
    {
        FileGraph source{settings.view()};
        build(source);
        source.save_graph(path);
    }
    // A single graph object is reused, and each iteration opens the same file into it again.
    FileGraph graph{settings.view()};
    for (auto _ : state) {
        if (!graph.open_existing_graph(path)) state.SkipWithError("not loaded");
    }
    // These counts are read after the last load, so they show what the file actually brought back.
    state.counters["nodes"] = static_cast<double>(graph.graph().node_count());
    state.counters["edges"] = static_cast<double>(graph.graph().edge_count());
}
BENCHMARK(BM_LoadGraph)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
