#pragma once
// The application object that outlives every other window: the two entry windows (simple and
// extended) from which a search or a graph is started, the graph windows it made, the debug window,
// and the one in-memory copy of the settings, written back after every change.

#include "app_shell/prompter.h"
#include "app_shell/start_plan.h"
#include "graph_window/dialogue_host.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;

namespace korval {

class DebugWindow;
class EntryWindow;
class FinanceWindow;
class GraphVisualization;
struct GraphWindowInputs;
class Ui_MainWindow;
class UserSettings;

class Ui_dialogue_window : public QObject, public DialogueHost {
    Q_OBJECT
public:
    static constexpr int WINDOW_WIDTH = 700;

    // `settings` is loaded and outlives the dialogue; `prompter` answers the questions (null: the
    // program's).
    explicit Ui_dialogue_window(UserSettings& settings, Prompter* prompter = nullptr, QObject* parent = nullptr);
    ~Ui_dialogue_window() override;

    // The extended entry window, then the simple one (which opens the first empty graph window).
    void setupUi();
    void setup_simple();

    // ---- DialogueHost ----
    void draw_empty_graph() override;
    void select_settings() override;
    void show_dialogue_by_version(const QString& version) override;
    void analyze_finance() override;

    // The graph window made and kept by `draw_empty_graph`.
    GraphVisualization* create_empty_graph();
    // Takes a graph window into the dialogue's keeping; it is forgotten when its window closes.
    GraphVisualization* keep_graph_window(std::unique_ptr<GraphVisualization> window);
    // Inputs of a new graph window: the live settings, shared.
    GraphWindowInputs graph_window_inputs();

    // ---- Paths ----
    void get_documents_directory_path();
    void get_target_document_path();
    void get_special_dictionaries_path(QLabel* label_to_change = nullptr);
    void reset_special_dictionaries_path(QLabel* label_to_change = nullptr);
    void reset_directory_path();
    void reset_paths(bool directory = true, bool target = true, bool all = true, bool dictionaries = true,
                     bool visualization = true);
    void get_visualization_data_path();
    void change_my_lists_statement();
    // Sets the documents folder with its mark (or clears both).
    void set_directory_path(const std::optional<QString>& path);

    // ---- Starting work ----
    // Null when nothing was chosen, when the run saved all objects without a report, read no
    // document, was cancelled, failed, or another search is running.
    Ui_MainWindow* start_searching(const QStringList& isolated_documents = {}, std::optional<bool> all_objects = {});
    // The start code and paths of the command line, or a drop (the "PROCESS" start of what was dropped).
    void dispatch_start(const StartRequest& request);
    void drop_paths(const QStringList& local_paths);
    // Contexts, then the matches graph, on the results window of a "CHECK_ALL_OBJECTS" start.
    void run_check_sequence(Ui_MainWindow* results);

    // ---- Other windows ----
    void choose_filters();
    // The "Форматы файлов" dialog, built but not shown.
    std::unique_ptr<QDialog> make_formats_dialog();
    void show_error_message_box(const QString& text);
    void create_debug_window();
    void show_information();
    void save_settings();

    // ---- State ----
    const std::optional<QString>& directory_path() const { return m_directory_path; }
    const std::optional<QString>& target_document_path() const { return m_target_document_path; }
    const std::optional<QString>& all_objects_directory_path() const { return m_all_objects_directory_path; }
    const std::optional<QString>& visualization_data_path() const { return m_visualization_data_path; }
    const std::optional<QString>& special_dictionaries_path() const { return m_special_dictionaries_path; }
    bool use_my_lists() const { return m_use_my_lists; }
    const QString& mode() const { return m_mode; }
    const std::vector<std::unique_ptr<GraphVisualization>>& graph_windows() const { return m_graph_windows; }
    UserSettings& settings() { return m_settings; }
    EntryWindow* extended_window() const { return m_extended.get(); }
    EntryWindow* simple_window() const { return m_simple.get(); }
    QPushButton* documents_button() const { return m_documents_button; }
    QPushButton* target_button() const { return m_target_button; }
    QPushButton* start_button() const { return m_start_button; }
    QCheckBox* lists_check_box() const { return m_lists_check_box; }
    DebugWindow* debug_window() const { return m_debug_window.get(); }
    FinanceWindow* finance_window() const { return m_finance_window.get(); }
    QIcon windows_icon() const { return m_icon; }
    // True when the button carries the chosen-path mark.
    static bool is_marked(const QPushButton* button);

    // The button of the settings dialog that shows the lists folder (when that dialog exists).
    QPointer<QPushButton> settings_lists_button;

protected:
    // Notices a graph window closing, to forget it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SearchGuard;

    void build_entry_window(EntryWindow& window, const QString& object_name);
    void set_mark(QPushButton* button, bool marked);
    void switch_lists_off();
    void apply_target_rule(TargetButtonRule rule);
    void open_documents_graph(const QStringList& paths);
    void finish_session();
    void set_entry_titles(const QString& title);
    void forget_closed_graph_window(QObject* root);
    bool flag(const char* name, bool fallback = false) const;
    Prompter& prompter() const;

    UserSettings& m_settings;
    Prompter* m_prompter;
    QIcon m_icon;
    QIcon m_checkmark;

    std::optional<QString> m_directory_path;
    std::optional<QString> m_target_document_path;
    std::optional<QString> m_all_objects_directory_path;
    std::optional<QString> m_visualization_data_path;
    std::optional<QString> m_special_dictionaries_path;
    std::optional<QString> m_save_file_path;
    bool m_use_my_lists = false;
    bool m_search_running = false;
    QString m_mode = QStringLiteral("simple");

    std::unique_ptr<EntryWindow> m_extended;
    std::unique_ptr<EntryWindow> m_simple;
    QPushButton* m_documents_button = nullptr;
    QPushButton* m_target_button = nullptr;
    QCheckBox* m_lists_check_box = nullptr;
    QPushButton* m_start_button = nullptr;
    std::unique_ptr<DebugWindow> m_debug_window;
    std::unique_ptr<FinanceWindow> m_finance_window;
    std::vector<std::unique_ptr<GraphVisualization>> m_graph_windows;
};

}  // namespace korval
