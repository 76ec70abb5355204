// The canvas at 10,000 nodes and 20,000 lines, through the real display path: showing, painting
// the whole view and at working zoom, selecting everything, a layout, moving every node, hiding and
// showing all, clearing. Prints the time of each step.

#include "canvas/canvas_graph.h"
#include "canvas/modified_flowchart.h"
#include "graph/graph_texts.h"
#include "graph_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace korval;

namespace {

// Runs the work once and prints the label padded to 44 columns with the time in milliseconds. For
// example, 2,500,000 ns prints as 2.5 ms. Flushing keeps the output in step order even if a later
// step stalls.
double timed(const char* step, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1.0e6;
    std::printf("%-44s %10.1f ms\n", step, ms);
    std::fflush(stdout);
    return ms;
}

// Renders the view into an offscreen image the size of the viewport, so painting is measured
// without a real screen. The painter finishes when it goes out of scope.
void repaint(QGraphicsView* view) {
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    view->render(&painter);
}

}  // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform only when none is set, so the run needs no display. A value set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The node count comes from the first argument and defaults to 10,000. The line count is
    // always twice the node count.
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int edges = nodes * 2;

    bench::BenchSettings settings;
    QTemporaryDir resources;  // no pictures: the plain look, as from the 100th node on anyway
    CanvasGraph graph(settings.view(), CanvasFolders{resources.path(), resources.path() + "/user"});
    ModifiedFlowchart& chart = *graph.flowchart();
    // A fixed window size keeps the viewport, and with it the image that repaint renders, the same
    // from run to run.
    chart.chart_window()->resize(1600, 1000);
    chart.chart_window()->show();
    // Lets the window finish showing before any step is timed.
    QApplication::processEvents();

    bench::Sequence random;
    QStringList names;
    for (int i = 0; i < nodes; ++i) names.push_back(QStringLiteral("Объект номер %1").arg(i));
    const char* types[] = {"ФИО", "Компания", "ИНН ЮЛ", "Адрес"};
    std::printf("%d nodes, %d lines\n", nodes, edges);

    timed("show nodes", [&] {
        for (int i = 0; i < nodes; ++i) {
            NodeInit init;
            // Nodes sit on a grid 100 columns wide with 400 units between them. For example, node
            // 250 goes to (20000, 800), and 10,000 nodes span 0..39,600 on both axes.
            init.position = Position{(i % 100) * 400.0, (i / 100) * 400.0};
            init.meta = nlohmann::ordered_json{{"type", types[i % 4]}};
            graph.add_node(names[i], std::move(init));
        }
    });
    timed("show lines", [&] {
        int made = 0;
        // Draws continue until exactly edges lines exist. A pair is skipped when it joins a node
        // to itself or is already linked, so the number of draws can exceed edges.
        while (made < edges) {
            const int a = static_cast<int>(random.next() % nodes);
            const int b = static_cast<int>(random.next() % nodes);
            if (a == b || graph.graph().has_edge(names[a], names[b])) continue;
            graph.add_edge(names[a], names[b]);
            ++made;
        }
    });
    timed("first event pass", [] { QApplication::processEvents(); });
    timed("fit view", [&] { graph.fit_view(); });
    timed("full-view repaint", [&] { repaint(chart.view()); });
    // The second repaint is timed separately so it can be compared with the first.
    timed("full-view repaint (again)", [&] { repaint(chart.view()); });
    timed("repaint at working zoom", [&] {
        chart.view()->resetTransform();
        chart.view()->scale(0.5, 0.5);
        // The point (20000, 20000) is the middle of the grid for the default 10,000 nodes.
        chart.view()->centerOn(20000, 20000);
        repaint(chart.view());
    });
    timed("select all", [&] { graph.select_all_nodes(); });
    timed("event pass after selecting", [] { QApplication::processEvents(); });
    timed("clear selection", [&] { chart.clear_selection(); });
    timed("layout (circular) with view fit", [&] { graph.redistribute_nodes(graph_layouts::CIRCULAR); });
    timed("move all nodes", [&] {
        // begin_batch and end_batch bracket the whole set of moves and must be called as a pair.
        chart.begin_batch();
        for (const QString& name : names) {
            // Each node moves by (+150, -90) from where the circular layout left it.
            const Position at = graph.get_node(name)->position();
            graph.update_node_position(name, Position{at.x + 150.0, at.y - 90.0});
        }
        chart.end_batch();
    });
    timed("event pass after moving", [] { QApplication::processEvents(); });
    timed("full-view repaint after moving", [&] { repaint(chart.view()); });
    timed("hide all", [&] { graph.hide_all_nodes(); });
    timed("show all (nodes)", [&] { graph.show_all_nodes(); });
    // Adds the lines back from the graph's adjacency. Each pair is taken once, when name sorts
    // before neighbor.
    timed("lines back", [&] {
        for (const auto& [name, entry] : graph.graph().nodes())
            for (const auto& [neighbor, edge] : entry.adjacency)
                if (name < neighbor) graph.add_edge(name, neighbor);
    });
    timed("clear", [&] { graph.clear_graph(); });
    // Reuses the first 2,000 names, so this step needs at least 2,000 nodes.
    timed("add 2,000 nodes on one spot (each placed free)", [&] {
        for (int i = 0; i < 2000; ++i) {
            NodeInit init;
            init.position = Position{0.0, 0.0};
            init.meta = nlohmann::ordered_json{{"type", types[i % 4]}};
            graph.add_node(names[i], std::move(init));
        }
    });
    timed("clear again", [&] { graph.clear_graph(); });
    timed("event pass after clearing", [] { QApplication::processEvents(); });
    return 0;
}
