// Lines: style by relevance and group count, labels, drawing, deleting, paths.

#include "canvas_fixture.h"

#include "canvas/edge_label.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>

namespace korval::test {
namespace {

TEST_F(CanvasTest, LinesAreStyledByRelevance) {
    struct Case {
        double relevance;
        double width;
        QColor colour;
    };
    // Relevances 0.7 and 0.9 share one style; 0.5 keeps the width of 1.5 but takes another colour;
    // 0.4 and 0.1 get the thinner grey pen. Values between these cases are not probed.
    const Case cases[] = {
        {0.7, 1.5, QColor(154, 205, 50)}, {0.9, 1.5, QColor(154, 205, 50)}, {0.5, 1.5, QColor(0, 0, 139)},
        {0.4, 0.5, QColor(80, 80, 80)},   {0.1, 0.5, QColor(80, 80, 80)},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString a = QString("a%1").arg(i);
        // i is bumped between the two names, so case 0 places a0 at (0,400) and b0 at (600,400),
        // and each case gets its own row 400 units lower.
        const QString b = QString("b%1").arg(i++);
        add(a, 0, i * 400.0);
        add(b, 600, i * 400.0);
        // Relevance goes in the edge data under RELEVANCE, and the pen is read right after
        // add_edge, so the style is set when the line is created.
        graph->add_edge(a, b, QString(), ordered_json{{"RELEVANCE", c.relevance}});
        EdgeItem* line = graph->connection(a, b);
        ASSERT_NE(line, nullptr);
        EXPECT_DOUBLE_EQ(line->pen().widthF(), c.width) << c.relevance;
        EXPECT_EQ(line->pen().color(), c.colour) << c.relevance;
    }
}

TEST_F(CanvasTest, ALineToAGroupCountsItsMemberLinks) {
    add("single", 0, 0);
    // The members start as ordinary nodes. Only m1 and m2 get links with text from single; m3 has
    // no link to single.
    for (const char* member : {"m1", "m2", "m3"}) add(member, 0, 0, "ИНН ЮЛ");
    graph->add_edge("single", "m1", QString("first"), ordered_json{{"RELEVANCE", 0.8}});
    graph->add_edge("single", "m2", QString("second"), ordered_json{{"RELEVANCE", 0.5}});
    NodeInit init;
    init.position = Position{600, 0};
    init.meta = ordered_json{{"type", "ИНН ЮЛ"}, {"grouped", true}};
    graph->add_node("group", std::move(init));
    for (const char* member : {"m1", "m2", "m3"}) {
        graph->hide_node(member);
        // Each member is hidden and folded into the group together with its neighbour list, so the
        // group knows which links its members had.
        graph->add_group_member("group", member, graph->get_node_neighbors(member));
    }
    graph->add_edge("single", "group", QString());
    // After this call with nullopt only the pen is checked; the label is checked after the later
    // call with an empty string.
    graph->format_edge("single", "group", std::nullopt);
    EdgeItem* line = graph->connection("single", "group");
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->pen().widthF(), 5.0);
    EXPECT_EQ(line->pen().color(), QColor(154, 205, 50));
    graph->format_edge("single", "group", QString());
    ASSERT_NE(line->label(), nullptr);
    EXPECT_EQ(line->label()->font().family(), "Arial");
    EXPECT_EQ(line->label()->font().pointSize(), 16);
    // Two member links lead from single into the group, giving a count of 2 and a shown text
    // ending in " (2)". actual_text joins the link texts with <br> in the order they were added.
    EXPECT_EQ(line->label()->count(), 2);
    EXPECT_TRUE(line->label()->toPlainText().endsWith(" (2)")) << line->label()->toPlainText().toStdString();
    EXPECT_EQ(line->label()->actual_text(), "first<br>second");
}

TEST_F(CanvasTest, ALongEdgeTextIsShortenedOnTheLabel) {
    add("a", 0, 0);
    add("b", 600, 0);
    // With 250 characters, the label shows the first 100 followed by "...", while actual_text
    // keeps all 250.
    const QString text(250, QLatin1Char('t'));
    graph->add_edge("a", "b", text);
    EdgeLabel* label = graph->connection("a", "b")->label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toPlainText(), text.left(100) + "...");
    EXPECT_EQ(label->actual_text(), text);
    EXPECT_EQ(label->font().pointSize(), 14);
}

TEST_F(CanvasTest, AnExistingLineKeepsItsLabel) {
    add("a", 0, 0);
    add("b", 600, 0);
    graph->add_edge("a", "b", QString("first"));
    EdgeLabel* label = graph->connection("a", "b")->label();
    // A second add_edge between the same pair reuses the existing line, keeping its label object
    // and its first text.
    graph->add_edge("a", "b", QString("second"));
    EXPECT_EQ(graph->connection("a", "b")->label(), label);
    EXPECT_EQ(label->toPlainText(), "first");
}

TEST_F(CanvasTest, ADrawnLineCreatesTheModelLinkFromWhereTheDragStarted) {
    show_window();
    add("X", 0, 0);
    add("Y", 1000, 0);
    QGraphicsView* view = chart().view();
    view->resetTransform();
    // Scale 0.3, centred between the nodes, keeps both boxes and both mapped points inside the
    // viewport.
    view->scale(0.3, 0.3);
    view->centerOn(600, 100);
    QWidget* viewport = view->viewport();
    const QPoint from = view->mapFromScene(QPointF(60, 60));
    const QPoint to = view->mapFromScene(QPointF(1100, 100));
    // Shift with the left button draws a line. The press lands at (60,60) in X's box and the
    // release at (1100,100) in Y's box.
    send_mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    send_mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    send_mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);

    ASSERT_TRUE(graph->graph().has_edge("X", "Y"));
    const ordered_json& data = graph->get_edge_data("X", "Y");
    EXPECT_EQ(data["FROM"], "X");
    // A drawn line gets relevance 0.49, FROM set to the node the drag began on, and no label.
    EXPECT_DOUBLE_EQ(data["RELEVANCE"].get<double>(), 0.49);
    EdgeItem* line = graph->connection("X", "Y");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->label(), nullptr);
    EXPECT_EQ(line->source(), item("X"));
}

TEST_F(CanvasTest, DeleteRemovesOnlyASelectedLineWithItsModelLink) {
    add("a", 0, 0);
    add("b", 600, 0);
    graph->add_edge("a", "b");
    EdgeItem* line = graph->connection("a", "b");
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The first Delete arrives while the line is unselected and must leave both the canvas line
    // and the model link in place.
    chart().edge_key_pressed(line, &del);
    EXPECT_EQ(graph->connection("a", "b"), line);
    EXPECT_TRUE(graph->graph().has_edge("a", "b"));

    // Once edge_pressed has selected the line, the same Delete removes it from the canvas, the
    // model and the chart's selection.
    chart().edge_pressed(line, false);
    EXPECT_TRUE(line->isSelected());
    chart().edge_key_pressed(line, &del);
    EXPECT_EQ(graph->connection("a", "b"), nullptr);
    EXPECT_FALSE(graph->graph().has_edge("a", "b"));
    EXPECT_TRUE(chart().selected().isEmpty());
}

TEST_F(CanvasTest, MovingANodeRedrawsItsLines) {
    add("a", 0, 0);
    add("b", 600, 0);
    graph->add_edge("a", "b");
    EdgeItem* line = graph->connection("a", "b");
    item("b")->setPos(600, 800);
    // The ends are the box middles, each at its position plus (100,100). With a at (0,0) and b
    // moved to (600,800), the line runs from (100,100) to (700,900). The shape follows the move
    // too, so the midpoint (400,500) lies inside it.
    EXPECT_EQ(line->line(), QLineF(QPointF(100, 100), QPointF(700, 900)));
    EXPECT_TRUE(line->shape().contains(QPointF(400, 500)));
}

TEST_F(CanvasTest, AFoundPathIsShownWithItsLinesSelected) {
    add("a", 0, 0);
    add("b", 600, 0);
    add("c", 1200, 0);
    add("d", 1800, 0);
    graph->add_edge("c", "d");
    graph->select_node("a");
    // Adding the path clears the node selection made just before it and selects only the path's
    // lines; c–d, added earlier, stays unselected.
    graph->add_nodes_path({"a", "b", "c"});
    EXPECT_EQ(graph->get_selected_nodes_names(), QStringList{});
    EXPECT_TRUE(graph->connection("a", "b")->isSelected());
    EXPECT_TRUE(graph->connection("b", "c")->isSelected());
    EXPECT_FALSE(graph->connection("c", "d")->isSelected());
}

TEST_F(CanvasTest, HidingANodeTakesItsLinesAlong) {
    add("a", 0, 0);
    add("b", 600, 0);
    graph->add_edge("a", "b");
    // hide_edge and show_edge toggle the same line item. Hiding a node instead removes its lines
    // from the other node's list, and show_hidden_node brings the line back.
    graph->hide_edge("a", "b");
    EXPECT_FALSE(graph->connection("a", "b")->isVisible());
    graph->show_edge("a", "b");
    EXPECT_TRUE(graph->connection("a", "b")->isVisible());
    graph->hide_node("b");
    EXPECT_TRUE(item("a")->edges().isEmpty());
    graph->show_hidden_node("b");
    EXPECT_NE(graph->connection("a", "b"), nullptr);
}

}  // namespace
}  // namespace korval::test
