#include "canvas/modified_flowchart.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMainWindow>

namespace korval {

ModifiedFlowchart::ModifiedFlowchart(CanvasGraph* graph) : m_graph(graph), m_chart_window(new QMainWindow) {
    m_chart_window->setWindowTitle("Flowchart");
    m_scene = new QGraphicsScene(m_chart_window.data());
    m_view = new QGraphicsView(m_scene, m_chart_window.data());
    m_view->setBackgroundBrush(Qt::white);
    m_chart_window->setCentralWidget(m_view);
}

ModifiedFlowchart::~ModifiedFlowchart() { delete m_chart_window.data(); }

QMainWindow* ModifiedFlowchart::chart_window() { return m_chart_window.data(); }
QGraphicsView* ModifiedFlowchart::view() { return m_view; }
QGraphicsScene* ModifiedFlowchart::scene() { return m_scene; }

void ModifiedFlowchart::set_background_menu_builder(BackgroundMenuBuilder builder) {
    m_background_menu_builder = std::move(builder);
}

void ModifiedFlowchart::clear() { m_scene->clear(); }

}  // namespace korval
