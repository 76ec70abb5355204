/*
 * Builds and drives the entry dialogue. The extended entry window has a documents-folder button, a
 * main-document button, a lists checkbox and a start button; the simple one has a single graph
 * button. Chosen paths live in optional members, are mirrored on the buttons as checkmarks and
 * enabled states, and are written back to UserSettings by save_settings. Work starts from a
 * button, a drop or dispatch_start: start_searching plans the search, reads documents beside the
 * interface and keeps a results window. Graph windows are owned in m_graph_windows until their
 * root window stays closed. setup_simple draws an empty graph at once, and that graph reads the
 * lists path that setupUi sets.
 */
#include "dialogue/ui_dialogue_window.h"

#include "app/background_run.h"
#include "app/screen_fit.h"
#include "app/waiting_box.h"
#include "app_shell/dropped_paths.h"
#include "app_shell/logger.h"
#include "app_shell/resource_path.h"
#include "app_shell/shortened_path.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "dialogue/debug_window.h"
#include "dialogue/dialogue_texts.h"
#include "dialogue/entry_window.h"
#include "documents/document_format.h"
#include "finance/company_expressions.h"
#include "finance/finance_window.h"
#include "graph_window/graph_visualization.h"
#include "graph_window/graph_window_inputs.h"
#include "results/results_window.h"
#include "search/results_texts.h"
#include "search/run_messages.h"
#include "search/search_launch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace korval {

namespace texts = dialogue_texts;

namespace {

// AVAILABLE_TARGET_FORMATS: name and patterns of each kind of main document.
const std::vector<std::pair<QString, QString>>& available_target_formats() {
    // This list is built once, on first call, and then shared. Its order is the order of the
    // filters in the main-document chooser.
    static const std::vector<std::pair<QString, QString>> formats = {
        {"Microsoft Word", "*.docx *.doc"}, {"Excel Workbook", "*.xlsx *.xls"},
        {"CSV file", "*.csv"},              {"Text file", "*.txt"},
        {"RTF file", "*.rtf"},              {"PDF file", "*.pdf"},
        {"Image file", "*.png *.jpg *.tiff *.bmp"},
    };
    return formats;
}

// Each entry becomes "name (patterns)", joined by ";;". For example, the CSV and text entries give
// "CSV file (*.csv);;Text file (*.txt)".
QString target_formats_filter() {
    QStringList parts;
    for (const auto& [name, patterns] : available_target_formats()) parts << name + " (" + patterns + ")";
    return parts.join(";;");
}

// Only entries of AVAILABLE_FORMATS that begin with a dot are checked, as path suffixes. So
// "a.b.txt" matches ".txt", while an empty path matches nothing.
bool is_supported_document(const QString& path) {
    // Windows users meet "REPORT.DOCX" as often as "report.docx": the letter case does not matter.
    for (const QString& format : AVAILABLE_FORMATS)
        if (format.startsWith('.') && path.endsWith(format, Qt::CaseInsensitive)) return true;
    return false;
}

// These are keys of the settings JSON object. flag reads the boolean ones; LOG_LEVEL holds a level
// name as a string.
const char* const AUTO_GRAPH = "Автоматический запуск схемы для Drag-and-drop документов";
const char* const DEBUG_WINDOW = "Окно отладки";
const char* const EXTENDED_VERSION = "Запуск приложения в расширенной версии";
const char* const LOG_TO_FILE = "Запись отчета отладки в .log файл";
const char* const LOG_LEVEL = "Уровень логирования";
const char* const AUTO_CONTEXTS = "Автоматическое извлечение контекстов из документов";

}  // namespace

// The prompter may be null: prompter() then falls back to the current one. Both icons are loaded
// once and reused for every window and checkmark.
Ui_dialogue_window::Ui_dialogue_window(UserSettings& settings, Prompter* prompter, QObject* parent)
    : QObject(parent), m_settings(settings), m_prompter(prompter) {
    m_icon = QIcon(resource_path("pictures/icon.ico"));
    m_checkmark = QIcon(resource_path("pictures/checkmark.png"));
}

Ui_dialogue_window::~Ui_dialogue_window() {
    // Graph windows first: they may still ask the dialogue for things while they close.
    m_graph_windows.clear();
}

// The prompter given at construction wins. Without either one this throws, so any message or
// chooser call can throw.
Prompter& Ui_dialogue_window::prompter() const {
    if (m_prompter) return *m_prompter;
    Prompter* current = current_prompter();
    if (!current) throw std::logic_error("no prompter");
    return *current;
}

// The fallback is returned when the settings are not an object, the key is absent, or the value is
// not a JSON boolean. For example, a string "true" gives the fallback, not true.
bool Ui_dialogue_window::flag(const char* name, bool fallback) const {
    const auto& settings = m_settings.settings();
    if (!settings.is_object() || !settings.contains(name)) return fallback;
    const auto& value = settings[name];
    return value.is_boolean() ? value.get<bool>() : fallback;
}

// The "chosen" property is written by set_mark together with the icon. A null button counts as
// unmarked.
bool Ui_dialogue_window::is_marked(const QPushButton* button) { return button && button->property("chosen").toBool(); }

// Icon and property change together, so is_marked always matches what the user sees. A null button
// is ignored.
void Ui_dialogue_window::set_mark(QPushButton* button, bool marked) {
    if (!button) return;
    button->setIcon(marked ? m_checkmark : QIcon());
    button->setProperty("chosen", marked);
}

// Both entry windows are set up here, so they share title, icon, size rule and callbacks.
void Ui_dialogue_window::build_entry_window(EntryWindow& window, const QString& object_name) {
    window.setObjectName(object_name);
    window.setWindowTitle(texts::APP_TITLE);
    window.setWindowIcon(m_icon);
    // As high as the background picture at the window's width, in the picture's own proportions.
    const QPixmap picture(resource_path("pictures/6.png"));
    // A null picture or zero height falls back to two thirds of the width, avoiding a division by
    // zero. Otherwise the width is divided by the aspect ratio: with a width of 600, a 1200×800
    // picture gives 600 / 1.5 = 400.
    const int height = picture.isNull() || picture.height() == 0
                           ? WINDOW_WIDTH * 2 / 3
                           : static_cast<int>(WINDOW_WIDTH / (double(picture.width()) / picture.height()));
    window.resize(WINDOW_WIDTH, height);
    keep_inside_screen(&window);
    // The callbacks capture this: a drop goes through the start planning, and closing either
    // window saves the settings.
    window.on_drop = [this](const QStringList& paths) { drop_paths(paths); };
    window.on_close = [this] { save_settings(); };
}

// Builds the extended window, then takes its starting state from the settings. The button states
// below depend on the paths read here.
void Ui_dialogue_window::setupUi() {
    m_extended = std::make_unique<EntryWindow>();
    build_entry_window(*m_extended, texts::EXTENDED_OBJECT_NAME);

    // Columns 0 and 2 stretch, so column 1, holding every control, stays centred.
    auto* grid = new QGridLayout(m_extended.get());
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // The controls sit in the middle of the window, not at its top.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 1);
    QFont button_font = m_extended->font();
    button_font.setPointSize(10);
    // Clicked carries a checked flag, so the member slot is called from a lambda that drops it.
    const auto make_button = [&](const QString& text, int row, void (Ui_dialogue_window::*slot)()) {
        auto* button = new QPushButton(text, m_extended.get());
        button->setFont(button_font);
        button->setMinimumHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        grid->addWidget(button, row, 1);
        return button;
    };
    m_documents_button = make_button(texts::DOCUMENTS_BUTTON, 1, &Ui_dialogue_window::get_documents_directory_path);
    m_target_button = make_button(texts::TARGET_BUTTON, 2, &Ui_dialogue_window::get_target_document_path);
    m_lists_check_box = new QCheckBox(texts::LISTS_CHECK_BOX, m_extended.get());
    m_lists_check_box->setFont(button_font);
    m_lists_check_box->setMinimumHeight(30);
    grid->addWidget(m_lists_check_box, 3, 1);
    m_start_button = new QPushButton(texts::START_BUTTON, m_extended.get());
    m_start_button->setFont(button_font);
    m_start_button->setMinimumHeight(30);
    m_start_button->setCursor(Qt::PointingHandCursor);
    connect(m_start_button, &QPushButton::clicked, this, [this] { start_searching(); });
    grid->addWidget(m_start_button, 4, 1);
    // An empty label in row 5 keeps a gap between the start button and the stretched last row.
    grid->addWidget(new QLabel(m_extended.get()), 5, 1);

    // The settings were loaded (choice lists collapsed, expressions of unknown types dropped) by
    // the settings file itself; here the dialogue takes its paths from them.
    const QString lists = m_settings.special_dictionaries_path();
    // An empty stored path means the default lists folder, so the lists path has a value from here
    // on.
    m_special_dictionaries_path = lists.isEmpty() ? m_settings.default_special_dictionaries_path() : lists;
    // The default folder belongs to the installation: made on first use rather than warned about.
    if (*m_special_dictionaries_path == m_settings.default_special_dictionaries_path())
        QDir().mkpath(*m_special_dictionaries_path);
    // The lists box starts ticked only when that folder exists. When ticked, the main-document
    // button starts disabled, since a main document and the lists exclude each other.
    m_use_my_lists = m_special_dictionaries_path && QDir(*m_special_dictionaries_path).exists();
    const auto& documents = m_settings.documents_path();
    // Only a non-empty JSON string counts as a documents folder; null or any other type leaves it
    // unset.
    if (documents.is_string() && !documents.get<std::string>().empty())
        m_directory_path = QString::fromStdString(documents.get<std::string>());
    set_mark(m_documents_button, m_directory_path.has_value());
    m_lists_check_box->setChecked(m_use_my_lists);
    connect(m_lists_check_box, &QCheckBox::clicked, this, [this] { change_my_lists_statement(); });
    m_target_button->setEnabled(!m_use_my_lists);
    m_start_button->setEnabled(m_directory_path.has_value());
    // The remembered mode is the window finish_session shows again when a results session ends.
    m_mode = flag(EXTENDED_VERSION) ? QStringLiteral("extended") : QStringLiteral("simple");
}

void Ui_dialogue_window::setup_simple() {
    m_simple = std::make_unique<EntryWindow>();
    build_entry_window(*m_simple, texts::SIMPLE_OBJECT_NAME);
    const QPixmap picture(resource_path("pictures/6.png"));
    QPixmap background(m_simple->size());
    background.fill(Qt::white);
    // Without the picture, the background stays plain white; with it, the picture is stretched to
    // the window, ignoring its proportions.
    if (!picture.isNull()) {
        QPainter painter(&background);
        painter.drawPixmap(0, 0, picture.scaled(m_simple->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QPalette palette = m_simple->palette();
    palette.setBrush(QPalette::Window, QBrush(background));
    m_simple->setPalette(palette);
    m_simple->setAutoFillBackground(true);

    auto* grid = new QGridLayout(m_simple.get());
    auto* button = new QPushButton(texts::CREATE_GRAPH_BUTTON, m_simple.get());
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    button->setMinimumHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this] { draw_empty_graph(); });
    // The single button spans all three columns of row 0.
    grid->addWidget(button, 0, 0, 1, 3);
    // An empty graph window opens as soon as the simple window is built.
    draw_empty_graph();
}

// ---- Graph windows ----

GraphWindowInputs Ui_dialogue_window::graph_window_inputs() {
    // A fresh bundle is built on each call from the current settings and lists path. The dialogue
    // pointer lets a graph window call back.
    GraphWindowInputs inputs(GraphSettings(m_settings), SearchSettings::of(m_settings));
    inputs.root_window_title = texts::APP_TITLE;
    inputs.visualization_window_title = results_texts::GRAPH;
    inputs.windows_icon = m_icon;
    inputs.dialogue = this;
    inputs.special_dictionaries_path = m_special_dictionaries_path;
    inputs.user_settings = &m_settings;
    return inputs;
}

// This wrapper drops the returned pointer so it can serve as a button slot.
void Ui_dialogue_window::draw_empty_graph() { create_empty_graph(); }

// A missing lists folder only warns; the graph is still built. Each call also applies the
// debug-window, log-file and log-level settings as they stand.
GraphVisualization* Ui_dialogue_window::create_empty_graph() {
    if (!m_special_dictionaries_path || !QDir(*m_special_dictionaries_path).exists())
        prompter().show_message(MessageKind::Warning, texts::LISTS_MISSING_TITLE, texts::LISTS_MISSING);
    create_debug_window();
    if (flag(DEBUG_WINDOW)) m_debug_window->show();
    if (flag(LOG_TO_FILE) && !logs_path().isEmpty()) attach_program_log_file(logs_path().toStdString());
    const auto& level = m_settings.settings().value(LOG_LEVEL, nlohmann::ordered_json());
    // The level changes only for a string with a recognised name. Any other value leaves the
    // current level.
    if (level.is_string())
        if (const auto parsed = log_level_from_name(level.get<std::string>())) log().set_level(*parsed);

    GraphVisualization* window = keep_graph_window(std::make_unique<GraphVisualization>(graph_window_inputs()));
    window->open_visualization_window();
    return window;
}

// The filter on the root window sends its Close events to eventFilter. The returned pointer stays
// valid until that entry is erased, and a window without a root stays kept until the dialogue
// goes.
GraphVisualization* Ui_dialogue_window::keep_graph_window(std::unique_ptr<GraphVisualization> window) {
    if (QMainWindow* root = window->root_window()) root->installEventFilter(this);
    m_graph_windows.push_back(std::move(window));
    return m_graph_windows.back().get();
}

// QPointer turns the capture null if the root is deleted before the queued call runs. The event is
// passed on, never consumed.
bool Ui_dialogue_window::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        // The window may still refuse to close (unsaved work): look once the event is done.
        QPointer<QObject> root = watched;
        QMetaObject::invokeMethod(
            this, [this, root] { if (root) forget_closed_graph_window(root); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// Only the first entry with this root is looked at. It is erased only if its root is hidden by
// now, so a refused close keeps the window.
void Ui_dialogue_window::forget_closed_graph_window(QObject* root) {
    for (auto it = m_graph_windows.begin(); it != m_graph_windows.end(); ++it) {
        if ((*it)->root_window() != root) continue;
        // The return right after erase means the invalidated iterator is never advanced.
        if (!(*it)->root_window()->isVisible()) m_graph_windows.erase(it);
        return;
    }
}

void Ui_dialogue_window::select_settings() {
    prompter().show_message(MessageKind::Information, texts::NOT_YET_TITLE, texts::SETTINGS_NOT_YET);
}

// The finance window is built on the first call from the settings' expressions at that moment.
// Later calls reuse and raise it.
void Ui_dialogue_window::analyze_finance() {
    if (!m_finance_window)
        m_finance_window =
            std::make_unique<FinanceWindow>(company_expressions(m_settings.regular_expressions()), m_prompter);
    create_debug_window();
    if (flag(DEBUG_WINDOW)) m_debug_window->show();
    m_finance_window->show();
    m_finance_window->raise();
    m_finance_window->activateWindow();
}

// Nothing happens unless both entry windows exist. An unknown version string changes neither the
// mode nor the windows.
void Ui_dialogue_window::show_dialogue_by_version(const QString& version) {
    if (!m_extended || !m_simple) return;
    if (version == QLatin1String("extended")) {
        m_mode = version;
        m_simple->hide();
        m_extended->show();
    } else if (version == QLatin1String("simple")) {
        m_mode = version;
        m_extended->hide();
        m_simple->show();
    }
}

// ---- Paths ----

void Ui_dialogue_window::set_directory_path(const std::optional<QString>& path) {
    // A path enables Start, but clearing the path leaves Start as it is.
    m_directory_path = path;
    set_mark(m_documents_button, path.has_value());
    if (path && m_start_button) m_start_button->setEnabled(true);
}

// Dismissing the chooser gives nullopt, which clears a folder chosen before.
void Ui_dialogue_window::get_documents_directory_path() {
    set_directory_path(prompter().ask_existing_directory(texts::DOCUMENTS_CHOOSER));
    save_settings();
}

void Ui_dialogue_window::get_target_document_path() {
    const std::optional<QString> path = prompter().ask_open_file(texts::TARGET_CHOOSER, target_formats_filter());
    // An unsupported file clears the earlier main document. A dismissed chooser clears it too,
    // through the else branch.
    if (path && !is_supported_document(*path)) {
        m_target_document_path.reset();
        set_mark(m_target_button, false);
        show_error_message_box(texts::UNSUPPORTED_FORMAT);
    } else {
        m_target_document_path = path;
        set_mark(m_target_button, path.has_value());
    }
    save_settings();
}

// Dismissing the chooser restores the default path but leaves the box and m_use_my_lists as they
// were.
void Ui_dialogue_window::get_special_dictionaries_path(QLabel* label_to_change) {
    const std::optional<QString> path = prompter().ask_existing_directory(texts::LISTS_CHOOSER);
    if (!path) {
        m_special_dictionaries_path = m_settings.default_special_dictionaries_path();
    } else {
        set_mark(settings_lists_button, true);
        m_special_dictionaries_path = *path;
        m_use_my_lists = true;
        if (m_lists_check_box) m_lists_check_box->setChecked(true);
        if (m_target_button) m_target_button->setEnabled(false);
        // A main document and the lists do not go together: the document goes.
        reset_paths(false, true, true, false, true);
    }
    // Both branches leave the lists path with a value, so the dereference has one.
    if (label_to_change) label_to_change->setText(shortened_path(*m_special_dictionaries_path));
    save_settings();
}

// The default folder is recreated if needed. Whether the lists are used stays as it was.
void Ui_dialogue_window::reset_special_dictionaries_path(QLabel* label_to_change) {
    m_special_dictionaries_path = m_settings.default_special_dictionaries_path();
    QDir().mkpath(*m_special_dictionaries_path);
    if (label_to_change) label_to_change->setText(shortened_path(*m_special_dictionaries_path));
    save_settings();
    prompter().show_message(MessageKind::Information, texts::SUCCESS, texts::LISTS_RESET);
}

void Ui_dialogue_window::reset_directory_path() {
    set_directory_path(std::nullopt);
    save_settings();
    prompter().show_message(MessageKind::Information, texts::SUCCESS, texts::DOCUMENTS_RESET);
}

// The flags are applied in order and the settings are saved once at the end. For example, (false,
// true, true, false, true) clears the main document, the all-objects folder and the report, and
// keeps the documents folder and lists.
void Ui_dialogue_window::reset_paths(bool directory, bool target, bool all, bool dictionaries, bool visualization) {
    if (directory) set_directory_path(std::nullopt);
    if (target) {
        m_target_document_path.reset();
        set_mark(m_target_button, false);
    }
    if (all) m_all_objects_directory_path.reset();
    if (dictionaries) m_special_dictionaries_path = m_settings.default_special_dictionaries_path();
    if (visualization) m_visualization_data_path.reset();
    save_settings();
}

void Ui_dialogue_window::get_visualization_data_path() {
    const std::optional<QString> path = prompter().ask_open_file(texts::REPORT_CHOOSER, texts::REPORT_FILTER);
    // A dismissed chooser only re-enables buttons. The main-document button comes back only when
    // no lists path is set.
    if (!path) {
        if (m_documents_button) m_documents_button->setEnabled(true);
        if (!m_special_dictionaries_path && m_target_button) m_target_button->setEnabled(true);
        return;
    }
    // reset_paths clears the report path too, so it must run before the new path is stored, or the
    // choice would be wiped at once.
    reset_paths(true, true, true, false, true);
    m_visualization_data_path = *path;
    if (m_documents_button) m_documents_button->setEnabled(false);
    if (m_target_button) m_target_button->setEnabled(false);
    // A saved report is something to start on.
    if (m_start_button) m_start_button->setEnabled(true);
}

void Ui_dialogue_window::change_my_lists_statement() {
    if (!m_lists_check_box) return;
    // A lists path counts only when it is set and non-empty.
    const bool lists_set = m_special_dictionaries_path.has_value() && !m_special_dictionaries_path->isEmpty();
    if (m_lists_check_box->isChecked()) {
        if (lists_set) {
            m_use_my_lists = true;
            m_target_button->setEnabled(false);
            m_all_objects_directory_path.reset();
            m_documents_button->setEnabled(true);
        } else {
            m_lists_check_box->setChecked(false);
            m_use_my_lists = false;
            prompter().show_message(MessageKind::Warning, texts::LISTS_NOT_SET_TITLE, texts::LISTS_NOT_SET);
        }
    } else {
        m_use_my_lists = false;
        if (lists_set) m_target_button->setEnabled(true);
    }
    save_settings();
}

// Only the flag and the box change here. The main-document button and the settings file stay
// untouched.
void Ui_dialogue_window::switch_lists_off() {
    m_use_my_lists = false;
    if (m_lists_check_box) m_lists_check_box->setChecked(false);
}

// Unchanged, a missing button or an unset lists path leave the button. Any other rule disables it
// unless it is EnabledWhenListsSet.
void Ui_dialogue_window::apply_target_rule(TargetButtonRule rule) {
    if (rule == TargetButtonRule::Unchanged || !m_target_button || !m_special_dictionaries_path) return;
    m_target_button->setEnabled(rule == TargetButtonRule::EnabledWhenListsSet);
}

// ---- Starting work ----

void Ui_dialogue_window::set_entry_titles(const QString& title) {
    // The entry windows are null-checked, so titles can be set before either one exists.
    if (m_extended) m_extended->setWindowTitle(title);
    if (m_simple) m_simple->setWindowTitle(title);
}

// While a search runs beside the interface the entry windows are disabled, and a second search (a
// drop, a start code) is refused.
class Ui_dialogue_window::SearchGuard {
public:
    // The guard's destructor runs on every return of start_searching, including exceptions, so
    // both entry windows always come back enabled.
    explicit SearchGuard(Ui_dialogue_window& dialogue) : m_dialogue(dialogue) {
        m_dialogue.m_search_running = true;
        for (QWidget* window : {static_cast<QWidget*>(m_dialogue.m_extended.get()), static_cast<QWidget*>(m_dialogue.m_simple.get())})
            if (window) window->setEnabled(false);
    }
    ~SearchGuard() {
        m_dialogue.m_search_running = false;
        for (QWidget* window : {static_cast<QWidget*>(m_dialogue.m_extended.get()), static_cast<QWidget*>(m_dialogue.m_simple.get())})
            if (window) window->setEnabled(true);
    }

private:
    Ui_dialogue_window& m_dialogue;
};

// Flow: refuse a second run, plan from the current choices, build the results inputs, read the
// documents under a waiting box, then either report, save to file or open the results window. Only
// the last case returns non-null.
Ui_MainWindow* Ui_dialogue_window::start_searching(const QStringList& isolated_documents, std::optional<bool> all_objects) {
    if (m_search_running) {
        log().warning("A search is already running; the new one is not started");
        return nullptr;
    }
    // From the questions to the results the entry windows take no second search.
    const SearchGuard guard(*this);
    SearchChoice choice;
    choice.documents_directory_path = m_directory_path;
    choice.target_document_path = m_target_document_path;
    choice.all_objects_directory_path = m_all_objects_directory_path;
    choice.visualization_data_path = m_visualization_data_path;
    choice.isolated_documents = isolated_documents;
    choice.all_objects = all_objects;
    // The pre-scan of a small all-objects folder reads documents too: beside the interface as well.
    const LongWorkRunner run_long = [](RunControl& control, const std::function<void()>& work) {
        WaitingBox waiting(texts::WAIT_SEARCH);
        const RunResult run = run_beside_interface(waiting, control, work);
        if (run.outcome == RunOutcome::Failed) throw std::runtime_error(run.error.toStdString());
        // The application is quitting: no question and no message any more.
        if (run.quitting) throw RunCancelled();
        return run.outcome == RunOutcome::Done;
    };
    // A nullopt plan means the questions were declined, so nothing runs and no message appears. A
    // RunCancelled during planning also returns silently.
    std::optional<ParserOptions> options;
    try {
        options = plan_search(choice, SearchSettings::of(m_settings), prompter(), run_long);
    } catch (const RunCancelled&) {
        return nullptr;
    } catch (const std::exception& e) {
        log().error(std::string("Search launch failed: ") + e.what());
        prompter().show_message(MessageKind::Critical, texts::ERROR_TITLE, "Фатальная ошибка программы!",
                                QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!options) return nullptr;

    // Only the extended window shows the in-progress title. Both titles are restored on every
    // early return below.
    if (m_extended) m_extended->setWindowTitle(texts::IN_PROGRESS_TITLE);
    create_debug_window();
    if (flag(DEBUG_WINDOW)) m_debug_window->show();

    // The paths come from the plan, which may differ from the dialogue's own choices. Only the
    // lists path and use flag are taken from the dialogue.
    ResultsInputs inputs(SearchSettings::of(m_settings));
    inputs.documents_directory_path = options->documents_directory_path;
    inputs.target_document_path = options->target_document_path;
    inputs.all_objects_directory_path = options->all_objects_directory_path;
    inputs.special_dictionaries_path = m_special_dictionaries_path;
    inputs.visualization_data_path = options->visualization_data_path;
    inputs.use_my_lists = m_use_my_lists;
    inputs.isolated_documents = options->isolated_documents;
    inputs.all_objects = options->all_objects;
    inputs.save_file_path = options->save_file_path;
    inputs.with_contexts = options->with_contexts;
    inputs.convert_doc = options->convert_doc;
    inputs.lists_switched_off = [this] { switch_lists_off(); };
    inputs.make_graph_window = [this]() { return graph_window_inputs(); };
    inputs.keep_graph_window = [this](std::unique_ptr<GraphVisualization> window) {
        return keep_graph_window(std::move(window));
    };
    inputs.windows_icon = m_icon;
    // Kept here: a save path means the results go to a file, and no window opens further below.
    m_save_file_path = options->save_file_path;

    std::unique_ptr<Ui_MainWindow> results;
    std::optional<QString> nothing_read;
    int skipped = 0;
    bool quitting = false;
    {
        // The documents are read beside the interface, which keeps painting.
        WaitingBox waiting(texts::WAIT_SEARCH);
        // The block ends the waiting box before any message box below. quitting lives outside the
        // block so its value survives.
        inputs.run_search = [&waiting, &quitting](DocumentsMatchesParser& parser) {
            const RunResult run = run_beside_interface(waiting, parser.control(), [&parser] { parser.run_search(); });
            quitting = run.quitting;
            if (run.outcome == RunOutcome::Cancelled) throw RunCancelled();
            if (run.outcome == RunOutcome::Failed) throw std::runtime_error(run.error.toStdString());
        };
        try {
            results = std::make_unique<Ui_MainWindow>(std::move(inputs), m_prompter);
            nothing_read = no_documents_message(*options, results->parser());
            skipped = skipped_objects(results->parser());
        } catch (const RunCancelled&) {
            log().info("Search cancelled by the user");
        } catch (const std::exception& e) {
            // The run failed on a document: no results window; the dialogue stays usable.
            log().error(std::string("Search failed: ") + e.what());
            set_entry_titles(texts::APP_TITLE);
            prompter().show_message(MessageKind::Critical, texts::ERROR_TITLE, "Фатальная ошибка программы!",
                                    QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    // The cancel message is skipped while the application quits.
    if (!results) {
        set_entry_titles(texts::APP_TITLE);
        if (!quitting)
            prompter().show_message(MessageKind::Information, run_messages::ATTENTION_TITLE, run_messages::SEARCH_CANCELLED);
        return nullptr;
    }
    if (nothing_read) {
        // No document was read: saying why beats an empty results window.
        set_entry_titles(texts::APP_TITLE);
        prompter().show_message(MessageKind::Warning, run_messages::ATTENTION_TITLE, *nothing_read);
        return nullptr;
    }
    // In save-to-file mode the results object is destroyed on return, and only skipped objects are
    // reported.
    if (m_save_file_path) {
        set_entry_titles(texts::APP_TITLE);
        if (skipped) prompter().show_message(MessageKind::Warning, run_messages::ATTENTION_TITLE,
                                             run_messages::skipped_objects(skipped));
        return nullptr;
    }
    // Ownership passes to Qt: the window deletes itself when closed, and its session_ended signal
    // returns the user to the dialogue.
    Ui_MainWindow* window = results.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(m_icon);
    connect(window, &Ui_MainWindow::session_ended, this, [this] { finish_session(); });
    window->show();
    set_entry_titles(texts::SUCCESS_TITLE);
    if (m_extended) m_extended->hide();
    if (m_simple) m_simple->hide();
    if (flag(DEBUG_WINDOW) && m_debug_window) m_debug_window->activateWindow();
    if (skipped)
        prompter().show_message(MessageKind::Warning, run_messages::ATTENTION_TITLE, run_messages::skipped_objects(skipped));
    return window;
}

// After a results session the main document, all-objects folder and report are cleared, and the
// documents folder is kept.
void Ui_dialogue_window::finish_session() {
    reset_paths(false, true, true, false, true);
    if (!m_directory_path && m_documents_button && !m_documents_button->isEnabled())
        m_documents_button->setEnabled(true);
    // The main-document button comes back whenever the lists are unset or unused.
    if ((!m_special_dictionaries_path || !m_use_my_lists) && m_target_button) {
        m_target_button->setEnabled(true);
        set_mark(settings_lists_button, false);
    }
    set_entry_titles(texts::APP_TITLE);
    show_dialogue_by_version(m_mode);
}

// The waiting box stays up while the graph window is built and the documents are added, since
// keep_graph_window never returns null.
void Ui_dialogue_window::open_documents_graph(const QStringList& paths) {
    WaitingBox waiting(texts::WAIT_GRAPH);
    GraphVisualization* window = create_empty_graph();
    window->add_documents(paths);
}

void Ui_dialogue_window::dispatch_start(const StartRequest& request) {
    // Automatic graphs default to on when the setting is absent or not a boolean.
    const StartPlan plan = plan_start(request, flag(AUTO_GRAPH, true));
    if (plan.disable_documents_button && m_documents_button) m_documents_button->setEnabled(false);
    // The folder is cleared before a new one is set, so a plan with both ends with the new folder.
    // Settings are saved only when the folder changed.
    if (plan.clear_documents_folder) set_directory_path(std::nullopt);
    if (plan.documents_folder) set_directory_path(plan.documents_folder);
    if (plan.all_objects_folder) m_all_objects_directory_path = plan.all_objects_folder;
    if (plan.lists_off) switch_lists_off();
    apply_target_rule(plan.target_button);
    if (plan.documents_folder || plan.clear_documents_folder) save_settings();

    switch (plan.action) {
    case StartAction::Search: {
        // Only file drops pass an all-objects answer; for folders it stays unset and is left to
        // the search plan.
        const std::optional<bool> all_objects =
            request.kind == PathKind::Files ? std::optional<bool>(plan.all_objects) : std::nullopt;
        Ui_MainWindow* results = start_searching(plan.isolated_documents, all_objects);
        // start_searching returns null on every path without a results window, so the check
        // sequence only runs on a real one.
        if (plan.check_sequence && results) run_check_sequence(results);
        break;
    }
    case StartAction::DocumentsGraph:
        open_documents_graph(plan.graph_paths);
        break;
    case StartAction::EmptyGraph:
        draw_empty_graph();
        break;
    case StartAction::ExtractText:  // done by the start-up before any window exists
    case StartAction::Nothing:
        break;
    }
}

void Ui_dialogue_window::drop_paths(const QStringList& local_paths) {
    const DroppedPaths dropped = classify_dropped_paths(local_paths);
    // Drops that classify as nothing are ignored. Every other drop is processed as a start
    // request.
    if (dropped.kind == PathKind::None) return;
    StartRequest request;
    request.mode = StartMode::Process;
    request.kind = dropped.kind;
    request.folder = dropped.folder;
    request.files = dropped.files;
    dispatch_start(request);
}

void Ui_dialogue_window::run_check_sequence(Ui_MainWindow* results) {
    if (flag(AUTO_CONTEXTS)) {
        QStringList types;
        // Every table key becomes a type, so contexts are gathered for all found types.
        for (const auto& [type, _] : results->tables()) types << type;
        // Found before the call: the call renames the button.
        QPushButton* button = results->button(results_texts::ALL_TYPES_CONTEXTS);
        results->process_documents_contexts(types);
        if (button) button->click();
    }
    // The matches graph is drawn whether or not contexts were extracted.
    results->draw_matches_graph();
    // The checks of the graph (scripts run on the selected nodes) are not part of this build yet.
    log().info("Check sequence: no checks to start");
}

// ---- Other windows ----

void Ui_dialogue_window::show_error_message_box(const QString& text) {
    // The message is critical, with the shared error title.
    prompter().show_message(MessageKind::Critical, texts::ERROR_TITLE, text);
}

// The debug window is made once and then reused by every caller.
void Ui_dialogue_window::create_debug_window() {
    if (!m_debug_window) m_debug_window = std::make_unique<DebugWindow>();
}

// An unset documents folder is stored as JSON null. An unset lists path is stored as the default
// folder.
void Ui_dialogue_window::save_settings() {
    m_settings.documents_path() =
        m_directory_path ? nlohmann::ordered_json(m_directory_path->toStdString()) : nlohmann::ordered_json();
    m_settings.special_dictionaries_path() =
        m_special_dictionaries_path.value_or(m_settings.default_special_dictionaries_path());
    // Failures here are logged, not raised, so callers such as a closing window carry on.
    try {
        m_settings.update_frequencies();
    } catch (const std::exception& e) {
        log().error(std::string("Cannot write the settings file: ") + e.what());
    }
}

}  // namespace korval
