#include "graph_window/graph_visualization.h"

#include "canvas/modified_flowchart.h"

#include <QMainWindow>

namespace korval {

GraphVisualization::GraphVisualization(GraphWindowInputs inputs)
    : CanvasGraph(inputs.settings), m_inputs(std::move(inputs)), m_root_window(std::make_unique<QMainWindow>()) {
    m_root_window->setWindowTitle(m_inputs.root_window_title);
    m_root_window->resize(1500, 800);
    flowchart()->chart_window()->setWindowTitle(m_inputs.visualization_window_title);
    flowchart()->chart_window()->setParent(m_root_window.get());
    m_root_window->setCentralWidget(flowchart()->chart_window());
}

GraphVisualization::~GraphVisualization() = default;

void GraphVisualization::open_visualization_window() { m_root_window->show(); }

}  // namespace korval
