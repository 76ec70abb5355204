// Graph files are GraphFiles': the model forwards to it.

#include "graph/graph_data.h"

#include "graph/graph_files.h"

namespace korval {

using nlohmann::ordered_json;

// Saving, loading and autosave are GraphFiles' work; the previous autosave key comes from a static
// of GraphFiles.
ordered_json GraphData::to_dict() { return m_files->to_dict(); }
std::string GraphData::graph_text() { return m_files->graph_text(); }
QString GraphData::previous_autosave_key(const QString& key) { return GraphFiles::previous_autosave_key(key); }
void GraphData::save_graph(const QString& key) { m_files->save(key); }
void GraphData::autosave() { m_files->autosave(); }
bool GraphData::load_graph(ordered_json document) { return m_files->load(std::move(document)); }
bool GraphData::open_existing_graph(const QString& key) { return m_files->open_existing(key); }
void GraphData::open_autosave_graph() { m_files->open_autosave(); }
void GraphData::clear_autosave() { m_files->clear_autosave(); }
bool GraphData::loading_graph() const { return m_files->loading(); }

void GraphData::clear_graph() {
    // Visualized nodes are hidden before the model is emptied, and group membership and parameter
    // hiding are reset with it.
    for (const QString& name : get_visualized_nodes()) hide_node(name);
    m_graph.clear();
    m_group_of.clear();
    m_hidden_by_parameters.clear();
}

// Does nothing here; open_document passes paths to it.
void GraphData::open_with_system_program(const QString&) {}

}  // namespace korval
