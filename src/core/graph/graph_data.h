#pragma once
// The graph model: documents and objects as nodes, occurrences and query results as links, every node
// with free attributes and a relevance. It never draws: every visible effect goes through the display
// operations below (the host contract), whose defaults are the behaviour of a graph without a window.
// A host (the graph window, the headless graph, the test host) overrides them, and may extend the
// model operations marked virtual, calling the model's version inside. Model code always calls both
// kinds virtually, so a host sees every change.
//
// Everything here runs on the interface thread; background work goes through work_with_threads.

#include "common/ordered_map.h"
#include "graph/box_grid.h"
#include "extraction/text_extraction.h"
#include "graph/edge_format_params.h"
#include "graph/edge_record.h"
#include "graph/graph_settings.h"
#include "graph/graph_types.h"
#include "graph/modified_node.h"
#include "graph/ordered_graph.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korval {

class AbstractStorage;
class ContextsTable;
class DocumentsMatchesParser;
struct DocumentParsingJob;
class PathsAndMatches;
class RunControl;
class GraphFiles;
class GraphDocuments;
class GraphQueries;
class ContextMenu;
struct LayoutGraph;
struct MatchesGraph;

using ModifiedGraph = OrderedGraph<ModifiedNode, EdgeGraphFactory>;

class GraphData {
public:
    explicit GraphData(GraphSettings settings);
    virtual ~GraphData();
    GraphData(const GraphData&) = delete;
    GraphData& operator=(const GraphData&) = delete;

    ModifiedGraph& graph() { return m_graph; }
    const ModifiedGraph& graph() const { return m_graph; }
    const GraphSettings& settings() const { return m_settings; }

    // ---- Elements ----

    // Adds a node, or merges into the existing node of that name (only its position is replaced;
    // its meta stays). Null for an empty name, or when the merge removed the node ("TAG" "").
    virtual ModifiedNode* add_node(const QString& name, NodeInit init = {});
    // Merges attributes into a node. Returns the node, possibly under a new name (or the node it was
    // merged into), or null when an empty "TAG" removed it.
    ModifiedNode* add_attributes(ModifiedNode* node, nlohmann::ordered_json attributes,
                                 const AttributeOptions& options = {});
    // Links two existing nodes (absent when one is missing). `text` is a label to stack on the
    // stored one; null `data` means none. `set_count_edges` is for the window host only.
    virtual std::optional<EdgeResult> add_edge(const QString& first, const QString& second,
                                               std::optional<QString> text = {},
                                               nlohmann::ordered_json data = nullptr, bool set_count_edges = false);
    virtual void remove_node(const QString& name, bool with_inner = true, bool from_groups = true);
    virtual void remove_edge(const QString& first, const QString& second);
    // Renames a node; onto an existing name the two are merged. Returns the surviving node: its
    // record is the same object as before when no merge happened.
    virtual ModifiedNode* rename_node(const QString& old_name, const QString& new_name);
    // Merges `old_name` into `new_name`; the more relevant node survives (on equal relevance the
    // second). Returns the survivor.
    ModifiedNode* merge_node(const QString& old_name, const QString& new_name);
    // Re-links every edge of `old_name` to `new_name` (merging into existing edges).
    void move_edges(const QString& old_name, const QString& new_name);
    // Edges of `old_name` that come from it now come from `new_name`.
    void change_target_edge(const QString& old_name, const QString& new_name);
    // Neighbour attributes "Источник…" naming `old_name` now name `new_name`.
    void change_source_for_neighbors(const QString& old_name, const QString& new_name);
    // Changes the type; a name containing the old type gets the new one in its place (which may
    // merge). Returns the node, possibly under a new name.
    virtual ModifiedNode* change_node_type(const QString& name, const QString& type);
    // The prefix when free, else the first free of prefix-2, prefix-3, …
    QString generate_node_name(const QString& prefix) const;
    void add_node_manually(const QString& type, NodeInit init = {});
    // Adds the node again and re-links all its edges, so that the host redraws them.
    ModifiedNode* add_node_with_edges(const QString& name, bool visualize = true, bool set_count_edges = false,
                                      bool autofill = true);

    ModifiedNode* get_node(const QString& name);
    const ModifiedNode* get_node(const QString& name) const;
    bool has_node(const QString& name) const { return m_graph.has_node(name); }
    // The node's "data" / "meta"; the node must exist (std::out_of_range otherwise).
    nlohmann::ordered_json& get_node_data(const QString& name);
    nlohmann::ordered_json& get_node_meta_data(const QString& name);
    EdgeGraphFactory* get_edge(const QString& first, const QString& second);
    // The edge's "data"; the edge must exist (std::out_of_range otherwise).
    nlohmann::ordered_json& get_edge_data(const QString& first, const QString& second);
    QStringList get_node_neighbors(const QString& name) const;
    // The shared words of two linked nodes, stored in the edge's "CONTEXT"; absent without an edge.
    std::optional<QSet<QString>> get_edge_context(const QString& first, const QString& second);

    // ---- Group membership (the member → group index stays in step with the members) ----

    // The group holding the node, or null.
    ModifiedNode* group_of(const QString& member) const;
    // The name of the group holding the node, or the node's own name.
    QString get_group_name(const QString& name) const;
    // Records `member` in the group with its neighbours (a member already in another group leaves it).
    void add_group_member(const QString& group, const QString& member, const QStringList& neighbors);
    // Takes `member` out of the group's members; true when it was there.
    bool remove_group_member(const QString& group, const QString& member);
    // The group's members that exist as nodes, in member order; a plain node stands for itself.
    QStringList existing_members(const QString& name) const;
    // The visible nodes in display order, with each name's place, for repeated visibility look-ups
    // within one operation (get_visualized_nodes asks the host and costs the number of visible nodes).
    struct VisibleOrder {
        QStringList names;
        QHash<QString, int> place;
        bool contains(const QString& name) const { return place.contains(name); }
    };
    VisibleOrder visible_order();
    // The visible nodes that are, or hold as a member, a neighbour of the node or of one of its
    // members, in display order; never the node itself.
    QStringList get_visual_node_neighbors(const QString& name);
    QStringList get_visual_node_neighbors(const QString& name, const VisibleOrder& visible) const;
    // Takes the nodes out of their groups: groups left empty are removed, the others renamed for
    // their new count. Names that are not nodes are dropped from `nodes`; `groups` is updated.
    virtual void remove_from_groups(QStringList& nodes, QStringList& groups);

    // ---- Finishing an action ----

    // Hides by limits, groups visually, formats, lays out and autosaves as the settings say, then
    // shows the message as done.
    virtual void end_action(const QString& message, const QStringList& nodes = {});
    // Hides the visible nodes within the limits of "Скрытие вершины" and shows again those hidden
    // before that are beyond them now.
    void hide_by_parameters();

    // Steps of the action's end, built in their own files (groups, layouts, formatting, graph files,
    // autofill, shared words); virtual so that a host can extend them and a test host observe them.
    virtual void group_visual(const QStringList& other_nodes, bool auto_redistribute);
    virtual void auto_format_nodes();
    virtual void redistribute_nodes(const QString& layout);
    virtual void save_graph(const QString& key);
    // Fills a user-defined type's attribute from its functions; null stops the autofill.
    virtual ModifiedNode* find_attributes(ModifiedNode* node, const QString& attribute);
    // The words two nodes share.
    virtual QSet<QString> find_same(const QString& first, const QString& second);

    // ---- Groups: folding nodes that play the same role into group nodes ----

    // Groups the nodes of each type by their visible neighbours (only among `nodes` when given);
    // a candidate whose neighbours are exactly those of an existing group of its type joins it.
    // Returns the names of the group nodes made.
    QStringList group_nodes_by_types(const QStringList& nodes = {});
    // Type → the candidate groups: the nodes of that type (neither groups nor members, only among
    // `nodes` when given) split by their set of visible neighbours, in the order the sets first occur.
    OrderedMap<QString, QList<QStringList>> get_graph_typed_groups(const QStringList& nodes = {});
    // Folds the selection into one group of type "Пользовательский"; returns its name (empty when
    // nothing is selected).
    QString group_different_types_nodes();
    // A plain group ("custom" false) of the existing given nodes at [0, 0]; null when none exists.
    ModifiedNode* add_group_node(const QStringList& members, const QString& type);
    // add_group_node, then every visible neighbour of the members is linked to the group.
    ModifiedNode* add_group_node_with_edges(const QStringList& members, const QString& type);
    // Adds the nodes to an existing group (renamed for its new count); returns the group's name
    // afterwards, empty when it is not a group node.
    QString add_to_group(const QStringList& nodes, const QString& group);
    // Takes the node out of its group and shows it with its links, then hides by limits and formats.
    // `redistribute` is for a host that lays out afterwards; the model does not.
    virtual void extract_node_from_groups(const QString& name, bool redistribute = true);
    // Dissolves one group: members are spread around it, a type group regroups its members by type,
    // the released members are shown and linked to the group's visible neighbours.
    void ungroup_node(const QString& group, bool redistribute = true);
    // Dissolves every group node among the names, laying out at most once afterwards.
    void ungroup_nodes(const QStringList& nodes, bool redistribute = false);
    QStringList get_grouped_nodes() const;
    // The names with every group node replaced by its existing members, without repeats.
    QStringList get_all_nodes_from_groups(const QStringList& names) const;
    // "Группа {type}-{index}({count})" with the index raised until the name is neither a node nor
    // one of `avoid`.
    QString create_group_name(const QString& type, int count, int index = 1, const QStringList& avoid = {}) const;

private:
    struct GroupMaking {
        QString type;
        int index = 1;
        bool custom = true;
        bool icon = true;
        bool merge_icon = false;
        // Else the group starts at [0, 0] (a plain group).
        bool at_mean_position = true;
        // Visual groups give members without a relevance the neutral 0.5.
        bool default_member_relevance = false;
    };
    OrderedMap<QString, QList<QStringList>> typed_groups(const QStringList& nodes,
                                                         const VisibleOrder& visible) const;
    ModifiedNode* make_group_node(const QStringList& members, const GroupMaking& how, VisibleOrder* visible);
    QString join_group(const QStringList& nodes, const QString& group, VisibleOrder& visible);
    void leave_other_group(const QString& node, const ModifiedNode* group);
    std::optional<QString> auto_layout() const;
    // Moves the laid-out nodes to their places, then apart where their rooms (relative extents with
    // the border) overlap.
    void place_separated(const LayoutGraph& input, const std::vector<std::optional<Position>>& positions,
                         std::vector<PlaneBox> rooms);
    QStringList group_by_types(const QStringList& nodes, VisibleOrder& visible);
    // Hides by limits and formats, unless an enclosing operation does it once at its end.
    void finish_group_change();
    int m_deferred_finish = 0;

public:
    // ---- Search and selection ----

    // Shows the paths between the two selected nodes (nothing unless exactly two are selected), with
    // the parameters the host asks the user for. The search runs through work_with_threads and stops
    // at MAX_PATHS_SHOWN paths or when cancel_path_search() is called.
    void find_connections();
    // Stops the running path search (called on the interface thread while the search runs elsewhere);
    // its result is dropped.
    void cancel_path_search();
    static constexpr int MAX_PATHS_SHOWN = 10000;
    // Adds the nodes and links each to the next.
    virtual void add_nodes_path(const QStringList& names);
    // Links the selected (or visible) nodes, group members in place of groups, that share objects
    // found in their attribute texts. `types` switches the object types (empty: the settings' own).
    void find_matches(const TypeFilter& types);
    // Object type → values found in one node: in the text of attribute `field` when given, else in
    // the node's name and visible attributes; with `attribute_names`, each named attribute the node
    // has is a "type" of its own with its single value. Empty results are dropped. `extraction` null:
    // the graph's own (extraction_settings()).
    DocumentData get_objects_from_node(const QString& name, const QStringList& attribute_names,
                                       const std::optional<QString>& field, const TypeFilter& types,
                                       const ExtractionSettings* extraction = nullptr);
    // Objects of the nodes (empty: the selection; groups by their members) stored as attributes named
    // after their types (numbered unless `overwrite`). `types` absent: every built-in and user-defined
    // type; with `nodes_attributes` they are attribute names. Returns node name → attributes written.
    nlohmann::ordered_json get_attributes_objects(const QStringList& names,
                                                  const std::optional<QStringList>& types = {},
                                                  bool nodes_attributes = false,
                                                  const std::optional<QString>& field = {}, bool overwrite = false);
    // Names of the plain nodes whose name, attributes or meta (keys and values, lower case) contain
    // the trimmed, lower-cased query, in node order.
    QStringList search_nodes(const QString& query) const;
    QStringList select_nodes_by_meta_data(const QString& key, const nlohmann::ordered_json& value) const;
    // The distinct values of a meta key over all nodes (nodes without the key add nothing).
    nlohmann::ordered_json get_all_field_values(const QString& key) const;
    void hide_nodes_by_data(const QString& key, const nlohmann::ordered_json& value);
    // Shows the nodes with that meta value (group members stay inside their groups), then hides by
    // limits and formats when the settings say so.
    void show_nodes_by_data(const QString& key, const nlohmann::ordered_json& value);
    void hide_all_nodes();
    void show_all_nodes();
    virtual void move_node(const QString& name, const Position& position);
    void show_visualized_nodes_cards();
    // Stores the header row of the CSV files behind the node (its own name, or its members' names)
    // as "Заголовки" and "Файл". Returns the nodes that got headers.
    QStringList get_csv_headers(const QString& name);
    // The first encoding that reads the file's first line; absent (after telling the user) when none.
    std::optional<QString> encoding_detect(const QString& path);
    QStringList available_encodings() const;

    // The expressions and switches the graph extracts objects with. Here: the built-in expressions
    // with the settings' switches; a host that owns the document parser gives the parser's.
    virtual ExtractionSettings extraction_settings() const;
    // Autofill by a script: true when `function` names a script and it was started for the node.
    // Scripts are not part of the model; here no name is a script.
    virtual bool start_autofill_script(const QString& function, const QString& node);
    // The texts of the node's attributes that its card shows. Here every attribute value, in order;
    // a host that applies the node-card rules gives only the visible ones.
    virtual QStringList node_card_values(const QString& name) const;

private:
    std::unique_ptr<PathsAndMatches> m_paths_and_matches;
    std::unique_ptr<GraphFiles> m_files;

public:
    // ---- Graph files, undo, workbook export and node text ----

    // The graph document: "nodes" (name → {"content": {"meta", "data"}, "position"}, members right
    // after their group), "edges" ([{"edge": [first, second], "data"}]) and "visualized". The host
    // first refreshes the stored positions of the visible nodes.
    nlohmann::ordered_json to_dict();
    // The same document as compact JSON text with \u escapes, written without building it first.
    std::string graph_text();
    // Replaces the graph by the document's content; a document of the wrong shape changes nothing and
    // sets the status "Данные имеет некорректную структуру". True when loaded.
    virtual bool load_graph(nlohmann::ordered_json document);
    // Loads what the storage holds under the key; a storage failure is logged and changes nothing.
    // True when loaded.
    virtual bool open_existing_graph(const QString& key);
    // Saves the graph under the host's autosave key, keeping the state it replaces for "Отменить".
    // A graph that has not changed since the last autosave is not saved again, so an action that
    // changed nothing never takes the earlier state away. Nothing without an autosave key.
    void autosave();
    // "Отменить": back to the state after the action before the last one (the autosave keeps that one
    // state beside the latest). With no such state: "Нет предыдущего сохранения".
    void open_autosave_graph();
    // Removes both autosave states (the window closes).
    void clear_autosave();
    // Where the state before the latest autosave is kept.
    static QString previous_autosave_key(const QString& key);
    // Empties the graph; the host forgets what it shows (here: the visible nodes are hidden first).
    virtual void clear_graph();
    // Writes the selection (or the whole graph) to a workbook: one column per node (per member of a
    // group), the node and below it its neighbours. Throws GraphFileError when it cannot be written.
    void save_graph_to_excel(const QString& path);
    // The host opens a written file with the system's program for it (nothing without a window).
    virtual void open_with_system_program(const QString& path);
    // The node's name and attributes as the view rules show them, as plain lines or HTML.
    QString get_formated_node_data(const QString& name, bool with_name = true, bool html = false,
                                   const QStringList& fields = {}, std::optional<int> limit = {});
    // The link's attributes (two plain nodes) or its member links, as HTML of at most 30 lines.
    QString get_formated_edge_data(const QString& first, const QString& second);

    // ---- Documents on the graph ----
    // Documents and folders (a folder stands for its accepted documents), on a square grid from the
    // position on; their objects follow when the background reading completes.
    virtual void add_documents(const QStringList& paths, std::optional<Position> position = {});
    // Pictures as documents showing themselves; their text is recognised in the background.
    virtual void add_images(const QStringList& paths);
    // Text (pasted or dropped) saved as a temporary text document and added as one.
    virtual void add_temp_document(const QString& text);
    // A folder node linked to a node per file of the folder.
    virtual void add_files(const QString& folder, std::optional<Position> position = {});
    // "Высокая" 1.0, "Средняя" 0.5, anything else 0.1, for the selected nodes (and a group's members).
    void change_relevance(const QString& kind);
    // Lays out the documents and objects of the results window's graph (the window's start graph).
    void add_documents_start(const MatchesGraph& start, const OrderedMap<QString, QString>& files_paths,
                             const ContextsTable* contexts);

    // The reader of documents; without one the document operations say so in the status and add nothing.
    // Tasks keep their own reference, so replacing it while one runs is safe.
    void set_document_parser(std::shared_ptr<DocumentsMatchesParser> parser);
    const std::shared_ptr<DocumentsMatchesParser>& document_parser() const;
    // Where pasted texts and picture copies go (empty: the start paths' temporary folder).
    void set_documents_temp_folder(const QString& folder);
    QString documents_temp_folder() const;
    // The reading of the named document nodes prepared on the interface thread: copies of what the
    // reading needs (paths, a settings snapshot, the types' records), never the graph itself.
    // Null without a parser.
    std::shared_ptr<DocumentParsingJob> prepare_document_parsing(const QStringList& names) const;
    // Document node name → {"Parser": type → object records} (or the "ВНИМАНИЕ" record of a document
    // that failed). Reads copies only; a task runs the prepared job (run_document_parsing).
    nlohmann::ordered_json document_parsing(const QStringList& names) const;
    // The accepted files of the folder as document records named by their paths.
    nlohmann::ordered_json get_files(const QString& folder) const;
    // Answers (source node → kind → answer type → rows) become nodes around their sources, linked to
    // them and grouped by type; returns the members (new nodes and the groups made from them).
    QStringList work_with_dbms_nodes(const nlohmann::ordered_json& answers, QStringList members_to_group = {},
                                     bool subprocess = false, bool autofill = false);
    // Width, colour, count and text of the line between two ends (groups stand for their members).
    EdgeFormatParams format_edge_params(const QString& first, const QString& second,
                                        const std::optional<QString>& text = {});
    void open_document(const QString& name);
    // The "LOCATION"s of the document nodes among the names (absent: the selection, or every node when
    // nothing is selected), group members included, each once.
    QStringList get_documents_from_nodes(const std::optional<QStringList>& names = {});
    // The node's sources ("Источник…" attribute values) that exist as nodes.
    QStringList sources(const QString& name) const;
    QString get_sources_context(const QString& name);
    // Objects found in the nodes' text (empty: the selection; groups by their members) become nodes
    // linked from their source nodes and grouped by type. `types` absent: every built-in and
    // user-defined type; with `nodes_attributes` they are attribute names. Returns the names involved.
    QStringList get_nodes_objects(const QStringList& names, const std::optional<QStringList>& types = {},
                                  bool nodes_attributes = false);
    // Visible nodes below the conversion bound with more than one visible neighbour are hidden and
    // their neighbours linked pairwise through them ("INNER_NODES").
    void convert_irrelevant();

private:
    std::unique_ptr<GraphDocuments> m_documents;

public:
    // ---- Queries from the graph (graph_queries.h) ----

    GraphQueries& queries() { return *m_queries; }
    // The node's menu tree "Node": attributes, type, documents, the templates and scripts of its type.
    ContextMenu build_node_context_menu(const QString& node_name, const Position& position);
    // Runs a template of section `query_type` for the nodes (absent: the selection; groups stand for
    // their members) on a worker; the answers become nodes (`create_nodes`) or attributes.
    void _run_external_query(const std::string& query_name, const std::optional<QStringList>& nodes_names,
                             const std::string& query_type, bool create_nodes = true);
    // Answers (node → kind → answer type → rows) merged into their nodes as attributes; returns the
    // answered names.
    QStringList get_attributes_from_query(const nlohmann::ordered_json& answers, bool overwrite = false,
                                          bool show_status = true);

private:
    std::unique_ptr<GraphQueries> m_queries;

public:

    // ---- Host contract: display operations and host state ----

    virtual void show_node(const QString& name, std::optional<Position> position = {}, std::optional<bool> icon = {});
    virtual void hide_node(const QString& name);
    // Names of the visible nodes that exist in the model.
    virtual QStringList get_visualized_nodes();
    virtual QStringList get_selected_nodes_names();
    virtual void show_node_card(const QString& name);
    virtual void format_edge(const QString& first, const QString& second, std::optional<QString> text = {},
                             EdgeColor color = {}, double width = 1.0);
    virtual void hide_edge(const QString& first, const QString& second);
    virtual void show_edge(const QString& first, const QString& second);
    virtual void hide_node_label(const QString& name);
    virtual void show_node_label(const QString& name);
    // Absent opacity: the setting "Прозрачность вершин с начальной значимостью".
    virtual void change_node_opacity(const QString& name, std::optional<double> opacity = {});
    virtual void change_node_size(const QString& name, int size = 100);
    virtual void change_label_color(const QString& name);
    virtual void hide_by_type(bool state, const QString& type);
    // True when the type is shown (a type without a filter counts as shown).
    virtual bool get_type_to_hide(const QString& type);
    virtual void set_type_to_hide(const QString& type, bool state);
    virtual void set_status(const QString& text, StatusCode code = StatusCode::WHITE);
    virtual void clear_status();
    // The text of the button pressed, or absent.
    virtual std::optional<QString> show_message_box(const MessageRequest& request);
    // Runs the task away from the interface thread and its completion on it. Here: at once, on the
    // calling thread; a failing task is logged and its completion not called.
    virtual void work_with_threads(GraphTask task);
    // Runs a long computation that the caller waits for (a layout): `work` reads only what it was
    // handed and reports its steps to the control. A host with a window runs it away from the
    // interface thread behind a waiting box with its progress and "Отмена"; here it runs at once.
    // A stop request ends it with RunCancelled, which reaches the caller; so does any other failure.
    virtual void run_waiting(const QString& text, const QString& progress_label,
                             const std::function<void(RunControl&)>& work);
    virtual std::optional<QString> create_merge_group_icon(const QStringList& paths);
    virtual std::optional<QString> create_group_icon(const QStringList& paths);
    // With a position the model stores it; without one a host with a canvas stores the node's place
    // there, and a host without one keeps the stored position.
    virtual void update_node_position(const QString& name, std::optional<Position> position = {});
    virtual std::optional<PathParameters> get_path_parameters();
    virtual QStringList get_documents_pathes(const QString& title, const std::optional<QString>& filter = {});
    virtual void paste_from_clipboard();
    virtual std::optional<Position> get_view_center_position();
    // The room a visible node needs on the canvas, relative to its position (the box's top-left
    // corner): its box and caption with the border that keeps neighbours apart (node_room). Here the
    // plain 200 × 200 box.
    virtual PlaneBox node_room(const QString& name);
    // A new node never covers another: a host with a canvas moves a new visible node whose room
    // overlaps another's to the nearest free place. Nothing here; never while a graph is loaded.
    virtual void make_room(const QString& name);
    // True while load_graph adds the nodes of a document (they keep the places written there).
    bool loading_graph() const;
    virtual QStringList types_checkboxes() const;
    virtual AbstractStorage* storage();
    virtual std::optional<QString> autosave_key() const;
    virtual void save_all_objects(const QStringList& paths);

    // Status text from a running task (code 2).
    void set_status_from_thread(const QString& text);

    // ---- State other subsystems read ----

    struct HiddenByParameters {
        int neighbors = 0;
        double relevance = 0.0;
    };
    // Nodes hidden by the limits, with what they had when hidden.
    OrderedMap<QString, HiddenByParameters>& hidden_by_parameters_nodes() { return m_hidden_by_parameters; }
    double hide_by_relevance_limit() const { return m_hide_by_relevance_limit; }
    int hide_by_edges_limit() const { return m_hide_by_edges_limit; }
    int file_index() const { return m_file_index; }

protected:
    // Runs a task at once; failures are logged. Hosts that run tasks elsewhere do not use it.
    void run_task_now(GraphTask& task);

private:
    void merge_attribute(ModifiedNode* node, const std::string& key, const nlohmann::ordered_json& value,
                         bool wins, bool overwrite, bool remove_duplicates, nlohmann::ordered_json& incoming);
    void take_bytedata(nlohmann::ordered_json& data);
    void index_members(ModifiedNode* group);
    void unindex_members(ModifiedNode* group);
    double group_edge_relevance(const QString& first, const QString& second, double relevance) const;
    QString renamed_group(const QString& name, int count, const QStringList& avoid) const;

    GraphSettings m_settings;
    ModifiedGraph m_graph;
    QHash<QString, ModifiedNode*> m_group_of;
    OrderedMap<QString, HiddenByParameters> m_hidden_by_parameters;
    double m_hide_by_relevance_limit = 0.0;
    int m_hide_by_edges_limit = 0;
    int m_file_index = 0;
};

}  // namespace korval
