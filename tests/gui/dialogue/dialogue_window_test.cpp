// The main dialogue with its widgets, offscreen, every question answered by a recording prompter.

#include "dialogue/ui_dialogue_window.h"

#include "app_shell/settings_file.h"
#include "dialogue/debug_window.h"
#include "dialogue/dialogue_texts.h"
#include "dialogue/entry_window.h"
#include "finance/finance_window.h"
#include "graph_window/graph_visualization.h"
#include "gui/results/results_fixture.h"
#include "search/results_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>



namespace korval {
namespace {

namespace texts = dialogue_texts;

// Answers the dialogue's folder and file questions from queues, front first, records each title
// asked, and answers nullopt once a queue is empty, which the dialogue handles as a cancel;
// texts_of picks the recorded messages of one kind, in order.
class DialoguePrompter : public test::RecordingPrompter {
public:
    // One entry per question; a nullopt entry plays a cancelled chooser.
    std::deque<std::optional<QString>> directory_answers;
    std::deque<std::optional<QString>> file_answers;
    // Titles of both kinds of question, mixed in the order they were asked.
    QStringList asked;

    std::optional<QString> ask_existing_directory(const QString& title) override { return next(title, directory_answers); }
    std::optional<QString> ask_open_file(const QString& title, const QString&) override { return next(title, file_answers); }

    QStringList texts_of(MessageKind kind) const {
        QStringList found;
        for (const auto& message : messages)
            if (message.kind == kind) found << message.text;
        return found;
    }

private:
    // The title is recorded before the queue is read, so an unanswered question still shows up in
    // asked.
    std::optional<QString> next(const QString& title, std::deque<std::optional<QString>>& answers) {
        asked << title;
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class DialogueTest : public ::testing::Test, public test::SearchEnvironment {
protected:
    // Makes the default lists folder and points the setting at it, so every dialogue starts with
    // lists in use unless a test changes this first.
    DialogueTest() {
        QDir().mkpath(settings.default_special_dictionaries_path());
        settings.special_dictionaries_path() = settings.default_special_dictionaries_path();
    }

    // Both entry windows; the simple one opens the first graph window.
    std::unique_ptr<Ui_dialogue_window> dialogue() {
        // The dialogue gets the fixture's settings and prompter, so set() and the queued answers
        // reach it and whatever it saves lands in the fixture's settings file.
        auto made = std::make_unique<Ui_dialogue_window>(settings, &prompter);
        made->setupUi();
        made->setup_simple();
        return made;
    }
    // Writes straight into the live settings mapping, so a dialogue or graph window reading it
    // sees the value without reloading.
    void set(const char* name, const nlohmann::ordered_json& value) { settings.settings()[name] = value; }
    // Reads the settings file from disk, to check what was actually saved rather than what is in
    // memory.
    nlohmann::ordered_json stored_settings() { return read_json_object_file(settings.settings_path()).document; }

    DialoguePrompter prompter;
};

TEST_F(DialogueTest, StartsWithOneEmptyGraphWindowSharingTheLiveSettings) {
    auto d = dialogue();
    // setup_simple has already opened one graph window; draw_empty_graph adds a second.
    ASSERT_EQ(d->graph_windows().size(), 1u);
    d->draw_empty_graph();
    ASSERT_EQ(d->graph_windows().size(), 2u);
    GraphVisualization* window = d->graph_windows().back().get();
    EXPECT_TRUE(window->root_window()->isVisible());
    EXPECT_EQ(window->root_window()->windowTitle(), "Корвал");
    // The same mappings, not copies: an edit is seen by the graph at once.
    EXPECT_EQ(&window->settings().settings(), &settings.settings());
    EXPECT_EQ(&window->settings().fields(), &settings.fields());
    EXPECT_EQ(&window->settings().custom_types(), &settings.custom_types());
    set("Окно отладки", true);
    // The flag set through the fixture is read back through the graph window's settings, proving
    // the shared mapping.
    EXPECT_TRUE(window->settings().flag("Окно отладки"));
    EXPECT_TRUE(prompter.messages.empty());

    // A closed graph window is forgotten; the others stay.
    window->root_window()->close();
    // Events are processed so the close is handled before the windows are counted.
    QApplication::processEvents();
    EXPECT_EQ(d->graph_windows().size(), 1u);
}

TEST_F(DialogueTest, MissingListsFolderWarnsAtEveryGraphWindow) {
    // The lists path points at a folder that does not exist.
    settings.special_dictionaries_path() = dir.file("gone");  // chosen once, since removed
    auto d = dialogue();
    d->draw_empty_graph();
    // One warning for the graph window opened by setup_simple and one for draw_empty_graph, and
    // lists are turned off.
    EXPECT_EQ(prompter.texts_of(MessageKind::Warning), (QStringList{texts::LISTS_MISSING, texts::LISTS_MISSING}));
    EXPECT_EQ(d->graph_windows().size(), 2u);
    EXPECT_FALSE(d->use_my_lists());
}

TEST_F(DialogueTest, MissingDefaultListsFolderIsMade) {
    // With the default lists folder gone, building the dialogue makes it again, says nothing and
    // keeps lists on.
    QDir(settings.default_special_dictionaries_path()).removeRecursively();
    auto d = dialogue();
    EXPECT_TRUE(QDir(settings.default_special_dictionaries_path()).exists());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(d->use_my_lists());
}

TEST_F(DialogueTest, EntryWindowsAndInitialStates) {
    auto d = dialogue();
    EXPECT_EQ(d->extended_window()->objectName(), "dialogue_window");
    EXPECT_EQ(d->simple_window()->objectName(), "simple_dialogue_window");
    EXPECT_EQ(d->extended_window()->width(), 700);
    EXPECT_TRUE(d->extended_window()->acceptDrops());
    EXPECT_TRUE(d->use_my_lists());
    EXPECT_TRUE(d->lists_check_box()->isChecked());
    EXPECT_FALSE(d->target_button()->isEnabled());  // no main document while lists are used
    EXPECT_FALSE(d->start_button()->isEnabled());   // nothing chosen yet
    EXPECT_EQ(d->mode(), "simple");

    d->show_dialogue_by_version("extended");
    EXPECT_TRUE(d->extended_window()->isVisible());
    EXPECT_FALSE(d->simple_window()->isVisible());
    // With an unrecognised version name the mode still reads "extended", the version shown just
    // before.
    d->show_dialogue_by_version("other");
    EXPECT_EQ(d->mode(), "extended");
    d->show_dialogue_by_version("simple");
    EXPECT_FALSE(d->extended_window()->isVisible());
    EXPECT_TRUE(d->simple_window()->isVisible());
}

TEST_F(DialogueTest, ExtendedModeComesFromTheSetting) {
    set("Запуск приложения в расширенной версии", true);
    settings.documents_path() = docs().toStdString();
    auto d = dialogue();
    EXPECT_EQ(d->mode(), "extended");
    ASSERT_TRUE(d->directory_path());
    EXPECT_EQ(*d->directory_path(), docs());
    EXPECT_TRUE(Ui_dialogue_window::is_marked(d->documents_button()));
    EXPECT_TRUE(d->start_button()->isEnabled());
}

TEST_F(DialogueTest, DocumentsFolderChooserMarksClearsAndSaves) {
    auto d = dialogue();
    // The first call gets the folder; the second gets nullopt and so plays a cancel.
    prompter.directory_answers = {docs(), std::nullopt};
    d->get_documents_directory_path();
    EXPECT_EQ(prompter.asked, QStringList{texts::DOCUMENTS_CHOOSER});
    EXPECT_TRUE(Ui_dialogue_window::is_marked(d->documents_button()));
    EXPECT_TRUE(d->start_button()->isEnabled());
    EXPECT_EQ(stored_settings()["documents_path"], docs().toStdString());

    // Cancelling after a folder was chosen clears it and removes the mark.
    d->get_documents_directory_path();
    EXPECT_FALSE(d->directory_path());
    EXPECT_FALSE(Ui_dialogue_window::is_marked(d->documents_button()));
    // After the cancel the saved documents_path is null, not the old folder.
    EXPECT_TRUE(stored_settings()["documents_path"].is_null());
}

TEST_F(DialogueTest, MainDocumentValidation) {
    auto d = dialogue();
    // Upper-case endings and picture endings are accepted; executables and archives are refused
    // with one critical message.
    const struct {
        const char* answer;
        bool accepted;
    } cases[] = {
        {"/c/report.docx", true}, {"/c/REPORT.PDF", true}, {"/c/scan.tiff", true},
        {"/c/tool.exe", false},   {"/c/archive.zip", false},
    };
    for (const auto& c : cases) {
        // Messages are cleared each round so only that answer's message is compared.
        prompter.messages.clear();
        prompter.file_answers = {QString(c.answer)};
        d->get_target_document_path();
        EXPECT_EQ(d->target_document_path().has_value(), c.accepted) << c.answer;
        EXPECT_EQ(Ui_dialogue_window::is_marked(d->target_button()), c.accepted) << c.answer;
        EXPECT_EQ(prompter.texts_of(MessageKind::Critical),
                  c.accepted ? QStringList() : QStringList{"Выбран файл неподдерживаемого формата!"})
            << c.answer;
    }
    // Cancel clears it.
    prompter.file_answers = {QString("/c/report.docx"), std::nullopt};
    d->get_target_document_path();
    d->get_target_document_path();
    EXPECT_FALSE(d->target_document_path());
    EXPECT_EQ(prompter.asked.back(), texts::TARGET_CHOOSER);
}

TEST_F(DialogueTest, SearchWithNothingChosenSaysSo) {
    auto d = dialogue();
    // With neither a folder nor files, no results window is made and a critical message names the
    // problem.
    EXPECT_EQ(d->start_searching(), nullptr);
    EXPECT_EQ(prompter.texts_of(MessageKind::Critical), QStringList{"Не выбраны объекты исследования!"});
}

TEST_F(DialogueTest, ChoosingAListsFolderDropsTheMainDocument) {
    auto d = dialogue();
    // Lists are turned off first, since the target button stays disabled while lists are used.
    d->lists_check_box()->setChecked(false);
    d->change_my_lists_statement();
    EXPECT_TRUE(d->target_button()->isEnabled());
    prompter.file_answers = {QString("/c/main.docx")};
    d->get_target_document_path();
    ASSERT_TRUE(d->target_document_path());

    const QString lists = dir.file("lists");
    QDir().mkpath(lists);
    prompter.directory_answers = {lists};
    QLabel label;
    // Choosing a lists folder turns lists back on, which drops the main document, unmarks and
    // disables its button, re-checks the box, saves the path and fills the passed label.
    d->get_special_dictionaries_path(&label);
    EXPECT_EQ(prompter.asked.back(), texts::LISTS_CHOOSER);
    EXPECT_FALSE(d->target_document_path());
    EXPECT_FALSE(Ui_dialogue_window::is_marked(d->target_button()));
    EXPECT_FALSE(d->target_button()->isEnabled());
    EXPECT_TRUE(d->use_my_lists());
    EXPECT_TRUE(d->lists_check_box()->isChecked());
    EXPECT_EQ(*d->special_dictionaries_path(), lists);
    EXPECT_EQ(stored_settings()["special_dictionaries_path"], lists.toStdString());
    EXPECT_FALSE(label.text().isEmpty());

    // Cancelling the chooser goes back to the default lists folder.
    d->get_special_dictionaries_path();
    EXPECT_EQ(*d->special_dictionaries_path(), settings.default_special_dictionaries_path());
}

TEST_F(DialogueTest, ListsCheckBox) {
    auto d = dialogue();
    d->lists_check_box()->setChecked(false);
    // The test calls change_my_lists_statement after each setChecked, and the target button
    // follows the box inverted.
    d->change_my_lists_statement();
    EXPECT_FALSE(d->use_my_lists());
    EXPECT_TRUE(d->target_button()->isEnabled());
    d->lists_check_box()->setChecked(true);
    d->change_my_lists_statement();
    EXPECT_TRUE(d->use_my_lists());
    EXPECT_FALSE(d->target_button()->isEnabled());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(DialogueTest, FormatsDialogWritesTheLiveFilter) {
    auto d = dialogue();
    const auto dialog = d->make_formats_dialog();
    EXPECT_EQ(dialog->windowTitle(), "Форматы файлов");
    const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
    // One check box per entry of the formats filter.
    ASSERT_EQ(boxes.size(), static_cast<int>(settings.formats().size()));
    QPushButton* clear = nullptr;
    QPushButton* all = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == "Очистить") clear = button;
        if (button->text() == "Все форматы") all = button;
    }
    ASSERT_TRUE(clear && all);
    boxes.front()->setChecked(false);
    // Unticking a box writes false into the live filter under that box's text.
    EXPECT_FALSE(settings.formats()[boxes.front()->text().toStdString()].get<bool>());
    clear->click();
    for (const auto& item : settings.formats().items()) EXPECT_FALSE(item.value().get<bool>()) << item.key();
    all->click();
    for (const auto& item : settings.formats().items()) EXPECT_TRUE(item.value().get<bool>()) << item.key();
    // The buttons also save: the settings file holds the formats after "Все форматы" was clicked.
    EXPECT_TRUE(stored_settings()["filters"]["formats"][".docx"].get<bool>());
}

TEST_F(DialogueTest, LaterFeaturesSayTheyAreNotAvailable) {
    auto d = dialogue();
    d->select_settings();
    // Exactly one information message is shown and nothing else happens.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages.front().kind, MessageKind::Information);
}

// The graph window's menu entry opens the one financial analysis window of the dialogue.
TEST_F(DialogueTest, FinanceEntryOfTheGraphMenuOpensTheAnalysisWindow) {
    set("Окно отладки", true);
    auto d = dialogue();
    QMenuBar* bar = d->graph_windows().front()->menu_bar();
    QMenu* more = nullptr;
    // Walks the menu bar to "Действия", then its "Дополнительно" submenu, to reach the finance
    // entry.
    for (QAction* top : bar->actions())
        if (top->text() == "Действия")
            for (QAction* action : top->menu()->actions())
                if (action->text() == "Дополнительно") more = action->menu();
    ASSERT_NE(more, nullptr);
    QAction* finance = nullptr;
    for (QAction* action : more->actions())
        if (action->text() == "Финансовый анализ") finance = action;
    ASSERT_NE(finance, nullptr);
    EXPECT_TRUE(finance->isEnabled());
    finance->trigger();
    ASSERT_NE(d->finance_window(), nullptr);
    EXPECT_TRUE(d->finance_window()->isVisible());
    EXPECT_EQ(d->finance_window()->windowTitle(), "Проанализировать финансовую отчетность");
    EXPECT_TRUE(d->debug_window()->isVisible());
    FinanceWindow* first = d->finance_window();
    // A second trigger reuses the same window instead of making another.
    finance->trigger();
    EXPECT_EQ(d->finance_window(), first);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(DialogueTest, DebugWindowShowsLogRecords) {
    auto d = dialogue();
    d->create_debug_window();
    log().set_level(LogLevel::Info);
    log().info("dialogue debug line");
    // Events are processed so the log record reaches the debug window's view before it is read.
    QApplication::processEvents();
    EXPECT_EQ(d->debug_window()->windowTitle(), "Отладка");
    EXPECT_TRUE(d->debug_window()->log_view()->toPlainText().contains("dialogue debug line"));
}

// Drops and the start dispatch end in a search or a graph window.
TEST_F(DialogueTest, DroppedFolderAndFileTakesTheFolder) {
    // Two documents sharing the same identifier and address, so a search over them has something
    // to show.
    document("a.txt", "ООО \"Ромашка\" ИНН 7707083893, почта info@romashka.ru");
    document("b.txt", "Поставщик ИНН 7707083893, почта info@romashka.ru");
    const struct {
        bool auto_graph;
        size_t graph_windows;
        bool results;
    } cases[] = {{false, 1, true}, {true, 2, false}};
    for (const auto& c : cases) {
        set("Автоматический запуск схемы для Drag-and-drop документов", c.auto_graph);
        auto d = dialogue();
        // The folder is dropped first, so the file inside it is ignored and the folder becomes the
        // documents folder.
        d->drop_paths({docs(), dir.file("docs/a.txt")});
        ASSERT_TRUE(d->directory_path()) << c.auto_graph;
        EXPECT_EQ(*d->directory_path(), docs());
        EXPECT_TRUE(Ui_dialogue_window::is_marked(d->documents_button()));
        EXPECT_EQ(d->graph_windows().size(), c.graph_windows) << c.auto_graph;
        Ui_MainWindow* found = nullptr;
        // Takes the last visible results window among the top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Ui_MainWindow*>(widget); window && window->isVisible()) found = window;
        EXPECT_EQ(found != nullptr, c.results) << c.auto_graph;
        if (found) {
            EXPECT_EQ(d->extended_window()->windowTitle(), "Успешно!");
            found->close();  // back to the entry window of the current mode
            EXPECT_TRUE(d->simple_window()->isVisible());
            EXPECT_EQ(d->simple_window()->windowTitle(), "Корвал");
        }
    }
}

TEST_F(DialogueTest, DroppedFilesClearTheDocumentsFolder) {
    document("a.txt", "ИНН 7707083893");
    document("b.txt", "ИНН 7707083893");
    set("Автоматический запуск схемы для Drag-and-drop документов", false);
    // A documents folder is stored beforehand so the drop can be seen clearing it.
    settings.documents_path() = docs().toStdString();
    auto d = dialogue();
    Ui_MainWindow* results = nullptr;
    // A file comes first, so the folder in the middle is skipped and only the two files are
    // searched.
    d->drop_paths({dir.file("docs/a.txt"), docs(), dir.file("docs/b.txt")});
    EXPECT_FALSE(d->directory_path());
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Ui_MainWindow*>(widget); window && window->isVisible()) results = window;
    ASSERT_TRUE(results);
    EXPECT_EQ(results->inputs().isolated_documents,
              (QStringList{dir.file("docs/a.txt"), dir.file("docs/b.txt")}));
    results->close();
}

TEST_F(DialogueTest, AllObjectsStartAndCheckSequence) {
    document("a.txt", "ООО \"Ромашка\" ИНН 7707083893, почта info@romashka.ru");
    document("b.txt", "Поставщик ИНН 7707083893, почта info@romashka.ru");
    set("Автоматическое извлечение контекстов из документов", true);
    auto d = dialogue();
    StartRequest request;
    request.mode = StartMode::CheckAllObjects;
    request.kind = PathKind::Folder;
    request.folder = docs();
    // CheckAllObjects over a folder clears the documents folder, disables its button, turns lists
    // off and sets the all-objects folder.
    d->dispatch_start(request);
    EXPECT_FALSE(d->directory_path());
    EXPECT_FALSE(d->documents_button()->isEnabled());
    EXPECT_FALSE(d->use_my_lists());
    ASSERT_TRUE(d->all_objects_directory_path());
    Ui_MainWindow* results = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Ui_MainWindow*>(widget); window && window->isVisible()) results = window;
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->inputs().all_objects);
    // Contexts extracted, then hidden by the button press; the matches graph opened and kept.
    EXPECT_EQ(results->contexts_extractions(), 1);
    EXPECT_FALSE(results->documents_contexts_are_shown());
    EXPECT_EQ(d->graph_windows().size(), 2u);
    EXPECT_TRUE(d->graph_windows().back()->root_window()->isVisible());

    // Closing the results window starts over: the documents button comes back.
    results->close();
    EXPECT_TRUE(d->documents_button()->isEnabled());
    EXPECT_FALSE(d->all_objects_directory_path());
}

TEST_F(DialogueTest, GraphButtonOfTheResultsWindowOpensAKeptGraphWindow) {
    document("a.txt", "ИНН 7707083893");
    document("b.txt", "ИНН 7707083893");
    set("Автоматический запуск схемы для Drag-and-drop документов", false);
    auto d = dialogue();
    StartRequest request;
    // Mode is left at its default, with auto-graph off, so a search runs and a results window
    // opens.
    request.kind = PathKind::Folder;
    request.folder = docs();
    d->dispatch_start(request);
    Ui_MainWindow* results = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Ui_MainWindow*>(widget); window && window->isVisible()) results = window;
    ASSERT_TRUE(results);
    QPushButton* graph = results->button(results_texts::GRAPH);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->isEnabled());
    graph->click();
    ASSERT_EQ(d->graph_windows().size(), 2u);
    GraphVisualization* window = d->graph_windows().back().get();
    EXPECT_TRUE(window->root_window()->isVisible());
    // The new graph window shares the live settings like the first one.
    EXPECT_EQ(&window->settings().settings(), &settings.settings());
    // The graph window outlives the results window.
    results->close();
    // Events are processed so any reaction to the close is handled before the windows are counted.
    QApplication::processEvents();
    EXPECT_EQ(d->graph_windows().size(), 2u);
}

// Finds the progress box by its object name, only while it is shown; nullptr otherwise.
QMessageBox* visible_waiting_box() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->objectName() == "waiting_box")
            return box;
    return nullptr;
}

TEST_F(DialogueTest, SearchRunsBesideTheInterfaceWithProgressAndStopsOnCancel) {
    set("Запись истории объектов в .json файл (логирование)", true);
    // Enough documents that the run is still reading when the first progress line is shown.
    constexpr int COUNT = 400;
    QByteArray text;
    // Sixty matching lines per document, written to files named d000.txt to d399.txt by the
    // three-digit, zero-padded arg.
    for (int line = 0; line < 60; ++line)
        text += "Поставщик ООО \"Ромашка\", ИНН 7707083893, тел. +7 (916) 123-45-67, почта info@romashka.ru\n";
    for (int i = 0; i < COUNT; ++i) test::write_file(dir.file(QString("many/d%1.txt").arg(i, 3, 10, QChar('0'))), text);
    document("a.txt", "ИНН 7707083893");
    document("c.txt", "ИНН 7707083893");
    auto d = dialogue();
    d->show_dialogue_by_version("extended");
    d->set_directory_path(dir.file("many"));

    QStringList seen;
    bool clicked = false;
    bool entry_disabled = false;
    // A non-null value that is never dereferenced, so only the refused call inside the timer can
    // make it null.
    Ui_MainWindow* second = reinterpret_cast<Ui_MainWindow*>(1);
    QTimer watcher;
    watcher.setInterval(1);
    // Runs on the interface thread: it only ticks while the interface handles events during the run.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* box = visible_waiting_box();
        if (!box) return;
        seen << box->windowTitle() + "|" + box->text();
        // Acts once, at the first tick showing the document-progress line, so the cancel happens
        // while documents are still being read.
        if (clicked || !box->text().contains("Обработано документов: ")) return;
        entry_disabled = !d->extended_window()->isEnabled();
        second = d->start_searching({dir.file("docs/a.txt")});  // refused while one runs
        // Presses the box's "Отмена" button to stop the run.
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == "Отмена") button->click();
        clicked = true;
        // Records the box again after the click, to catch the stopping text.
        seen << box->windowTitle() + "|" + box->text();
    });
    watcher.start();
    // Returns only when the run ends, with the timer ticking meanwhile.
    Ui_MainWindow* results = d->start_searching();
    watcher.stop();
    // Closed if one was made, so a failed expectation leaves no window behind.
    if (results) results->close();

    ASSERT_TRUE(clicked) << seen.join(" / ").toStdString();
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(entry_disabled);
    // The box kept its title and text, counted the documents, and said it was stopping.
    const QString last = seen.last();
    EXPECT_TRUE(last.startsWith("Ожидайте|Пожалуйста, подождите, идет")) << last.toStdString();
    // The text counts against 400 documents but never reaches "400 из 400", so the run stopped
    // partway.
    EXPECT_TRUE(last.contains(QString(" из %1").arg(COUNT))) << last.toStdString();
    EXPECT_FALSE(last.contains(QString("%1 из %1").arg(COUNT))) << last.toStdString();
    EXPECT_TRUE(last.contains("Остановка")) << last.toStdString();
    EXPECT_TRUE(prompter.texts_of(MessageKind::Information)
                    .contains("Работа с документами отменена. Результаты не сохранены, отчет не открыт."));
    // Nothing of the stopped run was written; the dialogue is usable again.
    const std::string stored = stored_settings().dump();
    // d000.txt is the first document name; its absence from the saved settings shows that nothing
    // of the stopped run was written.
    EXPECT_EQ(stored.find("d000.txt"), std::string::npos) << stored;
    EXPECT_EQ(d->extended_window()->windowTitle(), "Корвал");
    EXPECT_TRUE(d->extended_window()->isEnabled());
    // A second search after the cancel runs to the end and finds the identifier table.
    Ui_MainWindow* again = d->start_searching({dir.file("docs/a.txt"), dir.file("docs/c.txt")});
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->tables().contains("ИНН ЮЛ"));
    again->close();
}

TEST_F(DialogueTest, SearchOverAMissingPathOrAnEmptyFolderSaysSo) {
    // The empty folder holds only an empty subfolder, so subfolders without documents do not
    // count.
    QDir().mkpath(dir.file("empty/inner"));
    const struct {
        StartMode mode;
        QString folder;
        QString said;
    } cases[] = {
        {StartMode::ProcessNoLists, dir.file("nowhere"), "Путь не найден: " + dir.file("nowhere")},
        {StartMode::ProcessAllObjects, dir.file("nowhere"), "Путь не найден: " + dir.file("nowhere")},
        {StartMode::ProcessNoLists, dir.file("empty"), "В папке нет документов выбранных форматов: " + dir.file("empty")},
        {StartMode::ProcessAllObjects, dir.file("empty"), "В папке нет документов выбранных форматов: " + dir.file("empty")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        prompter.messages.clear();
        auto d = dialogue();
        StartRequest request;
        request.mode = c.mode;
        request.kind = PathKind::Folder;
        request.folder = c.folder;
        d->dispatch_start(request);
        EXPECT_EQ(prompter.texts_of(MessageKind::Warning), QStringList{c.said});
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<Ui_MainWindow*>(widget) && widget->isVisible()) << "no empty results window";
        EXPECT_EQ(d->extended_window()->windowTitle(), "Корвал");
    }
}

TEST_F(DialogueTest, DocumentsThatCannotBeReadAreCountedAfterTheSearch) {
    document("a.txt", "ИНН 7707083893");
    document("b.txt", "ИНН 7707083893");
    // The damaged file sits between two readable ones, so the search must go on past it.
    document("broken.pdf", "%PDF-1.4 the rest of the file is lost");  // damaged: no reader can open it
    auto d = dialogue();
    Ui_MainWindow* results =
        d->start_searching({dir.file("docs/a.txt"), dir.file("docs/broken.pdf"), dir.file("docs/b.txt")});
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->tables().contains("ИНН ЮЛ"));
    // The skipped file is reported once, as a single warning after the results are made.
    EXPECT_EQ(prompter.texts_of(MessageKind::Warning), QStringList{"Пропущено объектов: 1."});
    results->close();
}

}  // namespace
}  // namespace korval
