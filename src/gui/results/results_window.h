#pragma once
// The outcome of one search: a tab per object type with the table of matches, "+" for each list or
// document holding a value. From here the contexts of the occurrences are shown and compared, the
// report is saved, the values go to the general list and documents are opened. Constructing the
// window runs the search.

#include "app_shell/prompter.h"
#include "common/ordered_map.h"
#include "results/results_inputs.h"
#include "search/contexts.h"
#include "search/documents_matches_parser.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QUrl;

namespace korval {

class GraphVisualization;
class QTableWithCopy;

class Ui_MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int MAX_TABLE_COLUMN_WIDTH = 225;
    static constexpr int MAX_TABLE_ROW_HEIGHT = 450;
    static constexpr int MIN_TABLE_ROW_HEIGHT = 30;

    // Runs the search; `prompter` answers the window's questions (null: the program's).
    explicit Ui_MainWindow(ResultsInputs inputs, Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~Ui_MainWindow() override;

    void setupUi();

    void show_contexts(const QString& type, const QStringList& columns = {});
    void hide_contexts(const QString& type);
    // Absent types: every table's. The all-types button toggles; `single` always shows.
    void process_documents_contexts(const QStringList& types = {}, bool single = false, const QStringList& columns = {});
    // Database contexts of the types (absent: every table's), shown in the source columns given.
    void process_dbms_contexts(const QStringList& types = {}, const QStringList& columns = {});
    void sort_contexts();
    void expand_tables_columns();
    void open_selected_documents();
    void save_tables();
    void add_objects_to_general_list();
    // Writes the contexts of the current tab's values into the selected ".xlsx" documents.
    void add_data_to_doc();
    void start_new_session();
    // The matches as a graph in a new graph window, which is returned.
    GraphVisualization* draw_matches_graph();

    const DocumentsMatchesParser& parser() const { return *m_parser; }
    const Tables& tables() const { return m_parser->tables(); }
    const ResultsInputs& inputs() const { return m_inputs; }
    QTableWithCopy* interface_table(const QString& type) const;
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* button(const QString& label) const;
    QList<QPushButton*> buttons() const { return m_buttons; }
    QLabel* no_results_label() const { return m_no_results; }
    const ContextsTable& contexts_table() const { return m_contexts_table; }
    bool documents_contexts_are_shown() const { return m_documents_contexts_are_shown; }
    bool dbms_contexts_are_shown() const { return m_dbms_contexts_are_shown; }
    // How many times document contexts were extracted (each type is extracted once).
    int contexts_extractions() const { return m_contexts_extractions; }
    int number_of_processed_files() const { return m_number_of_processed_files; }

    // How documents and workbooks are handed to the operating system (replaced in tests); false when
    // the system refused at once. A refusal found later is reported by the default one itself.
    std::function<bool(const QUrl&)> open_url;
    // The error box for a document the system could not open.
    void report_open_failure(const QString& path, const QString& reason);

Q_SIGNALS:
    // The window is done: the dialogue clears its paths and shows its entry window again.
    void session_ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill_table(const QString& type, const MatchTable& table, QTableWithCopy* widget);
    void resize_table(QTableWithCopy* widget);
    // False when the user stopped the extraction (nothing changed then).
    bool extract_documents_contexts(const QStringList& types);
    // False when the user stopped the extraction (nothing changed then).
    bool extract_dbms_contexts(const QStringList& types);
    QStringList document_columns(const QString& type) const;
    // The source sections other than "osn", in settings order.
    QStringList source_columns() const;
    QString report_context(const QString& type, const QString& value) const;
    // The first run document whose path ends with the name; empty when none.
    QString document_path(const QString& name) const;
    // Runs the work on a worker thread while the window keeps painting; the error text, or empty.
    QString run_beside_interface(const std::function<void()>& work);
    void paint_highlights(const QString& type, QTableWithCopy* widget);
    Prompter& prompter() const;

    ResultsInputs m_inputs;
    Prompter* m_prompter;
    nlohmann::ordered_json m_sources_copy;
    std::unique_ptr<DocumentsMatchesParser> m_parser;
    OrderedMap<QString, QTableWithCopy*> m_interface_tables;
    ContextsTable m_contexts_table;
    QSet<QString> m_processed_documents_types;
    QSet<QString> m_processed_dbms_types;
    bool m_documents_contexts_are_shown = false;
    bool m_dbms_contexts_are_shown = false;
    QHash<QString, QHash<QString, QSet<int>>> m_columns_to_fill;
    // Tables whose sizing waits until their tab is shown.
    QSet<QTableWithCopy*> m_unsized_tables;
    bool m_tables_columns_are_expanded = false;
    int m_number_of_processed_files = 0;
    int m_contexts_extractions = 0;
    bool m_session_ended = false;
    std::vector<std::unique_ptr<GraphVisualization>> m_graph_windows;  // only when no one else keeps them

    QTabWidget* m_tabs = nullptr;
    QLabel* m_no_results = nullptr;
    QList<QPushButton*> m_buttons;
    QPushButton* m_all_types_button = nullptr;
    QPushButton* m_expand_button = nullptr;
};

}  // namespace korval
