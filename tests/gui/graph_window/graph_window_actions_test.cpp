// The graph window as its user works it: undo through the menu after each kind of action, new
// nodes placed beside (never on) the ones there, an opened graph in view.

#include "graph_window/graph_visualization.h"

#include "app_shell/start_paths.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"
#include "canvas/node_label.h"
#include "graph/graph_texts.h"
#include "search/matches_graph.h"

#include "support/canvas_checks.h"
#include "support/search_environment.h"
#include "support/test_support.h"
#include "support/window_checks.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QMainWindow>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <tuple>

using namespace korval;
using korval::test::entry;
using korval::test::submenu;
using korval::test::wait_for;
using korval::test::overlapping_nodes;
using korval::test::send_mouse;

namespace {

class QuietPrompter : public Prompter {
public:
    QString clipboard;
    std::optional<QString> file_answer;
    void show_message(MessageKind, const QString&, const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
    std::optional<QString> ask_with_buttons(MessageKind, const QString&, const QString&, const QString& yes,
                                            const std::optional<QString>&, const std::optional<QString>&) override {
        return yes;
    }
    QString clipboard_text() override { return clipboard; }
    std::optional<QString> ask_open_file(const QString&, const QString&) override { return file_answer; }
    std::optional<QString> ask_save_file_named(const QString&, const QString&, const QString&) override {
        return file_answer;
    }
};

QStringList node_names(const GraphData& graph) {
    QStringList names;
    for (const auto& [name, node] : graph.graph().nodes()) names.push_back(name);
    return names;
}

QMap<QString, QPointF> canvas_places(GraphVisualization& window) {
    QMap<QString, QPointF> places;
    for (const auto& [name, item] : window.flowchart()->nodes()) places.insert(name, item->pos());
    return places;
}

class GraphWindowActionsTest : public ::testing::Test {
protected:
    GraphWindowActionsTest() {
        qputenv(ENV_TEMP_PATH, temp.path().toUtf8());
        set_current_prompter(prompter);
        env.settings.formats() = nlohmann::ordered_json{{".txt", true}};
    }
    ~GraphWindowActionsTest() override {
        set_current_prompter(nullptr);
        qunsetenv(ENV_TEMP_PATH);
    }

    GraphWindowInputs inputs() { return GraphWindowInputs(GraphSettings(env.settings), SearchSettings::of(env.settings)); }

    std::unique_ptr<GraphVisualization> open_window(GraphWindowInputs given) {
        auto window = std::make_unique<GraphVisualization>(std::move(given));
        window->open_visualization_window();
        return window;
    }
    std::unique_ptr<GraphVisualization> open_window() { return open_window(inputs()); }

    // Waits until the window's background work has ended and the action's end was shown.
    static bool action_done(GraphVisualization& window) {
        return wait_for([&] { return window.workers().empty() && window.status_line()->toPlainText() == "Выполнено"; });
    }

    void write_documents(int count) {
        const char* people[] = {"Иванов Иван Иванович", "Петров Петр Петрович", "Сидорова Анна Сергеевна"};
        for (int i = 0; i < count; ++i)
            env.document(QStringLiteral("документ %1.txt").arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Договор № %1 с ООО «Ромашка», ИНН 7701234567, тел. +7 495 123-45-%2, "
                                        "e-mail office%1@romashka.ru. Ответственный: %3.")
                             .arg(i)
                             .arg(10 + i)
                             .arg(QString::fromUtf8(people[i % 3]))
                             .toUtf8());
    }

    korval::test::SearchEnvironment env;
    korval::test::ScratchDir temp;
    std::shared_ptr<QuietPrompter> prompter = std::make_shared<QuietPrompter>();
};

// Undo through the window's own menu after each kind of action: a node created, a layout, a node
// dragged with the mouse, documents read in the background. The autosave is in the temporary folder
// after each of them.
TEST_F(GraphWindowActionsTest, UndoGoesBackOverEachKindOfAction) {
    auto window = open_window();
    const QString key = *window->autosave_key();
    EXPECT_EQ(QFileInfo(key).absolutePath(), QFileInfo(temp_path()).absoluteFilePath());
    QMenu* actions = submenu(window->menu_bar(), "Действия");
    QAction* undo = entry(actions, "Отменить");
    QMenu* others = submenu(submenu(actions, "Создать"), "Прочие");
    ASSERT_TRUE(undo && others);

    // A node made from the menu, on a fresh window: undone back to the empty graph.
    entry(others, "ФИО")->trigger();
    EXPECT_EQ(node_names(*window), QStringList{"ФИО"});
    EXPECT_TRUE(QFile::exists(key));
    undo->trigger();
    EXPECT_TRUE(node_names(*window).isEmpty());
    EXPECT_EQ(window->flowchart()->node_count(), 0);

    entry(others, "ФИО")->trigger();
    entry(others, "ИНН ЮЛ")->trigger();
    entry(others, "Компания")->trigger();
    EXPECT_EQ(node_names(*window), (QStringList{"ФИО", "ИНН ЮЛ", "Компания"}));
    undo->trigger();
    EXPECT_EQ(node_names(*window), (QStringList{"ФИО", "ИНН ЮЛ"}));
    EXPECT_EQ(window->flowchart()->node_count(), 2);
    // One step back only; saying so.
    undo->trigger();
    EXPECT_EQ(node_names(*window), (QStringList{"ФИО", "ИНН ЮЛ"}));
    EXPECT_TRUE(window->logs()->toPlainText().endsWith("Нет предыдущего сохранения"));

    // A layout from the menu.
    window->add_edge("ФИО", "ИНН ЮЛ");
    entry(others, "Компания")->trigger();
    const QMap<QString, QPointF> before_layout = canvas_places(*window);
    entry(submenu(submenu(window->menu_bar(), "Вид"), "Распределение"), "Круговое распределение")->trigger();
    ASSERT_NE(canvas_places(*window), before_layout);
    EXPECT_TRUE(QFile::exists(key));
    undo->trigger();
    EXPECT_EQ(canvas_places(*window), before_layout);

    // A node dragged with the mouse on the shown window.
    QGraphicsView* view = window->flowchart()->view();
    window->fit_view();
    QApplication::processEvents();
    const QPointF start = window->flowchart()->node("Компания")->pos();
    const QPoint from = view->mapFromScene(start + QPointF(40, 40));
    const QPoint to = from + QPoint(60, 45);
    send_mouse(view->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send_mouse(view->viewport(), QEvent::MouseMove, from + QPoint(20, 15), Qt::NoButton, Qt::LeftButton);
    send_mouse(view->viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send_mouse(view->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_NE(window->flowchart()->node("Компания")->pos(), start);
    undo->trigger();
    EXPECT_EQ(window->flowchart()->node("Компания")->pos(), start);

    // Documents: their nodes at once, their objects when the background reading ends.
    write_documents(2);
    const QStringList before_documents = node_names(*window);
    window->add_documents({env.docs()});
    ASSERT_TRUE(action_done(*window));
    ASSERT_GT(window->graph().node_count(), before_documents.size() + 2u);
    EXPECT_TRUE(QFile::exists(key));
    undo->trigger();
    EXPECT_EQ(node_names(*window), before_documents);
}

// Start code 0 on a folder opens an empty window and adds the folder: ten documents, none on
// another, nor on the objects and groups that follow.
TEST_F(GraphWindowActionsTest, DocumentsOfAFolderLandBesideEachOther) {
    write_documents(10);
    auto window = open_window();
    window->add_documents({env.docs()});
    EXPECT_EQ(window->flowchart()->node_count(), 10);
    EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList());
    ASSERT_TRUE(action_done(*window));
    EXPECT_GT(window->flowchart()->node_count(), 10);
    EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList());
    // And the view shows them all.
    EXPECT_TRUE(window->flowchart()->all_in_view());
}

// "Добавить файлы на схему" and pasted text, where a node stands already.
TEST_F(GraphWindowActionsTest, FilesAndPastedTextLandBesideWhatIsThere) {
    write_documents(6);
    auto window = open_window();
    NodeInit init;
    init.position = Position{0, 0};
    window->add_node("Иванов Иван Иванович", init);
    window->add_node("ООО Ромашка", NodeInit{window->get_view_center_position(), nullptr, nullptr, true, nullptr, false});

    window->add_files(env.docs());
    ASSERT_TRUE(action_done(*window));
    EXPECT_GT(window->flowchart()->node_count(), 3);
    EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList());

    window->set_status("");
    prompter->clipboard = "Поставщик ООО «Василек», ИНН 7702345678, тел. +7 495 765-43-21";
    entry(submenu(window->menu_bar(), "Действия"), "Добавить скопированное на схему")->trigger();
    ASSERT_TRUE(action_done(*window));
    EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList());
}

// The graph of a search's matches: documents in a row, their objects below, groups where several
// objects of one type meet.
TEST_F(GraphWindowActionsTest, MatchesGraphStartsWithEveryNodeOnItsOwnPlace) {
    GraphWindowInputs given = inputs();
    MatchesGraph& start = given.start_graph;
    const auto node = [&](const QString& name, const char* type) {
        start.nodes[name] = MatchesGraphNode{Position{}, nlohmann::ordered_json{{"type", type}}, nlohmann::ordered_json::object()};
    };
    for (const char* document : {"a.txt", "b.txt", "c.txt"}) node(document, "Документ");
    const struct {
        const char* value;
        const char* type;
        QStringList places;
    } values[] = {
        {"office@romashka.ru", "E-mail", {"a.txt", "b.txt"}},
        {"sales@romashka.ru", "E-mail", {"a.txt", "b.txt"}},
        {"7701234567", "ИНН ЮЛ", {"a.txt", "b.txt", "c.txt"}},
        {"Иванов Иван Иванович", "ФИО", {"a.txt", "c.txt"}},
        {"Петров Петр Петрович", "ФИО", {"a.txt", "c.txt"}},
        {"+7 495 123-45-67", "Номер телефона", {"b.txt", "c.txt"}},
        {"ООО Ромашка", "Компания", {"a.txt", "b.txt"}},
    };
    for (const auto& row : values) {
        node(row.value, row.type);
        for (const QString& place : row.places) start.edges.emplace_back(row.value, place);
    }
    auto window = open_window(std::move(given));
    EXPECT_GE(window->flowchart()->node_count(), 5);
    EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList());
}

// A graph opened from a file is shown whole, wherever it was drawn.
TEST_F(GraphWindowActionsTest, OpenedGraphIsFittedToTheView) {
    const QString path = temp.file("далёкая схема.json");
    {
        auto first = open_window();
        for (const auto& [name, x, y] : {std::tuple{"Иванов", 40000.0, 30000.0}, std::tuple{"Петров", 52000.0, 36000.0},
                                         std::tuple{"ООО Ромашка", 46000.0, 41000.0}}) {
            NodeInit init;
            init.position = Position{x, y};
            first->add_node(name, init);
        }
        prompter->file_answer = path;
        first->save_graph_manually();
        ASSERT_TRUE(QFile::exists(path));
    }
    auto window = open_window();
    window->open_graph_manually();
    ASSERT_EQ(window->flowchart()->node_count(), 3);
    QApplication::processEvents();
    QGraphicsView* view = window->flowchart()->view();
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (const auto& [name, item] : window->flowchart()->nodes())
        EXPECT_TRUE(shown.contains(item->sceneBoundingRect())) << name.toStdString();
    // Not lost in a corner either: the graph fills a good part of the view.
    QRectF area;
    for (const auto& [name, item] : window->flowchart()->nodes()) area |= item->sceneBoundingRect();
    EXPECT_GT(area.width() / shown.width() + area.height() / shown.height(), 0.8);
}

// Documents with nine objects each found in them (the hierarchy hangs those below their document),
// consecutive documents sharing a person: ten nodes per document.
void add_documents_with_objects(GraphVisualization& window, int documents) {
    const char* surnames[] = {"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов"};
    QStringList first_values;
    for (int d = 0; d < documents; ++d) {
        const QString document = QStringLiteral("Договор поставки %1.docx").arg(d + 1);
        window.add_node(document, NodeInit{std::nullopt, {{"type", "Документ"}}, nullptr, true, nullptr, false});
        for (int o = 0; o < 9; ++o) {
            const QString value = o % 3 == 0 ? QStringLiteral("%1 Иван Петрович %2").arg(surnames[(d + o) % 6]).arg(d * 9 + o)
                                  : o % 3 == 1 ? QStringLiteral("7701234%1").arg(d * 9 + o, 3, 10, QLatin1Char('0'))
                                               : QStringLiteral("office%1@romashka.ru").arg(d * 9 + o);
            window.add_node(value, NodeInit{std::nullopt, nullptr, {{"Источник", document.toStdString()}}, true, nullptr, true});
            window.add_edge(document, value);
            if (o == 0) first_values.push_back(value);
        }
        if (d > 0) window.add_edge(document, first_values[d - 1]);
    }
}

// Nodes whose names the fitted view does not draw at a readable size.
QStringList unreadable_names(GraphVisualization& window) {
    const double scale = window.flowchart()->view()->transform().m11();
    QStringList names;
    for (const auto& [name, item] : window.flowchart()->nodes())
        if (item->label()->drawn_line_height(scale) < NodeLabel::MIN_SCREEN_LINE) names.push_back(name);
    return names;
}

// A graph of sixty nodes laid out as a hierarchy and fitted to the window: no two boxes overlap,
// every node is in view and every name is drawn at a readable size. KORVAL_LAYOUT_SCREENSHOT names
// a file to keep the picture in.
TEST_F(GraphWindowActionsTest, HierarchyOfSixtyNodesFittedKeepsNamesReadable) {
    auto window = open_window();
    window->root_window()->resize(1600, 900);
    add_documents_with_objects(*window, 6);
    ASSERT_EQ(window->flowchart()->node_count(), 60);

    window->redistribute_nodes(QString::fromUtf8(graph_layouts::HIERARCHICAL));
    QApplication::processEvents();
    EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList());
    EXPECT_TRUE(window->flowchart()->all_in_view());
    EXPECT_EQ(unreadable_names(*window), QStringList());

    const QImage shot = window->root_window()->grab().toImage();
    const QString keep = qEnvironmentVariable("KORVAL_LAYOUT_SCREENSHOT");
    EXPECT_TRUE(shot.save(keep.isEmpty() ? temp.file("hierarchy.png") : keep, "PNG"));
}

// Two hundred nodes in a window of the results window's size, after each layout and fitted: no two
// boxes on each other, and names still readable where the layout spreads nodes over the plane (on
// one circle two hundred boxes leave under ten pixels each, whatever is done with the names).
TEST_F(GraphWindowActionsTest, TwoHundredNodesFittedAfterEachLayoutKeepNamesReadable) {
    auto window = open_window();
    window->root_window()->resize(1350, 680);
    add_documents_with_objects(*window, 20);
    ASSERT_EQ(window->flowchart()->node_count(), 200);
    for (const char* layout : {graph_layouts::CENTRAL, graph_layouts::CIRCULAR, graph_layouts::ISLAND,
                               graph_layouts::CONCENTRIC, graph_layouts::HIERARCHICAL}) {
        window->redistribute_nodes(QString::fromUtf8(layout));
        window->fit_view();
        QApplication::processEvents();
        EXPECT_EQ(overlapping_nodes(*window->flowchart()), QStringList()) << layout;
        const bool on_one_ring = layout == graph_layouts::CIRCULAR || layout == graph_layouts::CONCENTRIC;
        if (!on_one_ring) {
            EXPECT_EQ(unreadable_names(*window).size(), 0)
                << layout << " at scale " << window->flowchart()->view()->transform().m11();
        }
    }
}

}  // namespace
