/*
 * Runs one search and shows its matches in a tabbed window: the constructor builds a
 * DocumentsMatchesParser from the dialogue's inputs and runs it to the end, then setupUi makes one
 * sortable table per match type with a wrapping row of buttons beneath. The buttons pull document
 * or database contexts into m_contexts_table, the shared store that show_contexts, sort_contexts,
 * add_data_to_doc, save_tables and the general list all read, while m_columns_to_fill keeps the
 * cells to highlight by type, value and column. Long steps run off the interface thread behind a
 * WaitingBox with the window disabled. Closing the window ends the session once and emits
 * session_ended.
 */
#include "results/results_window.h"

#include "app/background_run.h"
#include "app/screen_fit.h"
#include "app/system_open.h"
#include "app/waiting_box.h"
#include "app_shell/logger.h"
#include "app_shell/setting_names.h"
#include "documents/document_error.h"
#include "documents/office/xlsx_patcher.h"
#include "graph_window/graph_visualization.h"
#include "results/flow_layout.h"
#include "search/matches_graph.h"
#include "search/context_comparison.h"
#include "search/dbms_contexts.h"
#include "search/general_list.h"
#include "search/result_workbook.h"
#include "search/results_texts.h"
#include "search/run_messages.h"
#include "search/workbook_notes.h"
#include "tables/numeric_item.h"
#include "tables/qtable_with_copy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace korval {

namespace {

namespace texts = results_texts;

// Green with alpha 80 of 255, so the cell text stays readable through the highlight; NORMAL_COLOR
// is what hide_contexts paints back.
const QColor HIGHLIGHT_COLOR(0, 255, 0, 80);
const QColor NORMAL_COLOR(255, 255, 255);

// Reads a numeric setting that may be stored as a JSON number or as text: "2.5" gives 2.5, while
// "abc", a missing key or a settings value that is not an object all give `fallback`.
double setting_number(const nlohmann::ordered_json& settings, const char* name, double fallback) {
    if (!settings.is_object() || !settings.contains(name)) return fallback;
    const auto& value = settings[name];
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double number = QString::fromStdString(value.get<std::string>()).toDouble(&ok);
        if (ok) return number;
    }
    return fallback;
}

// The item has no owner until setItem hands it to a table.
QTableWidgetItem* centred_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

// The whole search runs here, before any widget exists; anything thrown by run_search (a
// cancellation or the run's failure) leaves the constructor, so no window is made.
Ui_MainWindow::Ui_MainWindow(ResultsInputs inputs, Prompter* prompter, QWidget* parent)
    : QMainWindow(parent), m_inputs(std::move(inputs)), m_prompter(prompter), m_sources_copy(m_inputs.settings.sources) {
    // Documents are handed over as file addresses, never as a command line built from their names.
    open_url = [this](const QUrl& url) {
        // Opening is handed to the system and the lambda reports success at once; a failure comes
        // back through the callback, and the QPointer drops the report if the window is gone by
        // then.
        const QString path = url.toLocalFile();
        QPointer<Ui_MainWindow> self(this);
        open_with_system(path, [self, path](const QString& reason) {
            if (self) self->report_open_failure(path, reason);
        });
        return true;
    };
    // This must come before the parser options are filled: if the lists folder can neither be
    // found nor created, use_my_lists is switched off so that options.use_dicts below reads false
    // and the dialogue hears of it.
    if (m_inputs.special_dictionaries_path && !QDir(*m_inputs.special_dictionaries_path).exists()) {
        QDir().mkpath(*m_inputs.special_dictionaries_path);
        if (!QDir(*m_inputs.special_dictionaries_path).exists()) {
            m_inputs.use_my_lists = false;
            if (m_inputs.lists_switched_off) m_inputs.lists_switched_off();
            this->prompter().show_message(MessageKind::Warning, texts::LISTS_TITLE, texts::LISTS_MISSING);
        }
    }
    // All sections come from the dialogue's live settings except the sources, which come from
    // m_sources_copy.
    SearchSettings& live = m_inputs.settings;
    // The window's own copy of the source sections: database contexts mark its columns.
    SearchSettings settings{live.formats,  live.fields,         live.custom_types,  live.settings,
                            live.regular_expressions, live.groups_tags, m_sources_copy, live.apis};
    ParserOptions options;
    options.documents_directory_path = m_inputs.documents_directory_path;
    options.isolated_documents = m_inputs.isolated_documents;
    options.target_document_path = m_inputs.target_document_path;
    options.all_objects_directory_path = m_inputs.all_objects_directory_path;
    options.special_dictionaries_path = m_inputs.special_dictionaries_path;
    options.use_dicts = m_inputs.use_my_lists;
    options.all_objects = m_inputs.all_objects;
    options.visualization_data_path = m_inputs.visualization_data_path;
    options.save_file_path = m_inputs.save_file_path;
    options.with_contexts = m_inputs.with_contexts;
    options.convert_doc = m_inputs.convert_doc;
    options.minimal_init = true;
    m_parser = std::make_unique<DocumentsMatchesParser>(settings, options);
    if (m_inputs.run_search)
        m_inputs.run_search(*m_parser);
    else
        m_parser->run_search();
    // The count for the title comes from the "processed_files" array of the global matches; if
    // that key is missing or not an array the member keeps its initial value.
    const auto& history = m_parser->global_matches();
    if (history.is_object() && history.contains("processed_files") && history["processed_files"].is_array())
        m_number_of_processed_files = static_cast<int>(history["processed_files"].size());
    // The timer covers only building the widgets, not the search above.
    QElapsedTimer timer;
    timer.start();
    setupUi();
    log().info(("Results window built in " + QString::number(timer.nsecsElapsed() / 1e9, 'f', 2) + " s.").toStdString());
}

Ui_MainWindow::~Ui_MainWindow() = default;

// Builds the graph window from the current tables; processEvents lets the status text paint before
// the blocking build starts.
GraphVisualization* Ui_MainWindow::draw_matches_graph() {
    statusBar()->showMessage("Построение графа пересечений объектов...");
    QCoreApplication::processEvents();
    const SearchSettings& live = m_inputs.settings;
    // Without the dialogue's factory, the graph settings are made from the live settings and
    // pointed at the dialogue's live sources instead of this window's copy.
    GraphWindowInputs inputs = m_inputs.make_graph_window
                                   ? m_inputs.make_graph_window()
                                   : GraphWindowInputs(GraphSettings(live.settings, live.fields, live.custom_types), live);
    if (!m_inputs.make_graph_window) inputs.settings.set_sources(&live.sources);
    inputs.start_graph = build_matches_graph(tables());
    inputs.files_paths = matches_graph_paths(inputs.start_graph, m_parser->names_with_paths());
    inputs.contexts_table = m_contexts_table;
    if (!m_inputs.windows_icon.isNull()) inputs.windows_icon = m_inputs.windows_icon;
    auto made = std::make_unique<GraphVisualization>(std::move(inputs));
    GraphVisualization* window = nullptr;
    // The graph window is either handed to the dialogue, which returns the pointer to use, or kept
    // in m_graph_windows so it lives as long as this window.
    if (m_inputs.keep_graph_window) {
        window = m_inputs.keep_graph_window(std::move(made));
    } else {
        m_graph_windows.push_back(std::move(made));
        window = m_graph_windows.back().get();
    }
    window->open_visualization_window();
    statusBar()->clearMessage();
    return window;
}

// Falls back to the current global prompter when none was given, and throws std::logic_error when
// there is none either.
Prompter& Ui_MainWindow::prompter() const {
    if (m_prompter) return *m_prompter;
    Prompter* current = current_prompter();
    if (!current) throw std::logic_error("no prompter");
    return *current;
}

// Sizes and titles the window, makes one table tab per match type in the order of tables(), adds
// the buttons and, when there are no matches, shows a message instead. The last step may start
// extracting contexts, so it runs only after the tables and buttons exist.
void Ui_MainWindow::setupUi() {
    setObjectName(texts::WINDOW_OBJECT_NAME);
    resize(1350, 680);
    ResultsTitleInput title;
    title.all_objects_folder = m_inputs.all_objects_directory_path.has_value();
    title.documents_folder = m_inputs.documents_directory_path.has_value();
    title.main_document = m_inputs.target_document_path.has_value();
    title.lists_folder = m_inputs.special_dictionaries_path.has_value() && m_inputs.use_my_lists;
    title.saved_report = m_inputs.visualization_data_path.has_value();
    title.processed_files = m_number_of_processed_files;
    setWindowTitle(results_title(title));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_tabs = new QTabWidget(central);
    layout->addWidget(m_tabs);
    // Tables filled while out of view were left unsized by resize_table; they are sized the first
    // time their tab becomes current.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        auto* widget = qobject_cast<QTableWithCopy*>(m_tabs->widget(index));
        if (widget && m_unsized_tables.contains(widget)) resize_table(widget);
    });
    for (const auto& [type, table] : tables()) {
        auto* widget = new QTableWithCopy(m_tabs, true, true);
        fill_table(type, table, widget);
        m_interface_tables[type] = widget;
        m_tabs->addTab(widget, type);
    }
    if (m_tabs->count()) m_tabs->setCurrentIndex(0);

    // The buttons continue on a second line when the window is narrower than their row.
    auto* row = new FlowLayout();
    row->setContentsMargins(0, 0, 0, 0);
    // A null slot means the caller connects the button itself; every button also goes into
    // m_buttons, which button() searches by label and the empty-result case hides.
    const auto add_button = [&](const QString& label, void (Ui_MainWindow::*slot)()) {
        auto* button = new QPushButton(label, central);
        button->setCursor(Qt::PointingHandCursor);
        if (slot) connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        row->addWidget(button);
        m_buttons << button;
        return button;
    };
    add_button(texts::SAVE, &Ui_MainWindow::save_tables)->setShortcut(QKeySequence("Ctrl+S"));
    add_button(texts::ADD_TO_LISTS, &Ui_MainWindow::add_objects_to_general_list);
    m_all_types_button = add_button(texts::ALL_TYPES_CONTEXTS, nullptr);
    // The same button shows the contexts of every type or hides them all, depending on its current
    // text (see process_documents_contexts).
    connect(m_all_types_button, &QPushButton::clicked, this, [this] {
        QStringList columns;
        for (const auto& [type, _] : m_interface_tables) columns << document_columns(type);
        process_documents_contexts({}, false, columns);
    });
    QPushButton* type_button = add_button(texts::TYPE_CONTEXTS, nullptr);
    // Passing single=true always shows the current tab's contexts, even while the shared button
    // reads as "hide".
    connect(type_button, &QPushButton::clicked, this, [this] {
        if (m_tabs->count() == 0) return;
        const QString type = m_tabs->tabText(m_tabs->currentIndex());
        process_documents_contexts({type}, true, document_columns(type));
    });
    QPushButton* dbms = add_button(texts::DBMS_CONTEXTS, nullptr);
    // Database contexts are shown in the source columns, not in the document columns.
    connect(dbms, &QPushButton::clicked, this, [this] {
        if (m_tabs->count() == 0) return;
        process_dbms_contexts({m_tabs->tabText(m_tabs->currentIndex())}, source_columns());
    });
    add_button(texts::COMPARE_CONTEXTS, &Ui_MainWindow::sort_contexts);
    m_expand_button = add_button(texts::EXPAND_COLUMNS, &Ui_MainWindow::expand_tables_columns);
    add_button(texts::OPEN_DOCUMENT, &Ui_MainWindow::open_selected_documents);
    add_button(texts::WRITE_TO_DOCUMENT, &Ui_MainWindow::add_data_to_doc)->setToolTip(texts::WRITE_TO_DOCUMENT_TIP);
    QPushButton* graph = add_button(texts::GRAPH, nullptr);
    connect(graph, &QPushButton::clicked, this, [this] { draw_matches_graph(); });
    layout->addLayout(row);

    // With no matches the tabs and every button are hidden and a label takes their place. The
    // count message is HTML-escaped because the label renders rich text, while the note is
    // appended as is.
    if (tables().empty()) {
        m_tabs->hide();
        for (QPushButton* button : m_buttons) button->hide();
        m_no_results = new QLabel(central);
        m_no_results->setWordWrap(true);
        m_no_results->setFont(QFont("Arial", 14));
        m_no_results->setAlignment(Qt::AlignCenter);
        m_no_results->setContentsMargins(0, 0, 0, 24);
        m_no_results->setTextFormat(Qt::RichText);
        const QString message = no_results_message(static_cast<int>(m_parser->files_names().size()),
                                                   m_inputs.all_objects_directory_path.has_value());
        m_no_results->setText(message.toHtmlEscaped() + "<br><br>" + no_results_note());
        layout->insertWidget(0, m_no_results, 1);
    }
    setCentralWidget(central);
    keep_inside_screen(this);

    // Contexts are extracted at once only when the setting asks for it, no all-objects folder was
    // given and there is at least one table.
    if (m_inputs.settings.flag(setting_names::AUTO_CONTEXTS) &&
        !m_inputs.all_objects_directory_path && !tables().empty()) {
        QStringList columns;
        for (const auto& [type, _] : m_interface_tables) columns << document_columns(type);
        process_documents_contexts({}, false, columns);
    }
}

// Fills one table: value in column 0, frequency in column 1, the global frequency in column 2 when
// the table has one, then a "+" or an empty item for every place column. Every place cell gets an
// item, even an empty one, because show_contexts, hide_contexts and sort_contexts read and write
// those items directly.
void Ui_MainWindow::fill_table(const QString& type, const MatchTable& table, QTableWithCopy* widget) {
    // Sorting stays off while cells are set: with it on, Qt could move a row between two setItem
    // calls on it.
    widget->setSortingEnabled(false);
    widget->setColumnCount(table.columns.size());
    widget->setRowCount(static_cast<int>(table.rows.size()));
    widget->setHorizontalHeaderLabels(table.columns);
    const int first_place = table.first_place_column();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const MatchRow& row = table.rows[r];
        const int at = static_cast<int>(r);
        widget->setItem(at, 0, centred_item(row.value));
        // Numeric items sort by the number, not by its text, so 10 comes after 9.
        auto* frequency = new QTableWiggetNumericItem(frequency_text(row.frequency), row.frequency);
        frequency->setTextAlignment(Qt::AlignCenter);
        widget->setItem(at, 1, frequency);
        if (table.has_global()) {
            auto* global = new QTableWiggetNumericItem(frequency_text(row.global), row.global);
            global->setTextAlignment(Qt::AlignCenter);
            widget->setItem(at, 2, global);
        }
        for (int c = first_place; c < table.columns.size(); ++c)
            widget->setItem(at, c, centred_item(table.is_true(r, c) ? "+" : QString()));
    }
    widget->horizontalHeader()->setMaximumSectionSize(MAX_TABLE_COLUMN_WIDTH);
    widget->verticalHeader()->setMinimumSectionSize(MIN_TABLE_ROW_HEIGHT);
    widget->verticalHeader()->setMaximumSectionSize(MAX_TABLE_ROW_HEIGHT);
    // Rows come sorted by value: no sort column until the user picks one.
    widget->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    widget->setSortingEnabled(true);
    resize_table(widget);
    Q_UNUSED(type);
}

// Sizing is done only for the table in the current tab; every other table is remembered and sized
// when its tab is shown, and any later call for a current table clears it from that set.
void Ui_MainWindow::resize_table(QTableWithCopy* widget) {
    // Sizing a table to its contents measures its cells: a tab out of view is sized when it is shown.
    if (!m_tabs || m_tabs->currentWidget() != widget) {
        m_unsized_tables.insert(widget);
        return;
    }
    m_unsized_tables.remove(widget);
    widget->resizeColumnsToContents();
    widget->resizeRowsToContents();
}

// The map's find gives a pointer to the stored widget or null when the type is unknown.
QTableWithCopy* Ui_MainWindow::interface_table(const QString& type) const {
    QTableWithCopy* const* widget = m_interface_tables.find(type);
    return widget ? *widget : nullptr;
}

QPushButton* Ui_MainWindow::button(const QString& label) const {
    for (QPushButton* button : m_buttons)
        if (button->text() == label) return button;
    return nullptr;
}

// Columns that can hold document contexts start at the later of the first place column and the
// text columns: with first place 3 and text_columns 5 they start at index 5.
QStringList Ui_MainWindow::document_columns(const QString& type) const {
    const MatchTable* table = tables().find(type);
    if (!table) return {};
    const int first = std::max(table->first_place_column(), table->text_columns);
    return table->columns.mid(first);
}

// Writes the stored contexts into the place cells of one type, for every place column when
// `columns` is empty or only for the listed headers. Sorting is off so that row r keeps its value
// while cells change.
void Ui_MainWindow::show_contexts(const QString& type, const QStringList& columns) {
    QTableWithCopy* widget = interface_table(type);
    const MatchTable* table = tables().find(type);
    if (!widget || !table) return;
    widget->setSortingEnabled(false);
    const auto& highlights = m_columns_to_fill.value(type);
    for (int c = table->first_place_column(); c < widget->columnCount(); ++c) {
        const QString header = widget->horizontalHeaderItem(c)->text();
        if (!columns.isEmpty() && !columns.contains(header)) continue;
        for (int r = 0; r < widget->rowCount(); ++r) {
            const QString value = widget->item(r, 0)->text();
            const QString context = m_contexts_table.get(value, header);
            // A pair with no context gets an empty entry in the contexts table, and its cell keeps
            // its "+" or stays blank.
            if (context.isEmpty()) {
                m_contexts_table.set(value, header, QString());
                continue;
            }
            QTableWidgetItem* item = widget->item(r, c);
            item->setText(context);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            // Highlights found by an earlier comparison are painted again when contexts are shown.
            if (highlights.value(value).contains(c)) item->setBackground(HIGHLIGHT_COLOR);
        }
    }
    widget->setSortingEnabled(true);
    resize_table(widget);
}

// Turns every non-empty place cell back to "+" and clears every highlight colour, but leaves
// m_columns_to_fill and m_contexts_table as they are, so showing again restores texts and
// highlights without a new extraction.
void Ui_MainWindow::hide_contexts(const QString& type) {
    QTableWithCopy* widget = interface_table(type);
    const MatchTable* table = tables().find(type);
    if (!widget || !table) return;
    widget->setSortingEnabled(false);
    for (int c = table->first_place_column(); c < widget->columnCount(); ++c)
        for (int r = 0; r < widget->rowCount(); ++r) {
            QTableWidgetItem* item = widget->item(r, c);
            if (!item->text().isEmpty()) {
                item->setText("+");
                item->setTextAlignment(Qt::AlignCenter);
            }
            item->setBackground(NORMAL_COLOR);
        }
    widget->setSortingEnabled(true);
    resize_table(widget);
}

// Reads the contexts of `types` from the documents into a copy of the contexts table and stores it
// only on success; a cancelled run returns false and leaves the table untouched, a failed one
// throws std::runtime_error with the run's text.
bool Ui_MainWindow::extract_documents_contexts(const QStringList& types) {
    ++m_contexts_extractions;
    DocumentsContextsInput input;
    input.tables = &m_parser->tables();
    input.types = types;
    input.names_with_paths = &m_parser->names_with_paths();
    input.positions = &m_parser->objects_rows_indexes();
    // Personal lists and every source section except "osn" are passed so the extraction can tell
    // these columns apart from documents.
    for (const auto& [list, _] : m_parser->special_dictionaries_data()) input.list_names << list;
    for (const auto& item : m_sources_copy.items())
        if (item.key() != "osn") input.source_sections << QString::fromStdString(item.key());
    input.forms = &m_parser->original_objects();
    input.text = take_snapshot(m_parser->settings()).text;
    input.limits = m_parser->context_limits();

    // The extraction reads documents for a long time: it runs beside the interface, which stays
    // painted but takes no input meanwhile; "Отмена" stops it between two columns.
    WaitingBox box(texts::WAIT_CONTEXTS, this);
    box.set_progress_label(texts::CONTEXTS_PROGRESS);
    RunControl control;
    // Progress callbacks come from the worker; the cancel check there is what stops the run
    // between columns.
    input.on_progress = [&control](int done, int total) {
        control.throw_if_cancelled();
        control.report(done, total, {});
    };
    ContextsTable result = m_contexts_table;
    setEnabled(false);
    const RunResult run = korval::run_beside_interface(box, control, [&result, &input] { get_documents_contexts(result, input); });
    setEnabled(true);
    if (run.outcome == RunOutcome::Cancelled) return false;
    if (run.outcome == RunOutcome::Failed)
        throw std::runtime_error(("Ошибка извлечения контекста: " + run.error).toStdString());
    m_contexts_table = std::move(result);
    return true;
}

// Shows document contexts when the shared button still offers them or when one type is asked for;
// otherwise it hides all requested types. Only types not yet extracted go to the extraction, so a
// second show reuses the stored contexts.
void Ui_MainWindow::process_documents_contexts(const QStringList& requested, bool single, const QStringList& columns) {
    QStringList types = requested;
    if (types.isEmpty())
        for (const auto& [type, _] : tables()) types << type;
    // Example: the button reads "hide" and the all-types click arrives with single=false, so the
    // else branch hides every type and resets both shown flags; the type button passes single=true
    // and always takes the first branch.
    if (m_all_types_button->text() == texts::ALL_TYPES_CONTEXTS || single) {
        QStringList todo;
        for (const QString& type : types)
            if (!m_processed_documents_types.contains(type)) todo << type;
        if (!todo.isEmpty()) {
            if (!extract_documents_contexts(todo)) {
                // Stopped by the user: the tables stay as they were.
                prompter().show_message(MessageKind::Information, run_messages::ATTENTION_TITLE, texts::CONTEXTS_CANCELLED);
                return;
            }
            // A type is marked done only after a successful extraction, so a cancelled type is
            // read again next time.
            for (const QString& type : todo) m_processed_documents_types.insert(type);
        }
        m_documents_contexts_are_shown = true;
        for (const QString& type : types) show_contexts(type, columns);
        if (m_inputs.settings.flag(setting_names::AUTO_SORT_CONTEXTS)) sort_contexts();
        m_all_types_button->setText(texts::HIDE_CONTEXTS);
    } else {
        for (const QString& type : types) hide_contexts(type);
        m_documents_contexts_are_shown = false;
        m_dbms_contexts_are_shown = false;
        m_all_types_button->setText(texts::ALL_TYPES_CONTEXTS);
    }
}

// The source section names other than "osn", in the order of the window's copy of the sources.
QStringList Ui_MainWindow::source_columns() const {
    QStringList columns;
    for (const auto& item : m_sources_copy.items())
        if (item.key() != "osn") columns << QString::fromStdString(item.key());
    return columns;
}

// Queries the database for contexts of `types` on copies of the sources, settings and tables. On
// success the contexts table is replaced, and each requested table, as marked by the queries,
// replaces its counterpart in the parser's tables to mark.
bool Ui_MainWindow::extract_dbms_contexts(const QStringList& types) {
    // The worker reads copies: the dialogue's settings may change while the queries run.
    const nlohmann::ordered_json sources = m_inputs.settings.sources;
    const nlohmann::ordered_json settings = m_inputs.settings.settings;
    Tables tables = m_parser->tables();
    ContextsTable result = m_contexts_table;
    DbmsContextsInput input;
    input.tables = &tables;
    input.types = types;
    input.sources = &sources;
    input.settings = &settings;
    input.limits = m_parser->context_limits();

    // One query per value may wait for a slow server: the queries run beside the interface and
    // "Отмена" stops them between two values.
    WaitingBox box(texts::WAIT_DBMS_CONTEXTS, this);
    box.set_progress_label(texts::DBMS_CONTEXTS_PROGRESS);
    RunControl control;
    input.control = &control;
    setEnabled(false);
    const RunResult run = korval::run_beside_interface(box, control, [&result, &input] { get_dbms_contexts(result, input); });
    setEnabled(true);
    if (run.outcome == RunOutcome::Cancelled) return false;
    if (run.outcome == RunOutcome::Failed)
        throw std::runtime_error(("Ошибка извлечения контекста: " + run.error).toStdString());
    m_contexts_table = std::move(result);
    for (const QString& type : types)
        if (MatchTable* marked = tables.find(type))
            if (MatchTable* kept = m_parser->tables_to_mark().find(type)) *kept = std::move(*marked);
    return true;
}

// Unlike document contexts there is no toggle here: it always shows, and it switches the shared
// button to "hide" so its next click hides every type, database contexts included.
void Ui_MainWindow::process_dbms_contexts(const QStringList& requested, const QStringList& columns) {
    QStringList types = requested;
    if (types.isEmpty())
        for (const auto& [type, _] : tables()) types << type;
    QStringList todo;
    for (const QString& type : types)
        if (!m_processed_dbms_types.contains(type)) todo << type;
    if (!todo.isEmpty()) {
        if (!extract_dbms_contexts(todo)) {
            prompter().show_message(MessageKind::Information, run_messages::ATTENTION_TITLE, texts::CONTEXTS_CANCELLED);
            return;
        }
        for (const QString& type : todo) m_processed_dbms_types.insert(type);
    }
    for (const QString& type : types) show_contexts(type, columns);
    if (m_inputs.settings.flag(setting_names::AUTO_SORT_CONTEXTS)) sort_contexts();
    m_dbms_contexts_are_shown = true;
    m_all_types_button->setText(texts::HIDE_CONTEXTS);
}

// Colours cells by the value in column 0 rather than by row index, since the rows have just been
// reordered.
void Ui_MainWindow::paint_highlights(const QString& type, QTableWithCopy* widget) {
    const auto& highlights = m_columns_to_fill.value(type);
    for (int r = 0; r < widget->rowCount(); ++r) {
        const auto found = highlights.constFind(widget->item(r, 0)->text());
        if (found == highlights.constEnd()) continue;
        for (int c : *found)
            if (QTableWidgetItem* item = widget->item(r, c)) item->setBackground(HIGHLIGHT_COLOR);
    }
}

// Compares the texts shown in each table, stores marked texts back in both the cells and the
// contexts table, records the cells to highlight and reorders the rows in the comparison's order.
// It reads the cells as displayed, so where contexts are hidden it compares "+" marks.
void Ui_MainWindow::sort_contexts() {
    // The minimum word length defaults to 4 when the setting is missing or not numeric.
    const int min_length = static_cast<int>(
        setting_number(m_inputs.settings.settings, setting_names::MIN_WORD_LENGTH, 4));
    for (const auto& [type, widget] : m_interface_tables) {
        const MatchTable& table = tables().at(type);
        const int first_place = table.first_place_column();
        widget->setSortingEnabled(false);
        std::vector<ContextRow> rows;
        for (int r = 0; r < widget->rowCount(); ++r) {
            ContextRow row;
            row.value = widget->item(r, 0)->text();
            row.forms = m_parser->original_objects().forms(row.value);
            for (int c = first_place; c < widget->columnCount(); ++c) row.cells.push_back(widget->item(r, c)->text());
            rows.push_back(std::move(row));
        }
        const std::vector<ComparedRow> compared = compare_contexts(rows, min_length);
        for (const ComparedRow& result : compared) {
            const QString& value = rows[result.row].value;
            // Highlight cells accumulate in m_columns_to_fill across runs; nothing here clears
            // earlier entries.
            for (int cell : result.cells) m_columns_to_fill[type][value].insert(first_place + cell);
            for (std::size_t i = 0; i < result.marked.size(); ++i) {
                const int c = first_place + static_cast<int>(i);
                // Only texts that gained marks go back: a "+" is no context to store.
                if (result.marked[i] == rows[result.row].cells[i].trimmed()) continue;
                m_contexts_table.set(value, widget->horizontalHeaderItem(c)->text(), result.marked[i]);
                widget->item(result.row, c)->setText(result.marked[i]);
            }
        }
        // Rows are moved by taking every item out and setting it back at its new row: order[at] is
        // the old row that goes to row `at`. Sorting must stay off meanwhile or setItem would
        // reshuffle the rows.
        if (!compared.empty()) {
            const std::vector<int> order = compared_rows_order(widget->rowCount(), compared);
            std::vector<std::vector<QTableWidgetItem*>> items(order.size());
            for (int r = 0; r < widget->rowCount(); ++r)
                for (int c = 0; c < widget->columnCount(); ++c) items[r].push_back(widget->takeItem(r, c));
            for (std::size_t at = 0; at < order.size(); ++at)
                for (int c = 0; c < widget->columnCount(); ++c) widget->setItem(static_cast<int>(at), c, items[order[at]][c]);
            paint_highlights(type, widget);
            // The comparison's order stays until the user sorts by a column again.
            widget->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        }
        widget->setSortingEnabled(true);
        resize_table(widget);
    }
}

// Toggles the column width cap between MAX_TABLE_COLUMN_WIDTH and that width times the factor
// setting (2.0 when missing, truncated to int), and flips the button's label to match. Example: a
// factor of 1.5 raises the cap to one and a half times the normal width.
void Ui_MainWindow::expand_tables_columns() {
    int width = MAX_TABLE_COLUMN_WIDTH;
    if (!m_tables_columns_are_expanded) {
        const double coefficient =
            setting_number(m_inputs.settings.settings, setting_names::COLUMN_WIDTH_FACTOR, 2.0);
        width = static_cast<int>(MAX_TABLE_COLUMN_WIDTH * coefficient);
        m_expand_button->setText(texts::NARROW_COLUMNS);
    } else {
        m_expand_button->setText(texts::EXPAND_COLUMNS);
    }
    m_tables_columns_are_expanded = !m_tables_columns_are_expanded;
    for (const auto& [type, widget] : m_interface_tables) {
        widget->horizontalHeader()->setMaximumSectionSize(width);
        resize_table(widget);
    }
}

// Each distinct header among the selected cells is taken as a document name; headers that match no
// known path, such as the value column, give an empty path and are skipped.
void Ui_MainWindow::open_selected_documents() {
    if (m_tabs->count() == 0) return;
    auto* widget = qobject_cast<QTableWithCopy*>(m_tabs->currentWidget());
    if (!widget) return;
    QStringList headers;
    for (const QModelIndex& index : widget->selectionModel()->selectedIndexes()) {
        const QString header = widget->horizontalHeaderItem(index.column())->text();
        if (!headers.contains(header)) headers << header;
    }
    for (const QString& header : headers)
        if (const QString path = document_path(header); !path.isEmpty() && !open_url(QUrl::fromLocalFile(path)))
            report_open_failure(path, {});
}

void Ui_MainWindow::report_open_failure(const QString& path, const QString& reason) {
    prompter().show_message(MessageKind::Critical, "Ошибка", texts::OPEN_FAILED + path, reason);
}

// Returns the first processed path whose whole last component equals `name`, or the name itself
// when given as a full path; the check splits on "/" only.
QString Ui_MainWindow::document_path(const QString& name) const {
    for (const QString& path : m_parser->files_paths())
        // The whole last component must match: "a.txt" is not the document "ba.txt".
        if (path == name || path.endsWith("/" + name)) return path;
    return {};
}

// Writes contexts as notes into each selected Excel workbook column of the current table. For
// every row, the note for that workbook is built from the other place columns' stored contexts;
// rows with no text give no note. Each workbook is written separately and the outcomes are summed
// up in one message.
void Ui_MainWindow::add_data_to_doc() {
    if (m_tabs->count() == 0) return;
    auto* widget = qobject_cast<QTableWithCopy*>(m_tabs->currentWidget());
    const QString type = m_tabs->tabText(m_tabs->currentIndex());
    const MatchTable* table = tables().find(type);
    if (!widget || !table) return;
    const int first_place = table->first_place_column();
    QList<int> columns;
    for (const QModelIndex& index : widget->selectionModel()->selectedIndexes()) {
        const QString header = widget->horizontalHeaderItem(index.column())->text();
        // Only place columns whose header ends in ".xlsx" or ".xls" (any case) are taken, each
        // once however many of its cells are selected.
        if (index.column() >= first_place && !columns.contains(index.column()) &&
            (header.endsWith(".xlsx", Qt::CaseInsensitive) || header.endsWith(".xls", Qt::CaseInsensitive)))
            columns << index.column();
    }
    if (columns.isEmpty()) {
        prompter().show_message(MessageKind::Information, texts::WRITE_TO_DOCUMENT, texts::WRITE_NOTHING_SELECTED);
        return;
    }
    QStringList failures;
    QStringList done;
    for (int column : columns) {
        const QString header = widget->horizontalHeaderItem(column)->text();
        const QString path = document_path(header);
        if (path.isEmpty()) continue;
        // The ".xls" format is read but never written: say so instead of failing inside the write.
        if (header.endsWith(".xls", Qt::CaseInsensitive)) {
            failures << texts::WRITE_XLS_REFUSED + header;
            continue;
        }
        // The contexts come from the contexts table, not the cells: hidden contexts show "+".
        std::vector<WorkbookNote> notes;
        for (int r = 0; r < widget->rowCount(); ++r) {
            const QString value = widget->item(r, 0)->text();
            std::vector<std::pair<QString, QString>> contexts;
            for (int c = first_place; c < widget->columnCount(); ++c) {
                if (c == column) continue;
                const QString name = widget->horizontalHeaderItem(c)->text();
                contexts.emplace_back(name, m_contexts_table.get(value, name));
            }
            QString text = workbook_note_text(contexts);
            if (!text.isEmpty()) notes.push_back({value, std::move(text)});
        }
        if (notes.empty()) {
            failures << header + ": " + texts::WRITE_NO_CONTEXTS;
            continue;
        }
        WorkbookNotesResult result;
        QString failure;
        {
            // The waiting box lives only for this write, so it is closed before the next workbook
            // or the final message.
            WaitingBox box(texts::WAIT_WRITE_DOCUMENT, this);
            failure = run_beside_interface([&] {
                try {
                    result = write_notes_into_workbook(path, notes);
                } catch (const DocumentError& e) {
                    // The reading failure is rethrown with the workbook's name, so the failure
                    // text collected below names the book.
                    throw std::runtime_error(
                        QString("Не удалось прочитать книгу \"%1\": %2").arg(header, QString::fromUtf8(e.what())).toStdString());
                }
            });
        }
        if (!failure.isEmpty()) {
            failures << failure;
            continue;
        }
        QString line = QString("%1: записано значений %2").arg(header).arg(result.written);
        if (!result.not_found.isEmpty()) line += QString(", не найдено в книге %1").arg(result.not_found.size());
        done << line;
    }
    // When anything failed, the successes are still shown as the message's informative text.
    if (!failures.isEmpty())
        prompter().show_message(MessageKind::Critical, "Ошибка", failures.join("\n"), done.join("\n"));
    else if (!done.isEmpty())
        prompter().show_message(MessageKind::Information, texts::WRITE_DONE_TITLE, done.join("\n"));
}

// Runs `work` on the thread pool while a local event loop keeps the window painting; returns the
// text of a std::exception it threw, or an empty string on success.
QString Ui_MainWindow::run_beside_interface(const std::function<void()>& work) {
    // Long work runs beside the interface, which stays painted but takes no input meanwhile.
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    setEnabled(false);
    // `work` is captured by reference; the method does not return before the task has ended, so
    // the reference stays valid.
    watcher.setFuture(QtConcurrent::run([&work]() -> QString {
        try {
            work();
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }));
    // The loop runs only if the task has not already finished: a quit sent before exec has no
    // effect and the loop would wait for a signal that already came.
    if (!watcher.isFinished()) loop.exec();
    watcher.waitForFinished();
    setEnabled(true);
    return watcher.result();
}

// The context text for one type and value as the report and the general list write it.
QString Ui_MainWindow::report_context(const QString& type, const QString& value) const {
    return report_context_text(tables(), m_contexts_table, type, value);
}

// Saves every table to a workbook, with contexts when either kind is shown, then opens the file.
void Ui_MainWindow::save_tables() {
    const bool with_contexts = m_documents_contexts_are_shown || m_dbms_contexts_are_shown;
    const auto chosen = prompter().ask_save_file(with_contexts ? texts::SAVE_WITH_CONTEXTS : texts::SAVE_WITHOUT_CONTEXTS,
                                                 texts::SAVE_FILTER);
    if (!chosen) return;
    const std::optional<QString> path = report_save_path(*chosen);
    // The dialogue confirmed the chosen name; if the save path differs from it and already exists,
    // the user is asked again for that file.
    if (*path != *chosen && QFileInfo::exists(*path) &&
        !prompter().ask_yes_no(texts::REPLACE_TITLE, texts::REPLACE_QUESTION.arg(QFileInfo(*path).fileName())))
        return;
    QElapsedTimer timer;
    timer.start();
    // Extra columns: source sections that hold at least one non-empty context, then personal
    // lists, then document names not already present.
    QStringList extra;
    for (const auto& item : m_sources_copy.items()) {
        const QString section = QString::fromStdString(item.key());
        if (section == "osn") continue;
        for (const QString& value : m_contexts_table.values())
            if (!m_contexts_table.get(value, section).isEmpty()) {
                extra << section;
                break;
            }
    }
    for (const auto& [list, _] : m_parser->special_dictionaries_data()) extra << list;
    for (const auto& [document, _] : m_parser->data())
        if (!extra.contains(document)) extra << document;
    // Sheets follow the order of the field types, then custom types, then any other table type,
    // each once.
    QStringList type_order;
    const auto& fields = m_inputs.settings.fields;
    if (fields.is_object())
        for (const auto& item : fields.items()) type_order << QString::fromStdString(item.key());
    for (const QString& type : m_inputs.settings.custom_type_names())
        if (!type_order.contains(type)) type_order << type;
    for (const auto& [type, _] : tables())
        if (!type_order.contains(type)) type_order << type;
    // Only WorkbookError is reported here; the waiting box closes when the block ends, before the
    // message or the file opens.
    try {
        WaitingBox box(texts::WAIT_SAVE + (with_contexts ? "\nс контекстами" : "\nбез контекстов"), this);
        ReportContext context;
        if (with_contexts) context = [this](const QString& type, const QString& value) { return report_context(type, value); };
        write_report_workbook(*path, tables(), type_order, extra, context);
    } catch (const WorkbookError& e) {
        prompter().show_message(MessageKind::Critical, "Ошибка", QString::fromUtf8(e.what()));
        return;
    }
    std::printf("Data %s contexts saved in %.2f s.\n", with_contexts ? "WITH" : "WITHOUT", timer.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    if (!open_url(QUrl::fromLocalFile(*path))) report_open_failure(*path, {});
}

// Adds the matched objects, with their contexts, to the general list in the personal lists folder,
// and reports the list's path and any values its encoding cannot hold.
void Ui_MainWindow::add_objects_to_general_list() {
    const QString folder = m_inputs.special_dictionaries_path.value_or(QString());
    if (folder.isEmpty()) {
        prompter().show_message(MessageKind::Critical, "Ошибка", "Не выбрана папка \"Мои списки\"");
        return;
    }
    GeneralListResult result;
    {
        WaitingBox box(texts::WAIT_LIST, this);
        result = add_objects_to_list(folder, tables(),
                                     [this](const QString& type, const QString& value) { return report_context(type, value); });
    }
    QString informative;
    if (!result.unwritable.isEmpty())
        informative = "Не записаны значения, которые нельзя сохранить в кодировке списка (Windows-1251):\n" +
                      result.unwritable.join("\n");
    prompter().show_message(MessageKind::Information, texts::LIST_DONE_TITLE, texts::LIST_DONE + "\n" + result.path,
                            informative);
}

// The flag makes this run once: close() calls closeEvent, which calls back here and returns at
// once, so session_ended is emitted a single time.
void Ui_MainWindow::start_new_session() {
    if (m_session_ended) return;
    m_session_ended = true;
    std::printf("End of session\n");
    std::fflush(stdout);
    Q_EMIT session_ended();
    close();
}

// Every close, including the user's, ends the session; the event is always accepted.
void Ui_MainWindow::closeEvent(QCloseEvent* event) {
    start_new_session();
    event->accept();
}

}  // namespace korval
