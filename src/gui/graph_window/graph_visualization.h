#pragma once
// The graph window: the interactive host of the graph model. Root window "Корвал" with the card
// area and the canvas area side by side, the canvas window "Схема" with its docks, the menu bar,
// the status line and log, and the window's own worker threads.

#include "app_shell/prompter.h"
#include "app_shell/storage.h"
#include "canvas/canvas_graph.h"
#include "graph_window/graph_window_inputs.h"
#include "menu/context_menu.h"
#include "graph_window/query_window.h"
#include "sources/secret_store.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QDockWidget;
class QKeyEvent;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QMimeData;
class QSplitter;
class QTextEdit;
class QWidget;

namespace korval {

class RunControl;
class TypesPanelWidget;
class WaitingBox;
class Worker;

class GraphVisualization : public QObject, public CanvasGraph {
    Q_OBJECT
public:
    explicit GraphVisualization(GraphWindowInputs inputs);
    ~GraphVisualization() override;

    // Shows the canvas window inside the canvas area; every creator calls it after construction.
    void open_visualization_window();
    // The local database is checked and the day's backup made on the window's thread pool while the
    // window opens; a failure is logged and never keeps the window from opening.
    void check_local_database();

    QMainWindow* root_window() { return m_root_window.get(); }
    QMainWindow* canvas_window();
    QMdiArea* mdi_area() { return m_mdi_area; }
    QMdiArea* card_area() { return m_mdi_area1; }
    // Dock name → dock, in the order "Фильтры", "Журнал", "Статус", "Панель инструментов".
    const std::vector<std::pair<QString, QDockWidget*>>& docks() const { return m_docks; }
    QDockWidget* dock(const QString& name) const;
    QTextEdit* logs() { return m_logs; }
    QTextEdit* status_line() { return m_status_text_edit; }
    QMenuBar* menu_bar() { return m_menu_bar; }
    TypesPanelWidget* types_widget() { return m_types_widget; }
    QWidget* query_window() { return m_query_window.data(); }
    const SecretStore& secrets() const { return m_secrets; }
    // The tasks started and not finished yet, in order of start.
    const std::vector<std::shared_ptr<Worker>>& workers() const { return m_workers; }
    QThreadPool& thread_pool() { return m_thread_pool; }
    bool closed() const { return m_closed; }

    // ---- Menu bar ----
    QMenuBar* create_menu();
    void update_menu();
    void show_hide_widget(QWidget* widget);

    // ---- Status line and log ----
    void set_status(const QString& text, StatusCode code = StatusCode::WHITE) override;
    void clear_status() override;
    // The model's end of an action (for the whole graph), then every open card is refreshed.
    void end_action(const QString& message, const QStringList& nodes = {}) override;

    // ---- Worker threads ----
    void work_with_threads(GraphTask task) override;
    // The work runs on its own thread while the interface waits: input is held back, and after a
    // moment a modal waiting box shows the progress and offers "Отмена". Results of other tasks that
    // arrive meanwhile are applied once the wait is over, so the graph does not change under it.
    void run_waiting(const QString& text, const QString& progress_label,
                     const std::function<void(RunControl&)>& work) override;

    // ---- Questions and choosers (through the prompter) ----
    std::optional<QString> show_message_box(const MessageRequest& request) override;
    // Several documents; empty when cancelled.
    QStringList get_document_path(const QString& title, const QString& format_filter);
    // With a filter: several documents; without: one folder. Empty when cancelled.
    QStringList get_documents_pathes(const QString& title, const std::optional<QString>& filter = {}) override;
    // Adds the clipboard's text as a temporary document.
    void paste_from_clipboard() override;
    // The system's program for the document; an error box when the system cannot open it.
    void open_with_system_program(const QString& path) override;
    QString clipboard_text() const;

    // ---- Host state ----
    AbstractStorage* storage() override { return &m_storage; }
    std::optional<QString> autosave_key() const override { return m_autosave_key; }
    // Ticking a type's box shows its nodes, clearing it hides them.
    void hide_by_type(bool state, const QString& type) override;
    // The canvas background menu for a right click at a scene position: new nodes, grouping, and
    // the adding entries, which place what they add at that position.
    ContextMenu build_graph_context_menu(const Position& position);
    // The node's menu at a screen position; the mapper's entries join its "Выполнить" submenu when
    // they arrive, unless the menu has closed by then. Returns the menu shown.
    QMenu* show_node_context_menu(const QString& name, const QPoint& screen_position);
    void node_context_menu(const QString& name, const QPoint& screen_position) override;
    bool get_type_to_hide(const QString& type) override;
    void set_type_to_hide(const QString& type, bool state) override;
    QStringList types_checkboxes() const override;
    bool open_existing_graph(const QString& key) override;

    // ---- Canvas window events ----
    // Delete or Backspace removes the selected nodes; true when the key was handled.
    bool window_key_press_event(QKeyEvent* event);
    // Documents, folders, pictures or text dropped on the canvas.
    void drop_documents(const QMimeData& data);

    // ---- Files ----
    void save_graph_manually(bool to_excel = false);
    void open_graph_manually();

    // ---- Quick-access parameters ----
    // Runs a query on the nodes given.
    using NodesAction = std::function<void(const QStringList&)>;
    // Opens the parameter window (replacing an open one): one field per parameter; "ОК" makes one
    // node of `node_type` from the fields and runs `action` on it.
    QWidget* create_query_window(const QString& title, const QString& node_type, const QStringList& parameters,
                                 NodesAction action);
    void add_node_and_run_query(const QString& node_type, const QueryFields& fields, const NodesAction& action);

    // ---- Closing ----
    // "Выход": closes the canvas window, then the root window.
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_frame();
    void create_docks();
    QWidget* create_log_panel();
    QWidget* create_status_panel();
    QWidget* create_special_panel();
    QStringList all_types() const;
    QStringList personal_lists() const;
    bool is_favorite_type(const QString& type) const;
    void create_typed_node(const QString& type);
    void refresh_cards();
    void close_canvas_window_event();
    void task_failed(const QString& kind, const QString& value);
    void task_cancelled();
    void drop_worker(Worker* worker);
    void apply_result(const std::function<void()>& apply);
    void apply_deferred_results();
    // The waiting box of a task that reads documents (progress and "Отмена"), closed when it ends.
    // The box shows only once the task has run for a moment: a short task would make it flash.
    void open_task_box(Worker* worker, const std::shared_ptr<RunControl>& control, const QString& text,
                       const QString& progress_label);
    void close_task_box(Worker* worker);

    GraphWindowInputs m_inputs;
    QThreadPool m_thread_pool;
    std::vector<std::shared_ptr<Worker>> m_workers;
    struct TaskBox {
        std::shared_ptr<RunControl> control;
        std::unique_ptr<WaitingBox> box;
    };
    std::map<Worker*, TaskBox> m_task_boxes;
    // Waits of run_waiting under way, and the task results held back until the last one ends.
    int m_waiting_depth = 0;
    std::vector<std::function<void()>> m_deferred_results;
    std::unique_ptr<QMainWindow> m_root_window;
    QMdiArea* m_mdi_area = nullptr;
    QMdiArea* m_mdi_area1 = nullptr;
    QSplitter* m_splitter = nullptr;
    QMdiSubWindow* m_canvas_sub_window = nullptr;
    std::vector<std::pair<QString, QDockWidget*>> m_docks;
    TypesPanelWidget* m_types_widget = nullptr;
    QTextEdit* m_logs = nullptr;
    QTextEdit* m_status_text_edit = nullptr;
    QMenuBar* m_menu_bar = nullptr;
    // Open node and group cards, in order of opening.
    QList<QPointer<QWidget>> m_node_data_window;
    QPointer<QWidget> m_query_window;
    SecretStore m_secrets;
    FileStorage m_storage;
    QString m_autosave_key;
    bool m_closed = false;
};

}  // namespace korval
