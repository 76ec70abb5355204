#pragma once
// The graph model with a canvas: the node and line side of the display operations, drawn on the
// scene of a ModifiedFlowchart. The graph window derives from it and adds the window around it.

#include "graph/graph_data.h"

#include <memory>

namespace korval {

class ModifiedFlowchart;

class CanvasGraph : public GraphData {
public:
    explicit CanvasGraph(GraphSettings settings);
    ~CanvasGraph() override;

    ModifiedFlowchart* flowchart() { return m_flowchart.get(); }

private:
    std::unique_ptr<ModifiedFlowchart> m_flowchart;
};

}  // namespace korval
