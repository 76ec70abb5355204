#pragma once
// Paths and matches between nodes, owned by the graph model and working through its public operations.
// The path search takes its parameters from the host's dialog, walks as a background task and draws
// the paths found on the interface thread; the match search links nodes that share objects.

#include "extraction/text_extraction.h"

#include <memory>

namespace korval {

class GraphData;
class RunControl;

class PathsAndMatches {
public:
    explicit PathsAndMatches(GraphData& graph);

    void find_connections();
    // Stops the running path search; its result is dropped.
    void cancel();
    void find_matches(const TypeFilter& types);

private:
    GraphData& m_graph;
    std::shared_ptr<RunControl> m_control;
};

}  // namespace korval
