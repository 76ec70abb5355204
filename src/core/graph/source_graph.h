#pragma once
// What a source of outside data (the templates, workers and executors under sources/) may use of the
// graph: the objects a query is about, the answers it hands in, its background work and the status
// line. Sources hold a SourceGraph and nothing of the model, so the model does not grow with them.

#include "graph/graph_task.h"
#include "graph/graph_types.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace korval {

class GraphData;

class SourceGraph {
public:
    virtual ~SourceGraph() = default;
    // The names of the selected nodes: what a query asks about.
    virtual QStringList selected_objects() = 0;
    // Answers (source node → kind → answer type → rows) become nodes around their sources; returns
    // the members made (new nodes and groups).
    virtual QStringList add_answers(const nlohmann::ordered_json& answers) = 0;
    // Runs the work away from the interface thread; the result is applied on it.
    virtual void run(GraphTask task) = 0;
    virtual void status(const QString& text, StatusCode code) = 0;
};

// The graph model seen as a SourceGraph.
class GraphSourcePort : public SourceGraph {
public:
    explicit GraphSourcePort(GraphData& graph) : m_graph(graph) {}

    QStringList selected_objects() override;
    QStringList add_answers(const nlohmann::ordered_json& answers) override;
    void run(GraphTask task) override;
    void status(const QString& text, StatusCode code) override;

private:
    GraphData& m_graph;
};

}  // namespace korval
