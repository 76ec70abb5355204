#pragma once
// The graph without a window, driven by the command shell: every display operation does nothing,
// every type counts as shown, and background tasks run at once on the calling thread (a failing task
// is logged and its completion is not called). These are the model's own defaults; the class names
// the host so that the shell and its tests say what they drive.

#include "graph/graph_data.h"

namespace korval {

class DaemonGraph : public GraphData {
public:
    explicit DaemonGraph(GraphSettings settings) : GraphData(settings) {}
};

}  // namespace korval
