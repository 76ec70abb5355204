#pragma once
// A canvas graph over default settings, with a scratch resource folder holding pictures the test
// draws itself, shown in a real window.

#include "app_shell/prompter.h"
#include "app_shell/settings_constants.h"
#include "canvas/canvas_graph.h"
#include "canvas/edge_item.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"
#include "canvas/node_label.h"
#include "graph/graph_texts.h"
#include "graph/graph_types.h"
#include "support/canvas_checks.h"
#include "support/settings_store.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <gtest/gtest.h>

namespace korval::test {

using nlohmann::ordered_json;

// A picture with fine detail (a checkerboard of two-pixel squares), which shows whether it was
// scaled from the source or from a smaller copy.
inline void draw_picture(const QString& path, QColor colour = QColor(200, 30, 30), int size = 400) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.setPixelColor(x, y, (x / 2 + y / 2) % 2 ? colour : QColor(20, 20, 220));
    ASSERT_TRUE(image.save(path));
}

class CanvasTest : public ::testing::Test {
protected:
    ScratchDir resources;
    ScratchDir user_pictures;
    SettingsStore store;
    std::unique_ptr<CanvasGraph> graph;

    void SetUp() override {
        // Shared words between test names must not raise link relevances.
        store.settings[graph_settings::AUTO_EDGE_CONTEXT] = false;
        make_graph();
    }

    void make_graph() {
        graph.reset();
        graph = std::make_unique<CanvasGraph>(store.view(),
                                              CanvasFolders{resources.path(), user_pictures.path()});
    }

    QString nodes_folder() const { return resources.path() + "/pictures/nodes_backgrounds"; }

    ModifiedFlowchart& chart() { return *graph->flowchart(); }
    NodeItem* item(const QString& name) { return chart().node(name); }

    void show_window() {
        chart().chart_window()->resize(800, 600);
        chart().chart_window()->show();
    }

    ModifiedNode* add(const QString& name, double x = 0, double y = 0, const char* type = "ФИО",
                      ordered_json data = ordered_json::object()) {
        NodeInit init;
        init.position = Position{x, y};
        init.meta = ordered_json{{"type", type}};
        init.data = std::move(data);
        return graph->add_node(name, std::move(init));
    }
};

}  // namespace korval::test
