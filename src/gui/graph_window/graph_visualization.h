#pragma once
// The graph window: the interactive host of the graph model. Root window "Корвал" with the card
// area and the canvas area side by side, the canvas window "Схема" with its docks, the menu bar,
// the status line and log, and the window's own worker threads.

#include "canvas/canvas_graph.h"
#include "graph_window/graph_window_inputs.h"

#include <QObject>

#include <memory>

class QMainWindow;

namespace korval {

class GraphVisualization : public QObject, public CanvasGraph {
    Q_OBJECT
public:
    explicit GraphVisualization(GraphWindowInputs inputs);
    ~GraphVisualization() override;

    // Shows the canvas window inside the canvas area; every creator calls it after construction.
    void open_visualization_window();

    QMainWindow* root_window() { return m_root_window.get(); }

private:
    GraphWindowInputs m_inputs;
    std::unique_ptr<QMainWindow> m_root_window;
};

}  // namespace korval
