// Links between nodes that share objects found in their attributes: the search is PathsAndMatches'.

#include "graph/graph_data.h"

#include "graph/paths_and_matches.h"

namespace korval {

void GraphData::find_matches(const TypeFilter& types) { m_paths_and_matches->find_matches(types); }

}  // namespace korval
