// Grouping 5,000 visible object nodes found in 50 documents: by type and visible neighbours, and
// visually (by the documents they come from).

#include "graph_bench.h"
#include "app_shell/settings_constants.h"
#include "graph/graph_data.h"

#include <benchmark/benchmark.h>

#include <QSet>

#include <cstdint>
#include <memory>

namespace {

using korval::GraphData;
using korval::GraphSettings;
using korval::ModifiedNode;
using korval::NodeInit;
using korval::Position;
using nlohmann::ordered_json;

// The build makes 50 document nodes and 5,000 object nodes, and calls add_edge 6,667 times: once
// for each object, plus once more for each index divisible by three (0, 3, …, 4998, which is 1,667
// values).
constexpr int OBJECTS = 5'000;
constexpr int DOCUMENTS = 50;
// Objects take these five types in turn by i % 5, so each type ends up with exactly 1,000 objects.
const char* const TYPES[] = {"ИНН ЮЛ", "ФИО", "Номер телефона", "E-mail", "Адрес"};

using korval::bench::Sequence;

using Settings = korval::bench::BenchSettings;

// A host that keeps which nodes are shown, as a canvas would.
class CanvasGraph : public GraphData {
public:
    using GraphData::GraphData;
    // The visualize flag is read before init is moved into the base call, because init may be left
    // moved-from afterwards; the name is recorded only when the base returns a node.
    ModifiedNode* add_node(const QString& name, NodeInit init = {}) override {
        const bool visualize = init.visualize;
        ModifiedNode* node = GraphData::add_node(name, std::move(init));
        if (node && visualize) m_visible.insert(node->name());
        return node;
    }
    // The name leaves the visible set only when the base call actually removed the node, so a node
    // that survives removal keeps its visibility.
    void remove_node(const QString& name, bool with_inner = true, bool from_groups = true) override {
        GraphData::remove_node(name, with_inner, from_groups);
        if (!has_node(name)) m_visible.remove(name);
    }
    // The visible entry moves to the new name only when the rename produced a node under new_name
    // and the old name was visible; a hidden node stays hidden after renaming.
    ModifiedNode* rename_node(const QString& old_name, const QString& new_name) override {
        ModifiedNode* node = GraphData::rename_node(old_name, new_name);
        if (node && node->name() == new_name && m_visible.remove(old_name)) m_visible.insert(new_name);
        return node;
    }
    // Position and flag are ignored: showing only marks an existing node as visible, and unknown
    // names are dropped.
    void show_node(const QString& name, std::optional<Position>, std::optional<bool>) override {
        if (has_node(name)) m_visible.insert(name);
    }
    void hide_node(const QString& name) override { m_visible.remove(name); }
    // The walk follows graph().nodes() rather than the set, so visible names come back in the
    // model's node order, not in the set's hash order.
    QStringList get_visualized_nodes() override {
        QStringList names;
        for (const auto& [name, entry] : graph().nodes())
            if (m_visible.contains(name)) names.push_back(name);
        return names;
    }
    // The model's own visual grouping, not a host's.
    void visual() { GraphData::group_visual({}, false); }

private:
    // Names of shown nodes, kept in step with the model by the overrides above.
    QSet<QString> m_visible;
};

// Every object is found in one document; every third also in a second one.
void build(CanvasGraph& graph) {
    // Draws one value per object and a second for each object whose index is divisible by three,
    // so the picked documents depend on this order of draws.
    Sequence random;
    // Documents are added before any object, so both ends of every edge exist when add_edge is
    // called.
    for (int d = 0; d < DOCUMENTS; ++d) graph.add_node(QStringLiteral("Документ %1").arg(d));
    for (int i = 0; i < OBJECTS; ++i) {
        NodeInit init;
        init.meta = {{"type", TYPES[i % 5]}};
        // Objects lie on a grid 100 columns wide with a 10-unit step; for example, i = 250 gives
        // (500, 20).
        init.position = Position{static_cast<double>(i % 100) * 10.0, static_cast<double>(i / 100) * 10.0};
        const QString name = QStringLiteral("Объект %1").arg(i);
        graph.add_node(name, std::move(init));
        const int first = static_cast<int>(random.next() % DOCUMENTS);
        graph.add_edge(QStringLiteral("Документ %1").arg(first), name, std::nullopt, {{"RELEVANCE", 0.6}});
        if (i % 3 == 0) {
            const int second = static_cast<int>(random.next() % DOCUMENTS);
            graph.add_edge(QStringLiteral("Документ %1").arg(second), name, std::nullopt, {{"RELEVANCE", 0.7}});
        }
    }
}

// Building and destroying the graph are paused, so only group_nodes_by_types is timed; each
// iteration gets a fresh graph, because grouping changes it.
void BM_GroupByTypes(benchmark::State& state) {
    Settings settings;
    std::size_t groups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto graph = std::make_unique<CanvasGraph>(settings.view());
        build(*graph);
        state.ResumeTiming();
        groups = static_cast<std::size_t>(graph->group_nodes_by_types().size());
        state.PauseTiming();
        // Destroying thousands of nodes is kept out of the measured time.
        graph.reset();
        state.ResumeTiming();
    }
    // Reports the group count of the last iteration.
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_GroupByTypes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Dissolving every group again (each regroups its members by type and releases them).
void BM_UngroupAll(benchmark::State& state) {
    Settings settings;
    for (auto _ : state) {
        state.PauseTiming();
        auto graph = std::make_unique<CanvasGraph>(settings.view());
        build(*graph);
        // The grouping happens while timing is paused, so only ungroup_nodes on the returned group
        // names is measured.
        const QStringList groups = graph->group_nodes_by_types();
        state.ResumeTiming();
        graph->ungroup_nodes(groups);
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UngroupAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupVisual(benchmark::State& state) {
    Settings settings;
    for (auto _ : state) {
        state.PauseTiming();
        auto graph = std::make_unique<CanvasGraph>(settings.view());
        build(*graph);
        state.ResumeTiming();
        // Only the model's visual grouping is timed here, on a freshly built graph.
        graph->visual();
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupVisual)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
