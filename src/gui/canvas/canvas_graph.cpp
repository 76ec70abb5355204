#include "canvas/canvas_graph.h"

#include "canvas/modified_flowchart.h"

namespace korval {

CanvasGraph::CanvasGraph(GraphSettings settings)
    : GraphData(settings), m_flowchart(std::make_unique<ModifiedFlowchart>(this)) {}

CanvasGraph::~CanvasGraph() = default;

}  // namespace korval
