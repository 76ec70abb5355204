// Node boxes: labels, renaming, pictures, selection and the view.

#include "canvas_fixture.h"

#include "canvas/node_pictures.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace korval::test {
namespace {

TEST_F(CanvasTest, LabelShowsFortyCharactersAndEscapesNothingAway) {
    // Forty characters is the longest name shown in full. The '<' at the end checks that the
    // character reaches the shown text instead of being taken as markup.
    const QString forty = QString(39, QLatin1Char('a')) + "<";
    const QString forty_one = forty + "b";
    add(forty);
    add(forty_one);
    EXPECT_EQ(item(forty)->label()->toPlainText(), forty);
    // Forty-one characters show the first forty plus "...", while full_name keeps the whole name.
    EXPECT_EQ(item(forty_one)->label()->toPlainText(), forty + "...");
    EXPECT_EQ(item(forty_one)->full_name(), forty_one);
}

TEST_F(CanvasTest, LeavingAShortenedLabelUnchangedRenamesNothing) {
    const QString name = QString(45, QLatin1Char('n'));
    add(name);
    NodeItem* node = item(name);
    // Focusing shows the full 45-character name for editing. The change call that follows, with no
    // edit made, must neither rename nor drop the node.
    chart().node_label_focused(node);
    EXPECT_EQ(node->label()->toPlainText(), name);
    chart().node_label_changed(node);
    QApplication::processEvents();
    // Once pending events have run, the label is cut back to 40 characters plus "...".
    EXPECT_EQ(node->label()->toPlainText(), name.left(40) + "...");
    EXPECT_TRUE(graph->has_node(name));
    EXPECT_EQ(graph->get_visualized_nodes(), QStringList{name});
}

TEST_F(CanvasTest, EditingALabelRenamesTheNode) {
    add("old");
    NodeItem* node = item("old");
    chart().node_label_focused(node);
    // The text is set between focus and change, as typing would do. The rename takes effect only
    // after pending events run, hence the checks follow processEvents.
    node->label()->setPlainText("new");
    chart().node_label_changed(node);
    QApplication::processEvents();
    EXPECT_FALSE(graph->has_node("old"));
    EXPECT_TRUE(graph->has_node("new"));
    EXPECT_EQ(graph->get_visualized_nodes(), QStringList{"new"});
    EXPECT_EQ(item("new")->full_name(), "new");
}

TEST_F(CanvasTest, RenamingOntoAnExistingNodeLeavesOneCanvasNode) {
    add("first", 0, 0);
    add("second", 500, 0);
    // Renaming onto a name that is already present leaves a single canvas node named second, with
    // its label matching.
    graph->rename_node("first", "second");
    EXPECT_EQ(graph->get_visualized_nodes(), QStringList{"second"});
    EXPECT_EQ(chart().node_count(), 1);
    EXPECT_EQ(item("second")->label()->toPlainText(), "second");
}

// Pixels of the label drawn at a scale: how many are not white, how many have the highlight green,
// and the rectangle of the dark ones (the letters).
struct LabelPixels {
    int ink = 0;
    int green = 0;
    // Starts as a null rectangle. Uniting one-pixel rectangles grows it to the bounds of the dark
    // pixels, and it stays null if there are none.
    QRect letters;
};

// Paints the label alone into an 800×200 white image at the given scale, using a default style
// option. Any non-white pixel counts as ink, exactly (167,242,167) counts as green, and a pixel
// with lightness under 128 widens the letters rectangle. The painter is scoped so that painting
// ends before the pixels are read.
LabelPixels draw_label(NodeLabel* label, double scale) {
    QImage image(800, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        QStyleOptionGraphicsItem option;
        label->paint(&painter, &option, nullptr);
    }
    LabelPixels pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour != QColor(Qt::white)) ++pixels.ink;
            if (colour == QColor(167, 242, 167)) ++pixels.green;
            if (colour.lightness() < 128) pixels.letters |= QRect(x, y, 1, 1);
        }
    return pixels;
}

TEST_F(CanvasTest, LabelIsDrawnUnlessZoomedFarOutAndHighlightShowsTheWholeName) {
    const QString name = QString(45, QLatin1Char('w'));
    add(name);
    NodeLabel* label = item(name)->label();
    EXPECT_GT(draw_label(label, 1.0).ink, 0);
    EXPECT_EQ(draw_label(label, 1.0).green, 0);
    // At scale 0.02 nothing is drawn.
    EXPECT_EQ(draw_label(label, 0.02).ink, 0);
    // Zoomed out to where its own letters would be five pixels high, it stays readable: letters
    // about as high as at a scale of one half. Alone it may spread beyond its node's room; with a
    // node beside it, it takes at most half the space between them on either side.
    const LabelPixels far = draw_label(label, 0.25);
    const LabelPixels half = draw_label(label, 0.5);
    // One pixel of slack covers rounding between the two renderings.
    EXPECT_GE(far.letters.height(), half.letters.height() - 1);
    // Standing alone, the letters at 0.25 spread wider than the node's own room: 200 plus a border
    // on each side, times 0.25.
    EXPECT_GT(far.letters.width(), (200 + 2 * NODE_BORDER_X) * 0.25);
    // Asked for x = 280, the neighbour may be moved off the first node. Its real x is read back
    // and must lie past the 200-wide box.
    add("сосед", 280, 0);
    const double beside = item("сосед")->pos().x();
    ASSERT_GT(beside, 200.0);
    // The label must fit within the distance to the neighbour at scale 0.25, plus a pixel, and be
    // narrower than it was when it stood alone.
    EXPECT_LE(draw_label(label, 0.25).letters.width(), beside * 0.25 + 1);
    EXPECT_LT(draw_label(label, 0.25).letters.width(), far.letters.width());

    // Highlighting puts the green behind the label and shows the full, unshortened name.
    graph->change_label_color(name);
    EXPECT_EQ(label->toPlainText(), name);
    EXPECT_GT(draw_label(label, 1.0).green, 0);

    graph->hide_node_label(name);
    EXPECT_FALSE(label->isVisible());
    graph->show_node_label(name);
    EXPECT_TRUE(label->isVisible());
}

TEST_F(CanvasTest, LabelFontFollowsTheNodeSize) {
    add("sized");
    NodeItem* node = item("sized");
    const int before = node->label()->font().pointSize();
    const double width = node->label()->natural_rect().width();
    // Doubling the box doubles the font point size exactly, which widens the label's natural
    // rectangle while leaving the text as it was.
    graph->change_node_size("sized", node->box_size() * 2);
    EXPECT_EQ(node->label()->font().pointSize(), before * 2);
    EXPECT_GT(node->label()->natural_rect().width(), width);
    EXPECT_EQ(node->label()->toPlainText(), "sized");
}

TEST_F(CanvasTest, ClickingIntoALabelEditsTheWholeNameAndLeavingRenames) {
    const QString name = QString(45, QLatin1Char('e'));
    add(name);
    show_window();
    // The window is made active and the scene checked to be active before any click is sent.
    QApplication::setActiveWindow(chart().chart_window());
    ASSERT_TRUE(chart().scene()->isActive());
    NodeItem* node = item(name);
    NodeLabel* label = node->label();
    chart().view()->centerOn(label);
    // The click point is the centre of the label's natural rectangle, mapped from label to scene
    // to viewport coordinates.
    const QPoint at = chart().view()->mapFromScene(label->mapToScene(label->natural_rect().center()));
    send_mouse(chart().view()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send_mouse(chart().view()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(label->editing());
    EXPECT_EQ(label->toPlainText(), name);
    // While editing, the label's natural rectangle is three node widths wide.
    EXPECT_EQ(label->natural_rect().width(), node->boundingRect().width() * 3);

    // Leaving without a change shows the shortened name again.
    chart().scene()->setFocusItem(nullptr);
    // Clearing the scene's focus item ends editing, and pending events then run the end-of-edit
    // handling.
    QApplication::processEvents();
    EXPECT_FALSE(label->editing());
    EXPECT_EQ(label->toPlainText(), name.left(40) + "...");
    EXPECT_TRUE(graph->has_node(name));

    send_mouse(chart().view()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send_mouse(chart().view()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(label->editing());
    label->setPlainText("edited");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return is sent to the scene, which passes it to the focused label; after pending events the
    // node carries the edited name.
    QApplication::sendEvent(chart().scene(), &enter);
    QApplication::processEvents();
    EXPECT_FALSE(graph->has_node(name));
    EXPECT_EQ(graph->get_visualized_nodes(), QStringList{"edited"});
    EXPECT_EQ(item("edited")->label()->toPlainText(), "edited");
}

TEST_F(CanvasTest, PicturesStopAtTheHundredthCanvasNode) {
    // The ФИО picture exists, so only the node count decides whether the new node gets it.
    draw_picture(nodes_folder() + "/ФИО.png");
    // The graph is rebuilt for each round. With 98 nodes before it, new is the 99th and gets the
    // picture; with 99 before it, new is the 100th and gets none.
    for (const int before : {98, 99}) {
        make_graph();
        for (int i = 0; i < before; ++i) add(QString("n%1").arg(i), i * 300.0, 0);
        // x = -300 keeps new left of the row at 0, 300, 600 and onwards.
        add("new", -300, 0);
        EXPECT_EQ(item("new")->has_picture(), before == 98) << before << " nodes before";
        // Nodes added before the limit keep their pictures.
        EXPECT_TRUE(item("n0")->has_picture());
    }
}

TEST_F(CanvasTest, MissingPicturesFallBackToTheDefaultThenToThePlainLook) {
    // No picture file exists yet, neither for the type nor as a default, so the node shows no
    // picture.
    add("no type picture");
    EXPECT_FALSE(item("no type picture")->has_picture());

    // With pictures/icon.png drawn and the graph rebuilt, a type that has no picture of its own
    // gets that icon.
    draw_picture(resources.path() + "/pictures/icon.png");
    make_graph();
    add("default", 0, 0, "ИНН ЮЛ");
    EXPECT_EQ(item("default")->picture(), resources.path() + "/pictures/icon.png");

    // A user-defined type gets a copy of the user-type picture in the writable folder.
    draw_picture(nodes_folder() + "/Пользовательский.png", QColor(10, 200, 10));
    // Авто is registered in the settings as a custom type with no attributes; the graph is rebuilt
    // so that it knows the type.
    store.custom_types["Авто"] = ordered_json{{"name", "Авто"}, {"attributes", ordered_json::array()}};
    make_graph();
    add("car", 0, 0, "Авто");
    // The copy is made in the user pictures folder under the type's name, and the resource folder
    // gets no file for it.
    EXPECT_EQ(item("car")->picture(), user_pictures.path() + "/Авто.png");
    EXPECT_TRUE(QFileInfo::exists(user_pictures.path() + "/Авто.png"));
    EXPECT_FALSE(QFileInfo::exists(nodes_folder() + "/Авто.png"));
}

TEST_F(CanvasTest, ANodeWhoseIconIsGoneShowsItsTypePictureAndLosesTheIcon) {
    draw_picture(nodes_folder() + "/ФИО.png");
    // ICON points to a file in the resources folder that was never drawn.
    add("person", 0, 0, "ФИО", ordered_json{{"ICON", utf8(resources.file("gone.png"))}});
    EXPECT_EQ(item("person")->picture(), nodes_folder() + "/ФИО.png");
    // The missing icon is also removed from the node's model data, not only passed over on the
    // canvas.
    EXPECT_FALSE(graph->get_node("person")->data().contains("ICON"));
}

TEST_F(CanvasTest, ShrinkingAndGrowingKeepsTheFullPicture) {
    const QString path = nodes_folder() + "/ФИО.png";
    draw_picture(path);
    add("person");
    // The normal brush's texture at the start, kept for comparison after shrinking and growing
    // back.
    const QImage fresh = item("person")->brushes()->normal.textureImage();
    graph->change_node_size("person", 100);
    EXPECT_EQ(item("person")->boundingRect(), QRectF(0, 0, 100, 100));
    // At size 100 the box and its texture are both 100 by 100.
    EXPECT_EQ(item("person")->brushes()->normal.textureImage().size(), QSize(100, 100));
    graph->change_node_size("person", 200);
    // Growing back to 200 gives exactly the first texture, so it was scaled again from the source
    // file. The checkerboard of two-pixel squares makes a copy that was scaled down and then up
    // again differ, as the next check shows.
    EXPECT_EQ(item("person")->brushes()->normal.textureImage(), fresh);
    // What the earlier rescaling of the current texture would have given differs.
    const QImage coarse = fresh.scaled(100, 100).scaled(200, 200);
    EXPECT_NE(coarse, fresh);
}

TEST_F(CanvasTest, PartialDeselectionUpdatesTheSelectionAndReports) {
    add("a", 0, 0);
    add("b", 400, 0);
    // From here on, the spy counts each selected_nodes_changed emission.
    QSignalSpy changes(&chart(), &ModifiedFlowchart::selected_nodes_changed);
    graph->select_all_nodes();
    EXPECT_EQ(changes.count(), 1);
    // Deselecting an item directly, without going through the graph, must still emit once more and
    // update the chart's selection.
    item("a")->setSelected(false);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(chart().selected().size(), 1);
    EXPECT_EQ(graph->get_selected_nodes_names(), QStringList{"b"});
}

TEST_F(CanvasTest, BulkSelectionReportsOnceAndSelectsTheLines) {
    // A chain of 50 nodes, 300 apart, with 49 lines between neighbours.
    for (int i = 0; i < 50; ++i) add(QString("n%1").arg(i), i * 300.0, 0);
    for (int i = 1; i < 50; ++i) graph->add_edge(QString("n%1").arg(i - 1), QString("n%1").arg(i));
    QSignalSpy changes(&chart(), &ModifiedFlowchart::selected_nodes_changed);
    graph->select_all_nodes();
    // select_all_nodes emits once for the whole batch and also selects every line, giving 99
    // selected items, 50 of them nodes.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(chart().selected().size(), 50 + 49);
    EXPECT_EQ(graph->get_selected_nodes_names().size(), 50);
}

TEST_F(CanvasTest, RightDragSelectsTopLeftCornersInsideAndKeepsTheEarlierSelection) {
    show_window();
    // Far off and selected beforehand: the right drag must add to this selection, not replace it.
    add("earlier", -3000, -3000);
    add("inside", 0, 0);
    add("corner outside", -190, 260);  // its box reaches into the area, its corner does not
    add("far", 2000, 2000);
    graph->select_node("earlier");
    QGraphicsView* view = chart().view();
    view->resetTransform();
    // At scale 0.25 around the origin, both drag points from (300,300) to (-100,-100) fall inside
    // the 800×600 viewport.
    view->scale(0.25, 0.25);
    view->centerOn(0, 0);
    QWidget* viewport = view->viewport();
    // Dragged from the lower right to the upper left: any direction works.
    const QPoint from = view->mapFromScene(QPointF(300, 300));
    const QPoint to = view->mapFromScene(QPointF(-100, -100));
    send_mouse(viewport, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    send_mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
    send_mouse(viewport, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    // Only top-left corners count. inside at (0,0) is in the area; corner outside at (-190,260)
    // has its x left of -100; far at (2000,2000) lies beyond it. earlier stays selected from
    // before.
    EXPECT_EQ(graph->get_selected_nodes_names(), (QStringList{"earlier", "inside"}));
}

// Real clicks through the viewport of a shown window: wherever a click lands in a node's box (its
// middle, where lines are drawn from, included), and however often, it selects the node.
TEST_F(CanvasTest, EveryClickOnANodeSelectsIt) {
    // Only ФИО.png is drawn, and the graph is rebuilt after it so that the ФИО nodes carry the
    // picture.
    draw_picture(nodes_folder() + "/ФИО.png");
    make_graph();
    show_window();
    const QStringList names{"Иванов Иван", "ООО Ромашка", "Петров Петр", "Сидоров"};
    // Nodes 400 apart alternate between y 0 and 300, and between the types ФИО and Компания.
    for (int i = 0; i < names.size(); ++i) add(names[i], i * 400.0, (i % 2) * 300.0, i % 2 ? "Компания" : "ФИО");
    for (int i = 1; i < names.size(); ++i) graph->add_edge(names[i - 1], names[i]);
    graph->fit_view();
    QApplication::processEvents();
    QGraphicsView* view = chart().view();
    QWidget* viewport = view->viewport();
    // A spot below and left of all nodes. Clicking it clears the selection before each trial, and
    // the assert checks that nothing lies there.
    const QPoint empty = view->mapFromScene(QPointF(-150, 450));
    ASSERT_EQ(view->itemAt(empty), nullptr);
    // Points of the box, in box units: the middle, near it, and towards every corner.
    const QPointF spots[] = {{100, 100}, {104, 97}, {95, 102}, {30, 30}, {170, 40}, {40, 150}, {160, 160}};
    int clicks = 0;
    // Three rounds over 4 names and 7 spots. The first two rounds use QTest::mouseClick; the third
    // sends separate press and release events.
    for (int round = 0; round < 3; ++round) {
        for (const QString& name : names) {
            for (const QPointF& spot : spots) {
                SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(name).arg(spot.x()).arg(spot.y()).toStdString());
                QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, empty);
                ASSERT_TRUE(graph->get_selected_nodes_names().isEmpty());
                const QPoint at = view->mapFromScene(item(name)->mapToScene(spot));
                // The pointer comes over the node first (it is drawn hovered), then clicks.
                send_mouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
                // The move alone must mark the node hovered before any button goes down.
                EXPECT_TRUE(item(name)->hovered());
                if (round == 2) {
                    send_mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                    send_mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                } else {
                    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
                }
                EXPECT_EQ(graph->get_selected_nodes_names(), QStringList{name});
                ++clicks;
            }
        }
    }
    // 3 × 4 × 7 = 84, which shows that no trial was skipped.
    EXPECT_EQ(clicks, 3 * 4 * 7);
    // A click selects without taking the selection from the others.
    const QPoint first = view->mapFromScene(item(names[0])->mapToScene(QPointF(50, 50)));
    const QPoint second = view->mapFromScene(item(names[1])->mapToScene(QPointF(50, 50)));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, second);
    // After the selection is cleared, plain clicks on two nodes leave both of them selected.
    EXPECT_EQ(graph->get_selected_nodes_names(), (QStringList{names[0], names[1]}));
}

// A line is still drawn from a node's middle when the pointer is dragged from there.
TEST_F(CanvasTest, DraggingFromTheMiddleOfANodeDrawsALine) {
    show_window();
    add("a", 0, 0);
    add("b", 600, 0);
    graph->fit_view();
    QApplication::processEvents();
    QGraphicsView* view = chart().view();
    QWidget* viewport = view->viewport();
    // The drag starts at a's middle, (100,100), and ends at b's middle, (700,100), with a move
    // halfway between.
    const QPoint from = view->mapFromScene(QPointF(100, 100));
    const QPoint to = view->mapFromScene(QPointF(700, 100));
    send_mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(graph->connection("a", "b"), nullptr);
    EXPECT_TRUE(graph->graph().has_edge("a", "b"));
    // Node a stays at its position: the drag drew a line and did not move the node.
    EXPECT_EQ(item("a")->pos(), QPointF(0, 0));
}

// New nodes never cover a node that is there already, wherever they are asked to go.
TEST_F(CanvasTest, NewNodesNeverCoverExistingOnes) {
    show_window();
    add("Документ", 0, 0, "Документ");
    // Thirteen nodes are all asked for (0,0); each one after the first must be placed clear of the
    // others.
    for (int i = 0; i < 12; ++i) add(QStringLiteral("Объект %1").arg(i), 0, 0);
    // No place given: the middle of the view, taken already.
    NodeInit unplaced;
    unplaced.meta = ordered_json{{"type", "ФИО"}};
    // Two nodes with no position given: the middle of the view is already taken, so they go
    // elsewhere too.
    graph->add_node("Без места", unplaced);
    graph->add_node("Без места 2", unplaced);
    EXPECT_EQ(overlapping_nodes(chart()), QStringList());
    // The first keeps its place, the model knows where the others went.
    EXPECT_EQ(item("Документ")->pos(), QPointF(0, 0));
    for (const auto& [name, node] : chart().nodes())
        EXPECT_EQ(graph->get_node(name)->position(), (Position{node->pos().x(), node->pos().y()})) << name.toStdString();
    // They stay near the spot asked for: thirteen rooms fit in a square of four.
    for (int i = 0; i < 12; ++i) EXPECT_LT(QLineF(item(QStringLiteral("Объект %1").arg(i))->pos(), QPointF()).length(), 1300.0);

    // A graph read from a file is drawn as it was saved, even where its nodes overlap.
    const ordered_json saved = ordered_json::parse(R"({"nodes": {
        "a": {"content": {"meta": {"type": "ФИО"}, "data": {}}, "position": [50, 60]},
        "b": {"content": {"meta": {"type": "ФИО"}, "data": {}}, "position": [50, 60]}},
        "edges": [], "visualized": ["a", "b"]})");
    // Both saved nodes sit at (50,60) and are drawn there unchanged. Loading does not move nodes
    // apart the way adding does.
    ASSERT_TRUE(graph->load_graph(saved));
    EXPECT_EQ(item("a")->pos(), QPointF(50, 60));
    EXPECT_EQ(item("b")->pos(), QPointF(50, 60));
}

TEST_F(CanvasTest, RightClickOnTheEmptyCanvasAsksForTheBackgroundMenu) {
    show_window();
    // Starts far away, so a builder that never runs leaves the final check failing.
    QPointF asked_at(1e9, 1e9);
    chart().set_background_menu_builder([&](const QPointF& scene, const QPoint&) { asked_at = scene; });
    QGraphicsView* view = chart().view();
    const QPoint at = view->viewport()->rect().center();
    send_mouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    send_mouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    // The scene point handed to the builder must lie within one unit of the clicked viewport point
    // mapped to the scene.
    EXPECT_LT(QLineF(asked_at, view->mapToScene(at)).length(), 1.0);
}

TEST_F(CanvasTest, FittingShowsEveryNodeWithAMargin) {
    show_window();
    add("small", 0, 0);
    add("far right", 20000, 0);
    // Nodes out at x 20000 and y 9000 force the fit to zoom far out.
    add("far down", 5000, 9000);
    graph->fit_view();
    QGraphicsView* view = chart().view();
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (const char* name : {"small", "far right", "far down"}) {
        const QRectF box = item(name)->sceneBoundingRect();
        // Each box, grown by 100 on every side, must lie inside the visible scene rectangle.
        EXPECT_TRUE(shown.contains(box.adjusted(-100, -100, 100, 100))) << name;
    }
}

TEST_F(CanvasTest, HidingKeepsThePlaceAndLayoutsMoveTheBoxes) {
    add("a", 10, 20);
    item("a")->setPos(300, 400);
    // Hiding removes the box from the canvas, yet the model keeps the moved position (300,400),
    // not the (10,20) given at creation.
    graph->hide_node("a");
    EXPECT_EQ(chart().node_count(), 0);
    EXPECT_EQ(graph->get_node("a")->position(), (Position{300, 400}));
    graph->show_node("a");
    EXPECT_EQ(item("a")->pos(), QPointF(300, 400));
    // update_node_position moves a box that is shown, straight away.
    graph->update_node_position("a", Position{-5, 7});
    EXPECT_EQ(item("a")->pos(), QPointF(-5, 7));
}

TEST_F(CanvasTest, ChangingAGroupTypeShowsTheNewGroupPicture) {
    draw_picture(nodes_folder() + "/ИНН_ЮЛ__группа_.png");
    // One picture for each group type, the second in another colour.
    draw_picture(nodes_folder() + "/ОГРН__группа_.png", QColor(0, 150, 0));
    add("m1", 0, 0, "ИНН ЮЛ");
    NodeInit init;
    init.position = Position{400, 0};
    init.meta = ordered_json{{"type", "ИНН ЮЛ"}, {"grouped", true}};
    graph->add_node("group", std::move(init));
    graph->add_group_member("group", "m1", {});
    EXPECT_EQ(item("group")->picture(), nodes_folder() + "/ИНН_ЮЛ__группа_.png");
    // Changing the group's type picks the new type's group picture and also gives the member m1
    // the new type.
    graph->change_node_type("group", "ОГРН");
    ASSERT_NE(item("group"), nullptr);
    EXPECT_EQ(item("group")->picture(), nodes_folder() + "/ОГРН__группа_.png");
    EXPECT_EQ(graph->get_node("m1")->type(), "ОГРН");
}

// Answers the path question with depth 5 and exit_code 1, and remembers which types it was
// offered; every other prompt is declined or answered with nothing.
class PathPrompter : public Prompter {
public:
    QStringList asked_types;
    void show_message(MessageKind, const QString&, const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
    std::optional<PathParameters> ask_path_parameters(const QStringList& types) override {
        asked_types = types;
        PathParameters answer;
        answer.exit_code = 1;
        answer.depth = 5;
        return answer;
    }
};

TEST_F(CanvasTest, PathParametersAreAskedOverTheTypesOfTheGraph) {
    add("p", 0, 0, "ФИО");
    add("c", 0, 0, "Компания");
    auto prompter = std::make_shared<PathPrompter>();
    set_current_prompter(prompter);
    const auto answer = graph->get_path_parameters();
    // The prompter is current only around the call and is reset to null right after, so it does
    // not carry over to other tests.
    set_current_prompter(nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->depth, 5);
    // The offered types are those of the graph's nodes, in the order the nodes were added.
    EXPECT_EQ(prompter->asked_types, (QStringList{"ФИО", "Компания"}));
}

}  // namespace
}  // namespace korval::test
