// Paths between nodes: the search itself is PathsAndMatches'.

#include "graph/graph_data.h"

#include "graph/paths_and_matches.h"

namespace korval {

void GraphData::find_connections() { m_paths_and_matches->find_connections(); }

void GraphData::cancel_path_search() { m_paths_and_matches->cancel(); }

void GraphData::add_nodes_path(const QStringList& names) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        add_node(names[i]);
        if (i > 0) add_edge(names[i - 1], names[i]);
    }
}

}  // namespace korval
