/*
 * Drives a GraphVisualization through its own interface and checks what it shows, records and
 * writes: the frame and menus, the status line and log, background tasks started with
 * work_with_threads and blocking waits through run_waiting, drops and key presses on the canvas,
 * parameter windows, autosave files, saving and opening a graph, and the local database check. No
 * dialog appears: the fixture installs a RecordingPrompter before any window is made, which stores
 * each message in call order and hands back answers the test set beforehand. TestWindow keeps the
 * document hooks and the selection in lists, so those paths are checked without reading files or
 * clicking items. A test that must really read documents uses plain GraphVisualization instead.
 */
#include "graph_window/graph_visualization.h"

#include "app_shell/start_paths.h"
#include "canvas/modified_flowchart.h"
#include "documents/picture_formats.h"
#include "graph_window/query_window.h"
#include "graph_window/worker.h"
#include "sources/local_db_backup.h"
#include "common/run_control.h"

#include "support/search_environment.h"
#include "support/test_support.h"
#include "support/window_checks.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

using namespace korval;
using korval::test::entry;
using korval::test::submenu;
using korval::test::wait_for;
using korval::test::SearchEnvironment;

namespace {

// One recorded message: the tests compare kind, title and text but never the detail argument.
struct Box {
    MessageKind kind;
    QString title;
    QString text;
};

// Stands in for every dialog; messages and button prompts are appended to boxes in call order, so
// boxes[0] is the first thing the window said, and file prompts are logged in file_questions and
// answered with file_answer as it stands.
class RecordingPrompter : public Prompter {
public:
    std::vector<Box> boxes;
    QString clipboard;
    void show_message(MessageKind kind, const QString& title, const QString& text, const QString&) override {
        boxes.push_back({kind, title, text});
    }
    // Every yes/no question is declined and every multiline question and fatal error dismissed.
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
    std::optional<QString> ask_with_buttons(MessageKind kind, const QString& title, const QString& text,
                                            const QString& yes, const std::optional<QString>&,
                                            const std::optional<QString>&) override {
        // Recorded like a message and answered with the yes button, so any choice the window
        // offers goes ahead.
        boxes.push_back({kind, title, text});
        return yes;
    }
    QString clipboard_text() override { return clipboard; }
    QStringList files_answer;
    QStringList ask_open_files(const QString&, const QString&) override { return files_answer; }
    std::optional<QString> file_answer;
    QStringList file_questions;
    std::optional<QString> ask_save_file_named(const QString& title, const QString& proposed,
                                               const QString& filter) override {
        // Recorded as "title|proposed|filter", the form SavedGraphOpensAgainAndAFailedSaveSaysSo
        // compares against; a nullopt answer stands for a declined dialog.
        file_questions.push_back(title + "|" + proposed + "|" + filter);
        return file_answer;
    }
    std::optional<QString> ask_open_file(const QString& title, const QString& filter) override {
        // The open prompt has no proposed name, so it is recorded as "title|filter".
        file_questions.push_back(title + "|" + filter);
        return file_answer;
    }
};

// Records the document operations (written elsewhere) and selects what the test says.
class TestWindow : public GraphVisualization {
public:
    using GraphVisualization::GraphVisualization;
    QList<QStringList> documents;
    QList<QStringList> images;
    QStringList temp_documents;
    QStringList selection;
    QList<std::optional<Position>> document_positions;
    // documents and document_positions grow together, so index i of one belongs to index i of the
    // other.
    void add_documents(const QStringList& paths, std::optional<Position> position) override {
        documents.push_back(paths);
        document_positions.push_back(position);
    }
    void add_images(const QStringList& paths) override { images.push_back(paths); }
    void add_temp_document(const QString& text) override { temp_documents.push_back(text); }
    // The window asks this for its selection, so a test sets selection instead of selecting items
    // on the canvas.
    QStringList get_selected_nodes_names() override { return selection; }
};

// Splits the log on newlines and takes the last piece, which is the most recent status text.
QString last_log_line(GraphVisualization& window) { return window.logs()->toPlainText().split('\n').last(); }

// The entries of a menu, separators as "—".
QStringList entries(QWidget* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

class GraphWindowTest : public ::testing::Test {
protected:
    // Members exist before this body runs, so the scratch path is exported and the prompter
    // installed before any window is made; .pdf is switched off here, which is why the dropped
    // skipped.pdf appears nowhere.
    GraphWindowTest() {
        qputenv(ENV_TEMP_PATH, temp.path().toUtf8());
        set_current_prompter(prompter);
        env.settings.formats() = nlohmann::ordered_json{{".txt", true}, {".docx", true}, {".png", true}, {".pdf", false}};
    }
    ~GraphWindowTest() override {
        // Uninstalled first, while the prompter is still alive, so no window event after the test
        // can reach a destroyed recorder.
        set_current_prompter(nullptr);
        qunsetenv(ENV_TEMP_PATH);
    }

    GraphWindowInputs inputs() {
        GraphWindowInputs made(GraphSettings(env.settings), SearchSettings::of(env.settings));
        // The lists directory is where UpdateMenuPicksUpNewTypesAndLists writes its .csv files for
        // the "Списки" menu.
        made.special_dictionaries_path = lists.path();
        return made;
    }
    std::unique_ptr<TestWindow> make_window() { return std::make_unique<TestWindow>(inputs()); }

    SearchEnvironment env;
    korval::test::ScratchDir temp;
    korval::test::ScratchDir lists;
    // Shared between the fixture, which reads boxes and sets answers, and set_current_prompter,
    // which hands it to the window.
    std::shared_ptr<RecordingPrompter> prompter = std::make_shared<RecordingPrompter>();
};

}  // namespace

TEST_F(GraphWindowTest, FrameIsBuiltInItsOrder) {
    auto window = make_window();
    EXPECT_EQ(window->root_window()->windowTitle(), QStringLiteral("Корвал"));
    // 1500 x 800 as planned, or smaller where the screen has less room: never past its edges.
    QMainWindow* root = window->root_window();
    // The expected size depends on the screen the test runs on, so the check only demands the full
    // 1500 x 800 where the screen clearly has room, and otherwise a size no larger in either
    // direction.
    const QRect available = root->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(root->frameGeometry()));
    if (available.width() >= 1600 && available.height() >= 900)
        EXPECT_EQ(root->size(), QSize(1500, 800));
    else
        EXPECT_EQ(root->size(), root->size().boundedTo(QSize(1500, 800)));
    EXPECT_EQ(window->canvas_window()->windowTitle(), QStringLiteral("Схема"));
    EXPECT_TRUE(window->mdi_area()->isVisible());
    EXPECT_FALSE(window->card_area()->isVisible());
    QStringList docks;
    for (const auto& [name, dock] : window->docks()) docks.push_back(name);
    // Docks are expected in this order, with only the status dock visible in a new window.
    EXPECT_EQ(docks, (QStringList{"Фильтры", "Журнал", "Статус", "Панель инструментов"}));
    EXPECT_FALSE(window->dock("Фильтры")->isVisible());
    EXPECT_TRUE(window->dock("Статус")->isVisible());
    EXPECT_EQ(window->status_line()->height(), 35);
    // One switch per type: the built-in ones, then the user-defined ones.
    EXPECT_EQ(window->types_checkboxes().size(), 21 + static_cast<int>(env.settings.custom_types().size()));
    EXPECT_EQ(window->types_checkboxes().first(), "Документ");
    // True for ФИО in a new window; after "Скрыть все" the same call gives false (see
    // MenuEntriesRunTheirOperations).
    EXPECT_TRUE(window->get_type_to_hide("ФИО"));
}

TEST_F(GraphWindowTest, StatusLineShowsTheCodeAndTheLogKeepsTheText) {
    auto window = make_window();
    struct Case {
        StatusCode code;
        QString text;
        QString shown;
        QString background;
    };
    // Each code shows its own fixed word and colour, except WHITE, which shows the text itself;
    // the log always gets the full text. For example YELLOW with "Чтение документов" shows
    // "Выполняется..." on a half-transparent yellow background.
    const Case cases[] = {
        {StatusCode::YELLOW, "Чтение документов", "Выполняется...", "rgba(255, 255, 0, 0.5)"},
        {StatusCode::WHITE, "Готово к работе", "Готово к работе", "rgba(255, 255, 255, 1)"},
        {StatusCode::RED, "Сохранение", "Подождите...", "rgba(255, 0, 0, 0.5)"},
        {StatusCode::GREEN, "Документы добавлены", "Выполнено", "rgba(0, 255, 0, 0.5)"},
    };
    for (const Case& c : cases) {
        window->set_status(c.text, c.code);
        EXPECT_EQ(window->status_line()->toPlainText(), c.shown) << c.text.toStdString();
        EXPECT_TRUE(window->status_line()->styleSheet().contains(c.background)) << c.text.toStdString();
        EXPECT_EQ(last_log_line(*window), c.text);
    }
    // The log starts with an empty line and keeps every text in order.
    EXPECT_EQ(window->logs()->toPlainText(), "\nЧтение документов\nГотово к работе\nСохранение\nДокументы добавлены");
    // Clearing empties the line and brings back the WHITE background without adding to the log.
    window->clear_status();
    EXPECT_TRUE(window->status_line()->toPlainText().isEmpty());
    EXPECT_TRUE(window->status_line()->styleSheet().contains("rgba(255, 255, 255, 1)"));
}

TEST_F(GraphWindowTest, FailingTaskShowsTheErrorAndLeavesTheGraphUnchanged) {
    auto window = make_window();
    window->add_node("a");
    bool done_called = false;
    // The work throws on the pool thread; the done callback would add node "b", so a graph still
    // holding one node proves it was never called.
    window->work_with_threads(TypedGraphTask<void>{[](TaskReporter&) { throw std::runtime_error("no connection"); },
                                                   [&] {
                                            done_called = true;
                                            window->add_node("b");
                                        },
                                        QStringLiteral("Запрос к базе")});
    // Status and log are set at once, before the task has run, from the status text given as the
    // task's third member.
    EXPECT_EQ(window->status_line()->toPlainText(), "Выполняется...");
    EXPECT_EQ(last_log_line(*window), "Запрос к базе");
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));
    EXPECT_FALSE(done_called);
    EXPECT_EQ(window->graph().node_count(), 1u);
    // Exactly one Critical box, with the generic text rather than the exception's own message "no
    // connection".
    ASSERT_EQ(prompter->boxes.size(), 1u);
    EXPECT_EQ(prompter->boxes[0].kind, MessageKind::Critical);
    EXPECT_EQ(prompter->boxes[0].title, "Ошибка");
    EXPECT_EQ(prompter->boxes[0].text, "При выполнении функции произошла ошибка. Выполнение отменено.");
    EXPECT_EQ(window->status_line()->toPlainText(), "Ошибка");
}

TEST_F(GraphWindowTest, EachTaskReportsThroughItsOwnCarrierAndFinishedTasksAreDropped) {
    auto window = make_window();
    // Two pool threads so both tasks run at the same time, each blocked on its own semaphore until
    // the test releases it.
    window->thread_pool().setMaxThreadCount(2);
    QSemaphore first_gate;
    QSemaphore second_gate;
    std::vector<Qt::HANDLE> done_threads;
    auto task = [&](QSemaphore& gate, const QString& name) {
        // The gate is taken by reference and the name by value; the work reports a status and a
        // message, then returns its name for the done callback.
        return TypedGraphTask<QString>{[&gate, name](TaskReporter& reporter) {
                             gate.acquire();
                             reporter.status("статус " + name);
                             reporter.message(MessageRequest{"Внимание", "сообщение " + name, {}, {}, {}});
                             return name;
                         },
                         [&](QString value) {
                             // Notes the thread the done callback runs on; the check at the end
                             // expects the test's thread, not a pool thread.
                             done_threads.push_back(QThread::currentThreadId());
                             window->add_node(value);
                         },
                         std::nullopt};
    };
    window->work_with_threads(task(first_gate, "первая"));
    window->work_with_threads(task(second_gate, "вторая"));
    ASSERT_EQ(window->workers().size(), 2u);
    // The spies are attached after both tasks started, but no signal can be missed since both
    // still wait on their gates.
    QSignalSpy first_status(window->workers()[0]->signals(), &WorkerSignals::status);
    QSignalSpy second_status(window->workers()[1]->signals(), &WorkerSignals::status);
    QSignalSpy second_message(window->workers()[1]->signals(), &WorkerSignals::message);

    // The first task reports while the second, started later, still runs.
    first_gate.release();
    // The first worker leaves the list as soon as it finishes, while the second is still blocked.
    ASSERT_TRUE(wait_for([&] { return window->workers().size() == 1u; }));
    second_gate.release();
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));

    ASSERT_EQ(first_status.size(), 1);
    EXPECT_EQ(first_status[0][0].toString(), "статус первая");
    ASSERT_EQ(second_status.size(), 1);
    EXPECT_EQ(second_status[0][0].toString(), "статус вторая");
    ASSERT_EQ(second_message.size(), 1);
    // Argument 1 of the message signal carries the text.
    EXPECT_EQ(second_message[0][1].toString(), "сообщение вторая");
    EXPECT_TRUE(window->has_node("первая"));
    EXPECT_TRUE(window->has_node("вторая"));
    for (Qt::HANDLE thread : done_threads) EXPECT_EQ(thread, QThread::currentThreadId());
    // Both messages reach the prompter, the first task's first since it finished first.
    ASSERT_EQ(prompter->boxes.size(), 2u);
    EXPECT_EQ(prompter->boxes[0].text, "сообщение первая");
    EXPECT_TRUE(window->logs()->toPlainText().contains("статус первая"));
}

TEST_F(GraphWindowTest, DocumentTaskShowsProgressInItsBoxAndStopsOnCancel) {
    auto window = make_window();
    // Shared by the task, which checks it and reports through it, and the window, whose waiting
    // box shows the reports and whose Cancel sets it.
    auto control = std::make_shared<RunControl>();
    std::atomic<int> done = 0;
    bool done_called = false;
    TypedGraphTask<int> task;
    task.work = [control, &done](TaskReporter&) {
        // A million steps of 200 µs would take minutes; the 30 s deadline ends the loop if no
        // cancel arrives, so the test cannot hang.
        const QDeadlineTimer deadline(30000);
        for (int i = 1; i <= 1000000 && !deadline.hasExpired(); ++i) {
            // Checked before each step, so after the cancel the loop stops within one step by
            // throwing, and done is never called.
            control->throw_if_cancelled();
            QThread::usleep(200);
            // The noun "документ" becomes "Обработано документов: " in the box, under
            // waiting_text, as the check below expects.
            control->report(i, 1000000, QStringLiteral("документ"));
            done = i;
        }
        return 0;
    };
    task.done = [&](int) { done_called = true; };
    task.status = QStringLiteral("Добавление документов на схему");
    task.control = control;
    task.waiting_text = QStringLiteral("Пожалуйста, подождите, идет извлечение объектов из документов");
    window->work_with_threads(std::move(task));

    // The box is the window's: the interface keeps handling events while the task reads.
    QMessageBox* box = nullptr;
    ASSERT_TRUE(wait_for([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible() && found->objectName() == "waiting_box")
                box = found;
        return box && box->text().contains(" из 1000000");
    }));
    EXPECT_EQ(box->windowTitle(), "Ожидайте");
    EXPECT_TRUE(box->text().startsWith("Пожалуйста, подождите, идет извлечение объектов из документов\n\nОбработано документов: "));
    QPointer<QMessageBox> watched(box);
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == "Отмена") button->click();
    // The worker is dropped once the cancellation has run its course, after which the box is
    // expected gone or hidden.
    ASSERT_TRUE(wait_for([&] { return window->workers().empty(); }));

    EXPECT_LT(done.load(), 1000000);
    EXPECT_FALSE(done_called);
    // QPointer becomes null if the box was deleted, so either deleted or hidden passes.
    EXPECT_TRUE(!watched || !watched->isVisible());
    ASSERT_EQ(prompter->boxes.size(), 1u);
    EXPECT_EQ(prompter->boxes[0].text, "Выполнение отменено пользователем. Результаты прерванной задачи на схему не добавлены.");
    EXPECT_EQ(window->status_line()->toPlainText(), "Выполнение отменено");
}

// A long computation the window waits for (a layout): after a moment a modal box shows its steps and
// "Отмена" stops it; a task result that comes in meanwhile is applied only once the wait is over.
TEST_F(GraphWindowTest, WaitedWorkShowsAModalBoxStopsOnCancelAndHoldsOtherResultsBack) {
    auto window = make_window();
    std::atomic<bool> other_done = false;
    TypedGraphTask<int> other;
    other.work = [](TaskReporter&) { return 1; };
    other.done = [&](int) { other_done = true; };

    QPointer<QMessageBox> seen;
    bool applied_during_wait = false;
    bool stopped = false;
    // run_waiting returns only when the work ends, so the cancel is done by this timer, which
    // fires while the window handles events during the wait.
    QTimer clicker;
    clicker.setInterval(20);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->isVisible() && box->objectName() == "waiting_box" && box->text().contains(" из 500")) {
                seen = box;
                applied_during_wait = other_done.load();
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    if (button->text() == "Отмена") button->click();
                clicker.stop();
            }
    });
    clicker.start();
    try {
        window->run_waiting("Перераспределение вершин: тест", "Шагов выполнено", [&](RunControl& control) {
            // Queued to the window's thread, so the other task is started while the wait is going
            // on; its work returns at once but its done callback must wait until run_waiting has
            // ended.
            QMetaObject::invokeMethod(window.get(), [&] { window->work_with_threads(std::move(other)); },
                                      Qt::QueuedConnection);
            const QDeadlineTimer deadline(30000);
            // 500 steps of 20 ms take 10 s, long enough for the box to appear and be cancelled;
            // the 30 s deadline ends the loop if it is not.
            for (int step = 0; step < 500 && !deadline.hasExpired(); ++step) {
                // Throws RunCancelled after the cancel, and run_waiting passes it on to the
                // caller, which the catch below records.
                control.throw_if_cancelled();
                control.report(step, 500, {});
                QThread::msleep(20);
            }
        });
    } catch (const RunCancelled&) {
        stopped = true;
    }
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(seen->text().startsWith("Перераспределение вершин: тест\n\nШагов выполнено: "));
    EXPECT_FALSE(applied_during_wait);
    // The held-back result is applied after the wait, so other_done turns true later.
    ASSERT_TRUE(wait_for([&] { return other_done.load(); }));
    EXPECT_TRUE(!seen || !seen->isVisible());

    // A short wait shows no box and hands back the work's own failure.
    EXPECT_THROW(window->run_waiting("x", "y", [](RunControl&) { throw std::runtime_error("сбой"); }),
                 std::runtime_error);
}

TEST_F(GraphWindowTest, DocumentsThatCannotBeReadAreCountedInOneMessage) {
    // A plain GraphVisualization, since TestWindow's add_documents only records paths and this
    // test needs the documents really read.
    GraphVisualization window(inputs());
    test::write_file(temp.file("docs/a.txt"), "ИНН 7707083893");
    test::write_file(temp.file("docs/broken.pdf"), "%PDF-1.4 the rest of the file is lost");
    // Switched on after the window was made, before add_documents is called.
    env.settings.formats()[".pdf"] = true;
    window.add_documents({temp.file("docs")});
    ASSERT_TRUE(wait_for([&] { return window.status_line()->toPlainText() == "Выполнено"; }));
    // The unreadable PDF is counted in one "Внимание" box, while the readable text file still
    // yields its INN as a node.
    ASSERT_EQ(prompter->boxes.size(), 1u);
    EXPECT_EQ(prompter->boxes[0].title, "Внимание");
    EXPECT_EQ(prompter->boxes[0].text, "Пропущено объектов: 1.");
    EXPECT_TRUE(window.has_node("7707083893"));

    // A folder that cannot be listed, in the listing of "Добавить файлы на схему".
    prompter->boxes.clear();
    // A path that does not exist, so listing it fails and the same count message reports one
    // skipped object.
    window.add_files(temp.file("gone"));
    ASSERT_TRUE(wait_for([&] { return !prompter->boxes.empty(); }));
    EXPECT_EQ(prompter->boxes[0].text, "Пропущено объектов: 1.");
}

TEST_F(GraphWindowTest, DocumentTheSystemCannotOpenSaysSo) {
    auto window = make_window();
    // No program to open documents with: the system's opener cannot even be found.
    const QByteArray path = qgetenv("PATH");
    // PATH names only the empty scratch directory, so no system opener can be found; it is
    // restored right after the call, and the failure is reported later, which is why the test
    // waits for a box.
    qputenv("PATH", temp.path().toLocal8Bit());
    test::write_file(temp.file("a.txt"), "текст");
    window->open_with_system_program(temp.file("a.txt"));
    qputenv("PATH", path);
    ASSERT_TRUE(wait_for([&] { return !prompter->boxes.empty(); }));
    EXPECT_EQ(prompter->boxes[0].kind, MessageKind::Critical);
    EXPECT_EQ(prompter->boxes[0].text, "Не удалось открыть документ: " + temp.file("a.txt"));
}

TEST_F(GraphWindowTest, DropsBecomeDocumentsPicturesOrTemporaryText) {
    korval::test::ScratchDir drop;
    korval::test::write_file(drop.file("folder/first.txt"), "один");
    korval::test::write_file(drop.file("folder/second.docx"), "два");
    korval::test::write_file(drop.file("folder/picture.png"), "png");
    korval::test::write_file(drop.file("folder/skipped.pdf"), "pdf");
    korval::test::write_file(drop.file("scan.JPG"), "jpg");
    // Expected paths use native separators, matching what the window records from a drop.
    const QString folder = QDir::toNativeSeparators(drop.file("folder"));

    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString text;
        QList<QStringList> documents;
        QList<QStringList> images;
        QStringList temp_documents;
    };
    // A folder gives its enabled documents and its pictures, and skipped.pdf is left out since the
    // fixture disables .pdf. scan.JPG is a picture by its ending even though .jpg is not among the
    // formats. Text alone becomes one temporary document with runs of whitespace collapsed and the
    // ends trimmed, and text of whitespace only adds nothing.
    const Case cases[] = {
        {"folder",
         {QUrl::fromLocalFile(drop.file("folder"))},
         {},
         {{folder + QDir::separator() + "first.txt", folder + QDir::separator() + "second.docx"}},
         {{folder + QDir::separator() + "picture.png"}},
         {}},
        {"capital picture ending", {QUrl::fromLocalFile(drop.file("scan.JPG"))}, {}, {}, {{QDir::toNativeSeparators(drop.file("scan.JPG"))}}, {}},
        {"text only", {}, "  ООО «Ромашка»\n\tИНН  7701234567 \n", {}, {}, {"ООО «Ромашка» ИНН 7701234567"}},
        {"blank text", {}, " \n\t ", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so the recorded lists never carry over from a previous
        // case.
        auto window = make_window();
        QMimeData data;
        if (!c.urls.isEmpty()) data.setUrls(c.urls);
        // Cases written as {} have a null text and set none; the blank case is not null, so its
        // whitespace is set and must be ignored by the window.
        if (!c.text.isNull()) data.setText(c.text);
        QWidget* viewport = window->flowchart()->view()->viewport();
        // As a real drag: entering first (every drag is welcome), then the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted()) << c.name;
        QDropEvent drop_event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop_event);
        EXPECT_TRUE(drop_event.isAccepted()) << c.name;
        EXPECT_EQ(window->documents, c.documents) << c.name;
        EXPECT_EQ(window->images, c.images) << c.name;
        EXPECT_EQ(window->temp_documents, c.temp_documents) << c.name;
    }
}

TEST(PictureFormats, EndingsMatchWhateverTheirCase) {
    // Endings count whatever their case; a bare "jpg", a picture ending followed by another
    // ending, and a trailing slash are not pictures.
    for (const char* path : {"a.jpg", "a.JPG", "b.Jpeg", "c.png", "d.GIF", "e.bmp", "f.tif", "g.TIFF"})
        EXPECT_TRUE(is_picture_path(path)) << path;
    for (const char* path : {"a.pdf", "jpg", "a.jpg.txt", "a.png/"}) EXPECT_FALSE(is_picture_path(path)) << path;
}

TEST_F(GraphWindowTest, DeleteKeyRemovesTheSelectedNodesOnly) {
    struct Case {
        const char* name;
        int key;
        QStringList selection;
        QStringList remaining;
    };
    // Only Delete and Backspace remove nodes, and only the selected ones: with nothing selected or
    // another key, all three stay.
    const Case cases[] = {
        {"nothing selected", Qt::Key_Delete, {}, {"a", "b", "c"}},
        {"delete", Qt::Key_Delete, {"a", "c"}, {"b"}},
        {"backspace", Qt::Key_Backspace, {"b"}, {"a", "c"}},
        {"another key", Qt::Key_A, {"a"}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        auto window = make_window();
        for (const char* name : {"a", "b", "c"}) window->add_node(name);
        // The edge makes the removal of "a" also take a node that has a link.
        window->add_edge("a", "b");
        window->selection = c.selection;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // Sent to the view, not the viewport, which is where this test expects keys to be handled.
        QCoreApplication::sendEvent(window->flowchart()->view(), &press);
        QStringList remaining;
        // graph().nodes() is expected to list the remaining names in the order a, b, c.
        for (const auto& [name, node] : window->graph().nodes()) remaining.push_back(name);
        EXPECT_EQ(remaining, c.remaining) << c.name;
    }
}

TEST_F(GraphWindowTest, ParameterWindowMakesOneNodeAndRunsTheActionOnIt) {
    const QStringList parameters =
        query_parameter_names({"select * from people where name = {b} or alias = {b} and key = {%a}"});
    ASSERT_EQ(parameters, (QStringList{"%a", "b"}));

    auto window = make_window();
    window->add_node("ФИО");
    QList<QStringList> runs;
    // The action receives the names of the nodes the window creates on OK.
    QWidget* query = window->create_query_window("Поиск лица", "ФИО", parameters,
                                                 [&](const QStringList& nodes) { runs.push_back(nodes); });
    EXPECT_EQ(query->objectName(), "create_query_window");
    EXPECT_EQ(query->windowTitle(), "Поиск лица");
    EXPECT_EQ(query->size(), QSize(600, 500));
    const auto fields = query->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    // A name starting with "%" gets a password field; the other is a normal one.
    EXPECT_EQ(fields[0]->objectName(), "%a");
    EXPECT_EQ(fields[0]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fields[1]->objectName(), "b");
    EXPECT_EQ(fields[1]->echoMode(), QLineEdit::Normal);
    fields[0]->setText("пароль-123");
    fields[1]->setText("Иванов");

    auto* ok = query->findChild<QPushButton*>("ok_button");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "ОК");
    EXPECT_EQ(query->findChild<QPushButton*>("cancel_button")->text(), "Отмена");
    const QPointer<QWidget> guard(query);
    ok->click();
    // After OK the window is closed or deleted.
    EXPECT_TRUE(!guard || !guard->isVisible());

    // The name "ФИО" is taken, so the node gets the next free one.
    ASSERT_EQ(runs.size(), 1);
    // The node is named after the type, and since "ФИО" is taken the next free name is used.
    EXPECT_EQ(runs[0], QStringList{"ФИО-2"});
    ASSERT_TRUE(window->has_node("ФИО-2"));
    EXPECT_EQ(window->graph().node_count(), 2u);
    const auto& data = window->get_node_data("ФИО-2");
    EXPECT_EQ(data["b"], "Иванов");
    // The node data holds a key rather than the password, and the password itself is kept in the
    // window's secrets under that key.
    const std::string key = data["%a"].get<std::string>();
    EXPECT_NE(key, "пароль-123");
    EXPECT_EQ(window->secrets().value(key), std::string("пароль-123"));
    EXPECT_EQ(window->get_node_meta_data("ФИО-2")["type"], "ФИО");
}

TEST_F(GraphWindowTest, ParameterWindowTagNamesTheNodeAndCancelAddsNothing) {
    auto window = make_window();
    QList<QStringList> runs;
    auto action = [&](const QStringList& nodes) { runs.push_back(nodes); };
    // With a parameter named TAG, its value becomes the node's name, as the second half of the
    // test shows.
    QWidget* query = window->create_query_window("Запрос", "Компания", {"TAG"}, action);
    // Cancel runs nothing and adds no node.
    query->findChild<QPushButton*>("cancel_button")->click();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(window->graph().node_count(), 0u);

    query = window->create_query_window("Запрос", "Компания", {"TAG"}, action);
    query->findChild<QLineEdit*>("TAG")->setText("ООО Ромашка");
    query->findChild<QPushButton*>("ok_button")->click();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], QStringList{"ООО Ромашка"});
}

TEST_F(GraphWindowTest, ClosingDeletesTheAutosaveAndQueuedTasksNeverRun) {
    auto window = make_window();
    const QString key = *window->autosave_key();
    // Each window's autosave file lives in the scratch directory exported in the fixture and has a
    // name starting with "temp_".
    EXPECT_EQ(QFileInfo(key).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(key).fileName().startsWith("temp_"));
    window->add_node("a");
    // Ending an action writes the autosave, so the file exists before the window closes.
    window->end_action("готово");
    ASSERT_TRUE(QFile::exists(key));

    // One pool thread: the first task holds it on the gate, so the second task can only wait in
    // the queue.
    window->thread_pool().setMaxThreadCount(1);
    QSemaphore gate;
    std::atomic_bool queued_ran = false;
    bool running_done = false;
    window->work_with_threads(TypedGraphTask<void>{[&](TaskReporter&) { gate.acquire(); },
                                                   [&] { running_done = true; }, std::nullopt});
    window->work_with_threads(TypedGraphTask<void>{[&](TaskReporter&) { queued_ran = true; }, {}, std::nullopt});
    // The window is closed while the first task is blocked; only then is the gate released and the
    // pool drained.
    window->root_window()->close();
    gate.release();
    window->thread_pool().waitForDone();
    EXPECT_TRUE(wait_for([&] { return window->workers().empty(); }));

    EXPECT_TRUE(window->closed());
    // The queued task never started, and the running one's result was not applied to the closed
    // window.
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(running_done);
    EXPECT_FALSE(QFile::exists(key));
    // Both the autosave and its previous copy are deleted on close, and the graph is emptied.
    EXPECT_FALSE(QFile::exists(GraphData::previous_autosave_key(key)));
    EXPECT_EQ(window->graph().node_count(), 0u);
}

TEST_F(GraphWindowTest, LiveWindowsHaveTheirOwnAutosaveFiles) {
    auto first = make_window();
    auto second = make_window();
    // Two live windows never share an autosave file.
    EXPECT_NE(first->autosave_key(), second->autosave_key());
    const QString first_key = *first->autosave_key();
    // Destroying the first window frees its file name, so the next window is expected to take
    // exactly that name.
    first.reset();
    // A closed window's number is free again, the live one keeps its own.
    auto third = make_window();
    EXPECT_EQ(*third->autosave_key(), first_key);
    EXPECT_NE(third->autosave_key(), second->autosave_key());
}

TEST_F(GraphWindowTest, MenuBarHoldsEveryEntryInOrder) {
    auto window = make_window();
    QMenuBar* bar = window->menu_bar();
    // Entries per menu in order, with separators as "—".
    EXPECT_EQ(entries(bar), (QStringList{"Меню", "Вид", "Действия", "Справка"}));
    EXPECT_EQ(entries(submenu(bar, "Меню")),
              (QStringList{"Создать", "Сохранить", "Сохранить в Excel", "Открыть", "—", "Настройки", "—", "Выход"}));
    QMenu* view = submenu(bar, "Вид");
    EXPECT_EQ(entries(view), (QStringList{"Окна", "Отобразить карточки", "—", "Выделить все", "Выделить \"листья\"",
                                          "Выделить связанные объекты", "Отобразить все", "Скрыть все",
                                          "Скрыть выделенное", "Скрыть невыделенное", "—", "Сгруппировать по типам",
                                          "Визуальное группирование", "Распределение"}));
    EXPECT_EQ(entries(submenu(view, "Окна")),
              (QStringList{"Схема", "Фильтры", "Журнал", "Статус", "Панель инструментов"}));
    EXPECT_EQ(entries(submenu(view, "Распределение")),
              (QStringList{"Центровое распределение", "Круговое распределение", "Островное распределение",
                           "Концентрическое распределение", "Иерархическое распределение"}));
    QMenu* actions = submenu(bar, "Действия");
    EXPECT_EQ(entries(actions),
              (QStringList{"Отменить", "—", "Создать", "Выполнить", "Извлечение реквизитов", "Списки", "—",
                           "Добавить документ", "Добавить данные из таблиц", "Добавить файлы на схему",
                           "Добавить скопированное на схему", "—", "Поиск", "Найти связь", "Поиск общих реквизитов",
                           "—", "Установить значимость", "Дополнительно"}));
    EXPECT_EQ(entries(submenu(actions, "Установить значимость")), (QStringList{"Высокая", "Средняя", "Низкая"}));
    EXPECT_EQ(entries(submenu(actions, "Дополнительно")),
              (QStringList{"Найти все объекты", "Обработка файлов", "Финансовый анализ"}));
    EXPECT_EQ(entries(submenu(actions, "Списки")), (QStringList{"Создать", "Добавить в списки", "Проверить вхождение в списки"}));
    EXPECT_EQ(entries(submenu(bar, "Справка")), QStringList{"Помощник"});

    // Entries of later versions are greyed out and say so; the working ones are enabled.
    for (QAction* later : {entry(view, "Отобразить карточки"), entry(actions, "Поиск"), entry(submenu(bar, "Справка"), "Помощник")}) {
        ASSERT_NE(later, nullptr);
        EXPECT_FALSE(later->isEnabled());
        EXPECT_EQ(later->toolTip(), "Будет доступно в следующей версии");
    }
    EXPECT_TRUE(entry(actions, "Найти связь")->isEnabled());
    // Without a main dialogue there is no new window to make, nor a financial analysis to open.
    EXPECT_FALSE(entry(submenu(bar, "Меню"), "Создать")->isEnabled());
    EXPECT_FALSE(entry(submenu(actions, "Дополнительно"), "Финансовый анализ")->isEnabled());
}

TEST_F(GraphWindowTest, MenuEntriesRunTheirOperations) {
    auto window = make_window();
    QMenu* actions = submenu(window->menu_bar(), "Действия");
    // No type is a favourite by default: every one is under "Прочие".
    QMenu* create = submenu(actions, "Создать");
    // No type is a favourite by default, so the type is reached through "Прочие".
    entry(submenu(create, "Прочие"), "ИНН ЮЛ")->trigger();
    ASSERT_EQ(window->graph().node_count(), 1u);
    QStringList made;
    // The node's name is chosen by the window, so it is read back from the graph before its type
    // is checked.
    for (const auto& [name, node] : window->graph().nodes()) made.push_back(name);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(window->get_node_meta_data(made[0])["type"], "ИНН ЮЛ");

    // The clipboard text goes to add_temp_document unchanged, spaces and all, unlike dropped text,
    // which has its whitespace collapsed.
    prompter->clipboard = "скопированный   текст";
    entry(actions, "Добавить скопированное на схему")->trigger();
    EXPECT_EQ(window->temp_documents, QStringList{"скопированный   текст"});

    entry(submenu(window->menu_bar(), "Вид"), "Скрыть все")->trigger();
    EXPECT_FALSE(window->get_type_to_hide("ФИО"));
}

TEST_F(GraphWindowTest, BackgroundMenuAddsAtTheClickedPlace) {
    auto window = make_window();
    // The menu is built for a click at (120, -40); that position is passed on to what its entries
    // add.
    const ContextMenu menu = window->build_graph_context_menu(Position{120, -40});
    QStringList names;
    for (const auto& [name, item] : menu.items()) names.push_back(name);
    EXPECT_EQ(names, (QStringList{"Создать", "Сгруппировать объекты", "Раскрыть все группы", "Добавить документ",
                                  "Добавить данные из таблиц", "Добавить файлы на схему",
                                  "Добавить скопированное на схему", "Инструкция"}));
    // "Добавить данные из таблиц" is disabled in this menu.
    EXPECT_FALSE(item_action(*menu.get("Добавить данные из таблиц"))->enable());

    // The prompter answers the file question with one path, which reaches add_documents together
    // with the clicked position.
    prompter->files_answer = QStringList{"/cases/a.txt"};
    item_action(*menu.get("Добавить документ"))->trigger();
    ASSERT_EQ(window->documents.size(), 1);
    EXPECT_EQ(window->documents[0], QStringList{"/cases/a.txt"});
    EXPECT_EQ(window->document_positions[0], (Position{120, -40}));

    // Creating a node through the nested "Создать" → "Прочие" entry adds one node.
    item_action(*item_menu(*item_menu(*menu.get("Создать"))->get("Прочие"))->get("ИНН ЮЛ"))->trigger();
    EXPECT_EQ(window->graph().node_count(), 1u);
}

TEST_F(GraphWindowTest, UpdateMenuPicksUpNewTypesAndLists) {
    auto window = make_window();
    QMenu* actions = submenu(window->menu_bar(), "Действия");
    EXPECT_EQ(entry(submenu(submenu(actions, "Создать"), "Прочие"), "Судно"), nullptr);
    EXPECT_TRUE(entries(submenu(submenu(actions, "Списки"), "Добавить в списки")).isEmpty());

    // A custom type marked as favourite is expected directly under "Создать", as its last entry,
    // after update_menu.
    env.settings.custom_types()["Судно"] = nlohmann::ordered_json{{"name", "Судно"}, {"attributes", {"IMO"}}};
    env.settings.fields()["Судно"] = nlohmann::ordered_json{{"favorites", true}};
    // Each .csv file in the lists directory gives one entry named without its ending, in sorted
    // order: "Банки" before "Клиенты", though written second.
    korval::test::write_file(lists.file("Клиенты.csv"), "");
    korval::test::write_file(lists.file("Банки.csv"), "");
    window->update_menu();

    // Looked up again after update_menu instead of reusing the earlier pointer; the menu bar still
    // has four entries, so the rebuild replaces menus rather than adding new ones.
    actions = submenu(window->menu_bar(), "Действия");
    EXPECT_EQ(entries(window->menu_bar()).size(), 4);
    QMenu* create = submenu(actions, "Создать");
    ASSERT_NE(entry(create, "Судно"), nullptr);
    EXPECT_EQ(entries(create).last(), "Судно");
    EXPECT_EQ(entries(submenu(submenu(actions, "Списки"), "Добавить в списки")), (QStringList{"Банки", "Клиенты"}));
}

TEST_F(GraphWindowTest, RootWindowPaintsItsFrame) {
    auto window = make_window();
    window->dock("Журнал")->show();
    window->dock("Фильтры")->show();
    window->set_status("Документы добавлены на схему");
    // The second status overwrites the first, so the picture shows the yellow line with both texts
    // in the log.
    window->set_status("Чтение документов", StatusCode::YELLOW);
    QApplication::processEvents();
    const QImage shot = window->root_window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grab covers the whole root window, frame included.
    EXPECT_EQ(shot.size(), window->root_window()->size());
    // KORVAL_SCREENSHOT names a file to keep the picture in (to look at the window by eye).
    const QString keep = qEnvironmentVariable("KORVAL_SCREENSHOT");
    const QString path = keep.isEmpty() ? temp.file("window.png") : keep;
    EXPECT_TRUE(shot.save(path, "PNG"));
}

// The sample documents read into a real window: document nodes, their objects grouped by type, a
// selected node and a highlighted path between two documents.
TEST_F(GraphWindowTest, SampleDocumentsBecomeAGraphWithGroupsAndAPath) {
    // The sample folder holds tables as well, so both table formats are switched on before the
    // window is made.
    env.settings.formats()[".csv"] = true;
    env.settings.formats()[".xlsx"] = true;
    GraphVisualization window(inputs());
    window.open_visualization_window();
    window.dock("Журнал")->show();
    window.dock("Фильтры")->show();
    window.add_documents({QStringLiteral(KORVAL_SOURCE_DIR) + "/samples/documents"});
    // Two waits: nodes keep arriving before the status line finally says "Выполнено".
    ASSERT_TRUE(wait_for([&] { return window.graph().node_count() > 10; }));
    ASSERT_TRUE(wait_for([&] { return window.status_line()->toPlainText() == "Выполнено"; }));

    QStringList documents, groups;
    for (const auto& [name, node] : window.graph().nodes()) {
        if (node.value.type() == "Документ") documents.push_back(name);
        if (node.value.is_group()) groups.push_back(name);
    }
    // Five document nodes are expected, and at least one group for their objects.
    EXPECT_EQ(documents.size(), 5);
    EXPECT_FALSE(groups.isEmpty());
    window.redistribute_nodes("Центровое распределение");

    // A path from a document through one of its groups to the group's other neighbour, when it has one.
    QStringList path;
    // Stops at the first group with two neighbours, making a three-node path through it; a group
    // with a single neighbour is kept as a two-node path only when nothing was found before.
    for (const QString& group : groups) {
        const auto* links = window.graph().adjacency(group);
        if (!links) continue;
        QStringList neighbours;
        for (const auto& [other, edge] : *links) neighbours.push_back(other);
        if (neighbours.size() >= 2) {
            path = QStringList{neighbours[0], group, neighbours[1]};
            break;
        }
        if (path.isEmpty() && !neighbours.isEmpty()) path = QStringList{neighbours[0], group};
    }
    ASSERT_GE(path.size(), 2);
    // The found path is highlighted, and the last document is selected for the picture.
    window.add_nodes_path(path);
    window.select_node(documents.last());
    QApplication::processEvents();
    EXPECT_TRUE(window.get_selected_nodes_names().contains(documents.last()));

    const QImage shot = window.root_window()->grab().toImage();
    const QString keep = qEnvironmentVariable("KORVAL_GRAPH_SCREENSHOT");
    EXPECT_TRUE(shot.save(keep.isEmpty() ? temp.file("graph.png") : keep, "PNG"));
}

TEST_F(GraphWindowTest, SavedGraphOpensAgainAndAFailedSaveSaysSo) {
    auto window = make_window();
    window->add_node("ООО Ромашка", NodeInit{std::nullopt, {{"type", "Компания"}}, {{"ИНН", "7701234567"}}, true, nullptr, true});
    window->add_node("Иванов");
    window->add_edge("ООО Ромашка", "Иванов");

    // A declined save dialog still records its question, proposing korval.json with a JSON filter,
    // and writes nothing to the log.
    prompter->file_answer = std::nullopt;
    window->save_graph_manually();
    EXPECT_EQ(prompter->file_questions, QStringList{"Выберите файл сохранения|korval.json|JSON-файл (*.json)"});
    EXPECT_TRUE(window->logs()->toPlainText().isEmpty());

    const QString path = temp.file("схема.json");
    prompter->file_answer = path;
    window->save_graph_manually();
    EXPECT_EQ(window->status_line()->toPlainText(), "Сохранено");
    EXPECT_TRUE(window->logs()->toPlainText().contains("Сохранение данных в файл"));

    auto other = make_window();
    prompter->file_questions.clear();
    // Opens the file just saved, since file_answer still holds its path; the open dialog offers
    // JSON and text files.
    other->open_graph_manually();
    EXPECT_EQ(prompter->file_questions,
              QStringList{"Выберите файл схемы|JSON-файл (*.json);;Текстовый файл (*.txt)"});
    EXPECT_TRUE(other->has_node("ООО Ромашка"));
    EXPECT_TRUE(other->has_node("Иванов"));
    EXPECT_NE(other->get_edge("ООО Ромашка", "Иванов"), nullptr);
    EXPECT_EQ(other->get_node_data("ООО Ромашка")["ИНН"], "7701234567");

    // A file that cannot be written is reported, not announced as saved.
    korval::test::write_file(temp.file("файл"), "не папка");
    prompter->file_answer = temp.file("файл/схема.json");
    window->save_graph_manually();
    ASSERT_FALSE(prompter->boxes.empty());
    EXPECT_EQ(prompter->boxes.back().title, "Ошибка");
    EXPECT_EQ(prompter->boxes.back().text, "Ошибка при сохранении в файл");
    EXPECT_EQ(window->status_line()->toPlainText(), "Ошибка при сохранении в файл");
}

TEST_F(GraphWindowTest, LocalDatabaseIsCheckedAndBackedUpBeforeTheWindowShows) {
    // The window checks the local database only when user_settings is set, as with_check does;
    // this file is where the settings it finds are written back.
    korval::test::write_file(env.dir.file("usettings.json"), "{}");
    // A reference into the settings' sources: the test sets the archive days through it and later
    // reads back the path the window stored.
    nlohmann::ordered_json& sources = SearchSettings::of(env.settings).sources;
    sources["SQLite"]["Хранение архива, (дней)"] = "3";
    const auto with_check = [this] {
        GraphWindowInputs made = inputs();
        made.user_settings = &env.settings;
        return made;
    };
    // The expected database file and backup folder both derive from the environment's directory.
    const std::string program = env.dir.path().toStdString();
    const QString db = QString::fromStdString(sqlite_db_path(program));
    const QString folder = QString::fromStdString(sqlite_db_dir(program));
    {
        TestWindow window(with_check());
        window.open_visualization_window();
        EXPECT_TRUE(window.root_window()->isVisible());
    }
    // The first window reports two things, in this order: the database path it set and the backup
    // folder it set.
    ASSERT_EQ(prompter->boxes.size(), 2u);
    EXPECT_EQ(prompter->boxes[0].title, "Внимание");
    EXPECT_EQ(prompter->boxes[0].text, "Установлен путь к базе данных: " + db);
    EXPECT_EQ(prompter->boxes[1].text, "Установлен путь для резервного копирования: " + folder);
    EXPECT_TRUE(QFileInfo::exists(db));
    // The backup file is named after today's date, such as 2024-01-31_backup.db with yyyy-MM-dd.
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + QDate::currentDate().toString("yyyy-MM-dd") + "_backup.db"));
    QFile file(env.dir.file("usettings.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The chosen paths are written to usettings.json as well as kept in the settings in memory.
    const auto stored = nlohmann::ordered_json::parse(file.readAll().toStdString());
    EXPECT_EQ(stored["SQLite"]["Путь к файлу БД"], db.toStdString());
    EXPECT_EQ(stored["SQLite"]["Путь для резервного копирования"], folder.toStdString());
    EXPECT_EQ(sources["SQLite"]["Путь к файлу БД"], db.toStdString());

    // The next window finds everything in place and says nothing.
    prompter->boxes.clear();
    {
        TestWindow window(with_check());
        window.open_visualization_window();
    }
    // A second window finds the database and today's backup already there, so it says nothing.
    EXPECT_TRUE(prompter->boxes.empty());

    // A section that cannot be read never keeps the window from opening.
    sources["SQLite"] = "broken";
    TestWindow window(with_check());
    window.open_visualization_window();
    EXPECT_TRUE(window.root_window()->isVisible());
}
