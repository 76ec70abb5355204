/*
 * Forwards each SourceGraph call, unchanged, to the GraphData the port was built with. The port
 * holds only a reference, so the graph must outlive it.
 */
#include "graph/source_graph.h"

#include "graph/graph_data.h"

namespace korval {

QStringList GraphSourcePort::selected_objects() { return m_graph.get_selected_nodes_names(); }

QStringList GraphSourcePort::add_answers(const nlohmann::ordered_json& answers) {
    return m_graph.work_with_dbms_nodes(answers);
}

void GraphSourcePort::run(GraphTask task) { m_graph.work_with_threads(std::move(task)); }

void GraphSourcePort::status(const QString& text, StatusCode code) { m_graph.set_status(text, code); }

}  // namespace korval
