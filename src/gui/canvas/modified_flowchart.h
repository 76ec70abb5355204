#pragma once
// The canvas controller: the scene of node boxes and lines inside a pannable, zoomable view, and the
// chart window that holds them. The graph window puts the chart window into its canvas area.

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QPoint>

#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QMainWindow;

namespace korval {

class CanvasGraph;

class ModifiedFlowchart : public QObject {
    Q_OBJECT
public:
    explicit ModifiedFlowchart(CanvasGraph* graph);
    ~ModifiedFlowchart() override;

    // The chart window (titled "Flowchart" until the graph window titles it) with the view inside.
    QMainWindow* chart_window();
    QGraphicsView* view();
    QGraphicsScene* scene();

    // Called for a right click without movement on the empty canvas: the click in scene and screen
    // coordinates.
    using BackgroundMenuBuilder = std::function<void(const QPointF& scene_position, const QPoint& screen_position)>;
    void set_background_menu_builder(BackgroundMenuBuilder builder);

    // Removes every canvas node and line.
    void clear();

Q_SIGNALS:
    void selected_nodes_changed();

private:
    CanvasGraph* m_graph;
    // The graph window may re-parent the chart window into its canvas area; then Qt owns it.
    QPointer<QMainWindow> m_chart_window;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    BackgroundMenuBuilder m_background_menu_builder;
};

}  // namespace korval
