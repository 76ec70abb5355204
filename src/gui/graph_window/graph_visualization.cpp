/*
 * Runs one graph window: a root main window whose splitter holds two tabbed MDI areas, the second
 * always hidden, with the canvas chart window as a sub-window of the first, plus dock panels, a
 * menu bar and a canvas background menu. The constructor gives the window its own minimal document
 * parser and points queries at its secret store; build_frame then lays everything out, adds any
 * start graph and takes an autosave key. Background work goes through work_with_threads, whose
 * worker signals are handled on this object, with results held back while a wait is open. Closing
 * the chart window marks the window closed, clears the graph and stops pending work, and the
 * destructor waits for running tasks.
 */
#include "graph_window/graph_visualization.h"

#include "app/screen_fit.h"
#include "app/system_open.h"
#include "app/waiting_box.h"
#include "app_shell/logger.h"
#include "canvas/modified_flowchart.h"
#include "menu/qt_context_menu_adapter.h"
#include "search/documents_matches_parser.h"
#include "search/results_texts.h"
#include "common/object_types.h"
#include "graph/graph_queries.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph_window/autosave_keys.h"
#include "graph_window/graph_window_texts.h"
#include "graph_window/types_panel_widget.h"
#include "graph_window/worker.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace korval {

namespace texts = window_texts;

GraphVisualization::GraphVisualization(GraphWindowInputs inputs)
    : CanvasGraph(inputs.settings), m_inputs(std::move(inputs)), m_root_window(std::make_unique<QMainWindow>()) {
    // The window's own reader for documents dropped on or added to the graph: it runs no search.
    ParserOptions reader;
    reader.minimal_init = true;
    set_document_parser(std::make_shared<DocumentsMatchesParser>(m_inputs.search_settings, reader));
    // Queries read "%" values from the window's store; the window outlives its tasks.
    queries().set_secrets(&m_secrets);
    build_frame();
}

// Teardown order matters here. The autosave is cleared only if the canvas window never closed.
// Queued tasks are then dropped and running ones cancelled, and waitForDone blocks until the pool
// is idle. Only after that are the task boxes' progress reset and the boxes dropped. The key is
// released last, so another window may reuse its number.
GraphVisualization::~GraphVisualization() {
    // Running tasks still hold this window's carriers: let them end before the window goes.
    if (!m_closed) clear_autosave();
    m_closed = true;
    m_thread_pool.clear();
    // clear() only removes tasks that have not started; running tasks must be told to stop through
    // their controls, or waitForDone could wait for them to finish on their own.
    for (auto& [worker, task_box] : m_task_boxes) task_box.control->cancel();
    m_thread_pool.waitForDone();
    for (auto& [worker, task_box] : m_task_boxes) task_box.control->set_progress({});
    m_task_boxes.clear();
    // The QPointer is null if the query window is already gone, so only a live one is deleted.
    if (m_query_window) delete m_query_window.data();
    release_autosave_key(m_autosave_key);
}

void GraphVisualization::build_frame() {
    QMainWindow* root = m_root_window.get();
    // This filter lets eventFilter close every canvas sub-window when the root window closes.
    root->installEventFilter(this);
    root->setWindowTitle(m_inputs.root_window_title);
    if (!m_inputs.windows_icon.isNull()) root->setWindowIcon(m_inputs.windows_icon);
    root->resize(1500, 800);

    m_mdi_area = new QMdiArea;
    m_mdi_area->setViewMode(QMdiArea::TabbedView);
    m_mdi_area->setDocumentMode(true);
    m_mdi_area->setTabsMovable(true);
    m_mdi_area1 = new QMdiArea;
    m_mdi_area1->setViewMode(QMdiArea::TabbedView);
    m_mdi_area1->setTabsClosable(true);
    m_mdi_area1->setDocumentMode(true);
    m_mdi_area1->setTabsMovable(true);

    auto* central = new QWidget(root);
    auto* layout = new QHBoxLayout(central);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->addWidget(m_mdi_area1);
    m_splitter->addWidget(m_mdi_area);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);
    root->setCentralWidget(central);
    // The canvas area is shown unless the setting is explicitly false, its default being true; the
    // second area always starts hidden.
    if (!settings().flag(texts::SETTING_SHOW_CANVAS, true)) m_mdi_area->hide();
    m_mdi_area1->hide();

    QMainWindow* chart = flowchart()->chart_window();
    chart->setWindowTitle(m_inputs.visualization_window_title);
    if (!m_inputs.windows_icon.isNull()) chart->setWindowIcon(m_inputs.windows_icon);
    chart->resize(1250, 720);
    m_canvas_sub_window = m_mdi_area->addSubWindow(chart);
    // Closing the canvas window empties it; the window object stays for the canvas controller.
    m_canvas_sub_window->setAttribute(Qt::WA_DeleteOnClose, false);
    chart->setAcceptDrops(true);
    // Through this filter a Close of the chart window reaches close_canvas_window_event. The view
    // and viewport filters route key presses, drags and drops to eventFilter.
    chart->installEventFilter(this);
    if (QGraphicsView* view = flowchart()->view()) {
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

    create_docks();

    hide_by_parameters();
    if (settings().flag(graph_settings::AUTO_FORMATTING)) auto_format_nodes();
    m_node_data_window.clear();
    // A start graph is added only when it has nodes, and the contexts table is passed as a pointer
    // only when the inputs carry one.
    if (!m_inputs.start_graph.nodes.empty())
        add_documents_start(m_inputs.start_graph, m_inputs.files_paths,
                            m_inputs.contexts_table ? &*m_inputs.contexts_table : nullptr);

    m_menu_bar = new QMenuBar(root);
    create_menu();
    root->setMenuBar(m_menu_bar);
    // The background menu is built afresh for each request at the clicked scene position; each
    // popup deletes itself when it closes.
    flowchart()->set_background_menu_builder([this](const QPointF& scene_position, const QPoint& screen_position) {
        const ContextMenu tree = build_graph_context_menu(Position{scene_position.x(), scene_position.y()});
        QMenu* menu = QtContextMenuAdapter::build(tree, flowchart()->view());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(screen_position);
    });

    root->show();
    keep_inside_screen(root);
    m_canvas_sub_window->showMaximized();
    // Each window takes its own temp_<n>.json name, which the destructor releases.
    m_autosave_key = take_autosave_key();
    // The state the window starts with, so that its first action can be undone too.
    autosave();
}

void GraphVisualization::create_docks() {
    QMainWindow* chart = flowchart()->chart_window();
    QMainWindow* root = m_root_window.get();

    // The panel lists every type from all_types, and toggling a box shows or hides that type's
    // nodes through hide_by_type.
    m_types_widget = new TypesPanelWidget(all_types(), [this](const QString& type, bool shown) {
        hide_by_type(shown, type);
    });
    auto* filters = new QDockWidget(texts::DOCK_FILTERS, chart);
    filters->setObjectName(texts::DOCK_FILTERS);
    filters->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    filters->setWidget(m_types_widget);
    chart->addDockWidget(Qt::RightDockWidgetArea, filters);
    // The filters and log docks sit on the chart window and start hidden; the status and tools
    // docks sit on the root window, shown, with empty title bars.
    filters->hide();

    auto* log_panel = create_log_panel();
    auto* status_panel = create_status_panel();
    auto* log_dock = new QDockWidget(texts::DOCK_LOG, chart);
    log_dock->setObjectName(texts::DOCK_LOG);
    log_dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    log_dock->setWidget(log_panel);
    chart->addDockWidget(Qt::BottomDockWidgetArea, log_dock);
    log_dock->hide();

    auto* status_dock = new QDockWidget(texts::DOCK_STATUS, root);
    status_dock->setObjectName(texts::DOCK_STATUS);
    status_dock->setTitleBarWidget(new QWidget(status_dock));
    status_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    status_dock->setWidget(status_panel);
    root->addDockWidget(Qt::BottomDockWidgetArea, status_dock);

    auto* tools_dock = new QDockWidget(texts::DOCK_TOOLS, root);
    tools_dock->setObjectName(texts::DOCK_TOOLS);
    tools_dock->setTitleBarWidget(new QWidget(tools_dock));
    tools_dock->setWidget(create_special_panel());
    root->addDockWidget(Qt::TopDockWidgetArea, tools_dock);

    // dock() searches this list by title and returns null for a title it does not hold.
    m_docks = {{texts::DOCK_FILTERS, filters},
               {texts::DOCK_LOG, log_dock},
               {texts::DOCK_STATUS, status_dock},
               {texts::DOCK_TOOLS, tools_dock}};
}

QWidget* GraphVisualization::create_log_panel() {
    m_logs = new QTextEdit;
    m_logs->setObjectName(QStringLiteral("logs"));
    m_logs->setReadOnly(true);
    return m_logs;
}

QWidget* GraphVisualization::create_status_panel() {
    m_status_text_edit = new QTextEdit;
    m_status_text_edit->setObjectName(QStringLiteral("status_text_edit"));
    m_status_text_edit->setReadOnly(true);
    m_status_text_edit->setFixedHeight(35);
    return m_status_text_edit;
}

QWidget* GraphVisualization::create_special_panel() {
    // The quick-access buttons are filled in by the quick-access panel; the row is empty until then.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("special_panel"));
    // Room for one row of the 45-pixel buttons.
    panel->setMinimumHeight(50);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    return panel;
}

QStringList GraphVisualization::all_types() const {
    // Custom type keys are appended in their JSON order after the field names, skipping any
    // already present; a custom_types value that is not an object adds nothing.
    QStringList types = fields_names();
    const nlohmann::ordered_json& custom = m_inputs.search_settings.custom_types;
    if (!custom.is_object()) return types;
    for (auto it = custom.begin(); it != custom.end(); ++it)
        if (!types.contains(qtext(it.key()))) types.push_back(qtext(it.key()));
    return types;
}

QMainWindow* GraphVisualization::canvas_window() { return flowchart()->chart_window(); }

QDockWidget* GraphVisualization::dock(const QString& name) const {
    for (const auto& [dock_name, dock] : m_docks)
        if (dock_name == name) return dock;
    return nullptr;
}

void GraphVisualization::open_visualization_window() {
    check_local_database();
    m_root_window->show();
    if (m_canvas_sub_window) m_canvas_sub_window->showMaximized();
    // A start graph is laid out before the view has its size: once it has, the whole graph is shown.
    if (!m_inputs.start_graph.nodes.empty()) {
        // User input is excluded, so the view can take its real size without the user acting in
        // between.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        fit_view();
    }
}

void GraphVisualization::show_hide_widget(QWidget* widget) {
    if (!widget) return;
    // A null widget is ignored; otherwise the widget's visibility flips.
    widget->setVisible(!widget->isVisible());
}

// ---- Status line and log ----

void GraphVisualization::set_status(const QString& text, StatusCode code) {
    // Both panels exist only after create_docks; before that, nothing is logged or shown. The log
    // always gets the full text, while the status line shows that text only for WHITE and a fixed
    // text otherwise. For example, set_status("Loading", YELLOW) logs "Loading" but shows
    // STATUS_RUNNING on a yellow background.
    if (!m_status_text_edit || !m_logs) return;
    QTextCursor end(m_logs->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\n") + text);

    QString shown = text;
    const char* background = texts::BACKGROUND_WHITE;
    switch (code) {
    case StatusCode::WHITE: break;
    case StatusCode::YELLOW:
        shown = QString::fromUtf8(texts::STATUS_RUNNING);
        background = texts::BACKGROUND_YELLOW;
        break;
    case StatusCode::RED:
        shown = QString::fromUtf8(texts::STATUS_WAIT);
        background = texts::BACKGROUND_RED;
        break;
    case StatusCode::GREEN:
        shown = QString::fromUtf8(texts::STATUS_DONE);
        background = texts::BACKGROUND_GREEN;
        break;
    }
    m_status_text_edit->setPlainText(shown);
    m_status_text_edit->setStyleSheet(QStringLiteral("background-color: %1").arg(QLatin1String(background)));
    // Keeps the newest log line in view.
    m_logs->verticalScrollBar()->setValue(m_logs->verticalScrollBar()->maximum());
}

void GraphVisualization::clear_status() {
    if (!m_status_text_edit) return;
    m_status_text_edit->clear();
    m_status_text_edit->setStyleSheet(
        QStringLiteral("background-color: %1").arg(QLatin1String(texts::BACKGROUND_WHITE)));
}

void GraphVisualization::end_action(const QString& message, const QStringList&) {
    // Visual grouping looks at the whole graph, whatever nodes the action touched.
    CanvasGraph::end_action(message, {});
    // What the action brought is shown: the view takes in the whole graph when part of it is outside.
    if (!flowchart()->all_in_view()) fit_view();
    refresh_cards();
}

void GraphVisualization::refresh_cards() {
    // A copy: refreshing may close a card. Closed cards are forgotten here.
    const QList<QPointer<QWidget>> cards = m_node_data_window;
    m_node_data_window.clear();
    for (const QPointer<QWidget>& card : cards)
        if (card) m_node_data_window.push_back(card);
}

// ---- Worker threads ----

void GraphVisualization::work_with_threads(GraphTask task) {
    // A closed window takes no more work: nothing would apply its result.
    if (m_closed) return;
    // The status is copied because the task is moved into the Worker on the next line.
    const std::optional<QString> status = task.status;
    auto worker = std::make_shared<Worker>(std::move(task), this);
    Worker* raw = worker.get();
    WorkerSignals* carrier = worker->signals();
    // m_workers keeps the worker alive after the pool lets go of its runnable, so the raw pointer
    // in the handlers stays valid until finished calls drop_worker.
    m_workers.push_back(worker);

    // take_result hands the closure over, and an empty one is skipped. While a wait is open the
    // result is queued for apply_deferred_results, in the order of arrival, rather than applied at
    // once.
    connect(carrier, &WorkerSignals::result, this, [this, raw] {
        if (m_closed) return;
        std::function<void()> apply = raw->take_result();
        if (!apply) return;
        if (m_waiting_depth > 0) {
            m_deferred_results.push_back(std::move(apply));
            return;
        }
        apply_result(apply);
    });
    connect(carrier, &WorkerSignals::status, this, [this](const QString& text) {
        if (!m_closed) set_status(text);
    });
    connect(carrier, &WorkerSignals::error, this, [this](const QString& kind, const QString& value, const QString&) {
        if (!m_closed) task_failed(kind, value);
    });
    connect(carrier, &WorkerSignals::message, this, [this](const QString& title, const QString& text) {
        if (!m_closed) show_message_box(MessageRequest{title, text, {}, {}, {}});
    });
    connect(carrier, &WorkerSignals::cancelled, this, [this] {
        if (!m_closed) task_cancelled();
    });
    // This handler has no m_closed check: even after closing, each finished task must lose its box
    // and its worker entry.
    connect(carrier, &WorkerSignals::finished, this, [this, raw] {
        close_task_box(raw);
        drop_worker(raw);
    });

    if (status) set_status(*status, StatusCode::YELLOW);
    // Only tasks that carry a control get a task box.
    if (raw->task().control)
        open_task_box(raw, raw->task().control, raw->task().waiting_text, raw->task().progress_label);
    m_thread_pool.start(Worker::runnable(std::move(worker)));
}

void GraphVisualization::apply_result(const std::function<void()>& apply) {
    // A throwing result is logged and reported as a failed task, so the exception never leaves
    // this handler.
    try {
        apply();
    } catch (const std::exception& failure) {
        log().error(percent_format("Worker error: %s", {failure.what()}));
        task_failed(QStringLiteral("result"), QString::fromUtf8(failure.what()));
    } catch (...) {
        log().error("Worker error: unknown failure");
        task_failed(QStringLiteral("result"), QString());
    }
}

void GraphVisualization::apply_deferred_results() {
    // In order of arrival; a result may start another wait, which holds back what follows it.
    while (!m_closed && m_waiting_depth == 0 && !m_deferred_results.empty()) {
        const std::function<void()> apply = std::move(m_deferred_results.front());
        // The front closure is taken out before it is applied, so a result that queues more
        // results or calls this function again cannot apply the same closure twice.
        m_deferred_results.erase(m_deferred_results.begin());
        apply_result(apply);
    }
}

void GraphVisualization::task_cancelled() {
    set_status(QString::fromUtf8(texts::STATUS_CANCELLED));
    show_message_box(MessageRequest{QString::fromUtf8(texts::CANCELLED_TITLE), QString::fromUtf8(texts::CANCELLED_TEXT),
                                    {}, {}, {}});
}

// The kind and value are not shown: the user sees the fixed error title and text. Without a
// prompter, only the status line changes.
void GraphVisualization::task_failed(const QString&, const QString&) {
    if (Prompter* prompter = current_prompter())
        prompter->ask_with_buttons(MessageKind::Critical, QString::fromUtf8(graph_messages::TASK_ERROR_TITLE),
                                   QString::fromUtf8(graph_messages::TASK_ERROR_TEXT), QStringLiteral("OK"),
                                   std::nullopt, std::nullopt);
    set_status(QString::fromUtf8(texts::STATUS_ERROR));
}

void GraphVisualization::drop_worker(Worker* worker) {
    const auto found = std::find_if(m_workers.begin(), m_workers.end(),
                                    [worker](const std::shared_ptr<Worker>& held) { return held.get() == worker; });
    // An unknown worker is ignored. The carrier is deleted later rather than at once, since its
    // own finished signal is still being handled.
    if (found == m_workers.end()) return;
    (*found)->signals()->deleteLater();
    m_workers.erase(found);
}

// ---- Questions and choosers ----

std::optional<QString> GraphVisualization::show_message_box(const MessageRequest& request) {
    // Without a prompter the result is nullopt, the same as no answer; the yes button defaults to
    // "OK".
    Prompter* prompter = current_prompter();
    if (!prompter) return std::nullopt;
    return prompter->ask_with_buttons(MessageKind::Information, request.title, request.text,
                                      request.yes.value_or(QStringLiteral("OK")), request.no, request.action);
}

QStringList GraphVisualization::get_document_path(const QString& title, const QString& format_filter) {
    Prompter* prompter = current_prompter();
    return prompter ? prompter->ask_open_files(title, format_filter) : QStringList();
}

// With a filter the user picks files. Without one the user picks a single folder, returned as a
// one-item list, or an empty list if the choice is cancelled.
QStringList GraphVisualization::get_documents_pathes(const QString& title, const std::optional<QString>& filter) {
    if (filter) return get_document_path(title, *filter);
    Prompter* prompter = current_prompter();
    if (!prompter) return {};
    const auto folder = prompter->ask_existing_directory(title);
    return folder ? QStringList{*folder} : QStringList();
}

QString GraphVisualization::clipboard_text() const {
    Prompter* prompter = current_prompter();
    return prompter ? prompter->clipboard_text() : QString();
}

void GraphVisualization::paste_from_clipboard() {
    const QString text = clipboard_text();
    // A clipboard holding only whitespace adds nothing.
    if (!text.trimmed().isEmpty()) add_temp_document(text);
}

void GraphVisualization::open_with_system_program(const QString& path) {
    // The failure callback may come after the window is destroyed or closed, so both cases are
    // checked before anything is shown.
    QPointer<GraphVisualization> self(this);
    open_with_system(path, [self, path](const QString& reason) {
        if (!self || self->m_closed) return;
        if (Prompter* prompter = current_prompter())
            prompter->show_message(MessageKind::Critical, QString::fromUtf8(graph_messages::TASK_ERROR_TITLE),
                                   results_texts::OPEN_FAILED + path, reason);
    });
}

// ---- Host state ----

void GraphVisualization::hide_by_type(bool state, const QString& type) {
    // The type, as a JSON string, is matched against each node's META_TYPE value; true shows the
    // matching nodes and false hides them.
    const nlohmann::ordered_json value = utf8(type);
    if (state)
        show_nodes_by_data(QString::fromUtf8(graph_keys::META_TYPE), value);
    else
        hide_nodes_by_data(QString::fromUtf8(graph_keys::META_TYPE), value);
}

bool GraphVisualization::get_type_to_hide(const QString& type) {
    const QCheckBox* box = m_types_widget ? m_types_widget->checkbox(type) : nullptr;
    // A type without a box counts as shown.
    return box ? box->isChecked() : true;
}

void GraphVisualization::set_type_to_hide(const QString& type, bool state) {
    // The box's own change shows or hides the type's nodes.
    if (QCheckBox* box = m_types_widget ? m_types_widget->checkbox(type) : nullptr) box->setChecked(state);
}

QStringList GraphVisualization::types_checkboxes() const {
    return m_types_widget ? m_types_widget->types() : QStringList();
}

bool GraphVisualization::open_existing_graph(const QString& key) {
    // Loading may replace nodes, so refresh_cards then drops any data cards that closed.
    const bool loaded = CanvasGraph::open_existing_graph(key);
    refresh_cards();
    return loaded;
}

// ---- Closing ----

void GraphVisualization::close() {
    // The guided tour is not part of the window yet; the canvas window, then the root window, close.
    if (m_canvas_sub_window) m_canvas_sub_window->close();
    // Closing the root window makes eventFilter close all canvas sub-windows.
    m_root_window->close();
}

void GraphVisualization::close_canvas_window_event() {
    // The flag makes this run only once; the destructor checks the same flag and clears the
    // autosave itself only when this never ran.
    if (m_closed) return;
    m_closed = true;
    flowchart()->clear();
    clear_graph();
    // Queued tasks never start; running ones finish and their results are ignored.
    m_thread_pool.clear();
    // Boxes of tasks that never started are erased. Started ones stay so that they can be
    // cancelled below and their boxes closed when they finish.
    for (auto it = m_task_boxes.begin(); it != m_task_boxes.end();)
        it = it->first->started() ? std::next(it) : m_task_boxes.erase(it);
    // Tasks taken off the queue will never report; their carriers go with the window.
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(),
                                   [](const std::shared_ptr<Worker>& worker) { return !worker->started(); }),
                    m_workers.end());
    clear_autosave();
    // Running document tasks are asked to stop: their results would go nowhere.
    for (auto& [worker, task_box] : m_task_boxes) task_box.control->cancel();
    for (const QPointer<QWidget>& card : m_node_data_window)
        if (card) card->close();
    m_node_data_window.clear();
    if (m_query_window) m_query_window->close();
}

bool GraphVisualization::eventFilter(QObject* watched, QEvent* event) {
    QMainWindow* chart = flowchart()->chart_window();
    if (watched == m_root_window.get()) {
        // The event is not consumed, so the root window still closes after its sub-windows.
        if (event->type() == QEvent::Close) m_mdi_area->closeAllSubWindows();
        return false;
    }
    if (watched == chart && event->type() == QEvent::Close) {
        close_canvas_window_event();
        return false;
    }
    // For the view, the viewport and the chart, key presses are consumed only when
    // window_key_press_event says so. Drags of any data are accepted, and drops go to
    // drop_documents; both are then consumed. Every other event passes on.
    switch (event->type()) {
    case QEvent::KeyPress:
        return window_key_press_event(static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (const QMimeData* data = drop->mimeData()) drop_documents(*data);
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

}  // namespace korval
