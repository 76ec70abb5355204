#pragma once
// A recording host that runs the model's own layouts and formatting (the plain recording host only
// notes that they were asked for), with helpers to build small graphs into it.

#include "graph/json_values.h"
#include "graph/formatting_rules.h"
#include "graph/layouts.h"
#include "graph_fixture.h"

#include <cmath>

namespace korval::test {

class LayoutHost : public RecordingGraphHost {
public:
    using RecordingGraphHost::RecordingGraphHost;
    void redistribute_nodes(const QString& layout) override { GraphData::redistribute_nodes(layout); }
    void auto_format_nodes() override { GraphData::auto_format_nodes(); }
};

// Adds a node obtained from `source` (none: a node found on its own) and links it to the source.
inline ModifiedNode* add_found(GraphData& graph, const QString& name, const QString& source = {},
                               std::optional<double> relevance = {}) {
    NodeInit init;
    init.data = ordered_json::object();
    if (!source.isEmpty()) init.data["Источник"] = utf8(source);
    if (relevance) init.data["RELEVANCE"] = *relevance;
    ModifiedNode* node = graph.add_node(name, std::move(init));
    if (!source.isEmpty()) graph.add_edge(source, name);
    return node;
}

inline double distance(Position a, Position b) { return std::hypot(a.x - b.x, a.y - b.y); }

class LayoutTest : public ::testing::Test {
protected:
    SettingsStore store;
    LayoutHost graph{store.view()};

    ordered_json& setting(const char* name) { return store.settings[name]; }
    Position position(const QString& name) { return graph.get_node(name)->position(); }
};

}  // namespace korval::test
