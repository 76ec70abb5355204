#pragma once
// A graph host for tests: it keeps what a window would show (visible, selected, positions on the
// canvas, type filters), records every display call and status text, and answers the user's questions
// from a script. Background tasks run at once, as in the headless graph.

#include "graph/graph_data.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace korval::test {

class RecordingGraphHost : public GraphData {
public:
    explicit RecordingGraphHost(GraphSettings settings) : GraphData(settings) {}

    struct Status {
        QString text;
        StatusCode code;
    };

    // ---- What the test reads ----
    bool is_visible(const QString& name) const { return m_visible.contains(name); }
    // Nodes of the model that are not visible, in node order.
    QStringList hidden_nodes() const;
    const QStringList& calls() const { return m_calls; }
    // The recorded calls that start with `prefix` (for example "hide_node").
    QStringList calls_named(const QString& prefix) const;
    void clear_calls() { m_calls.clear(); }
    const std::vector<Status>& statuses() const { return m_statuses; }
    const std::vector<MessageRequest>& messages() const { return m_messages; }

    // ---- What the test sets ----
    void select(const QStringList& names) { m_selected = QSet<QString>(names.begin(), names.end()); }
    // The user dragged the node: the host's canvas has it at `position` until the model asks.
    void move_on_canvas(const QString& name, Position position) { m_canvas_positions.insert(name, position); }
    void set_types_checkboxes(const QStringList& types) { m_types_checkboxes = types; }
    void set_autosave_key(std::optional<QString> key) { m_autosave_key = std::move(key); }
    // Scripted answers, used in order; an empty script answers absent.
    std::deque<std::optional<QString>> message_answers;
    std::deque<std::optional<PathParameters>> path_answers;
    std::deque<QStringList> document_answers;

    // ---- Model operations the window extends ----
    ModifiedNode* add_node(const QString& name, NodeInit init = {}) override;
    void remove_node(const QString& name, bool with_inner = true, bool from_groups = true) override;
    ModifiedNode* rename_node(const QString& old_name, const QString& new_name) override;
    std::optional<EdgeResult> add_edge(const QString& first, const QString& second, std::optional<QString> text = {},
                                       nlohmann::ordered_json data = nullptr, bool set_count_edges = false) override;
    void remove_edge(const QString& first, const QString& second) override;

    // ---- Steps of other subsystems: recorded only ----
    void group_visual(const QStringList& other_nodes, bool auto_redistribute) override;
    void auto_format_nodes() override;
    void redistribute_nodes(const QString& layout) override;
    void save_graph(const QString& key) override;

    // ---- Host contract ----
    void show_node(const QString& name, std::optional<Position> position = {}, std::optional<bool> icon = {}) override;
    void hide_node(const QString& name) override;
    QStringList get_visualized_nodes() override;
    QStringList get_selected_nodes_names() override;
    void show_node_card(const QString& name) override;
    void format_edge(const QString& first, const QString& second, std::optional<QString> text = {},
                     EdgeColor color = {}, double width = 1.0) override;
    void hide_edge(const QString& first, const QString& second) override;
    void show_edge(const QString& first, const QString& second) override;
    void hide_node_label(const QString& name) override;
    void show_node_label(const QString& name) override;
    void change_node_opacity(const QString& name, std::optional<double> opacity = {}) override;
    void change_node_size(const QString& name, int size = 100) override;
    void change_label_color(const QString& name) override;
    void hide_by_type(bool state, const QString& type) override;
    bool get_type_to_hide(const QString& type) override;
    void set_type_to_hide(const QString& type, bool state) override;
    void set_status(const QString& text, StatusCode code = StatusCode::WHITE) override;
    void clear_status() override;
    std::optional<QString> show_message_box(const MessageRequest& request) override;
    std::optional<QString> create_merge_group_icon(const QStringList& paths) override;
    std::optional<QString> create_group_icon(const QStringList& paths) override;
    void update_node_position(const QString& name, std::optional<Position> position = {}) override;
    std::optional<PathParameters> get_path_parameters() override;
    QStringList get_documents_pathes(const QString& title, const std::optional<QString>& filter = {}) override;
    std::optional<Position> get_view_center_position() override { return Position{}; }
    QStringList types_checkboxes() const override { return m_types_checkboxes; }
    std::optional<QString> autosave_key() const override { return m_autosave_key; }
    // Documents on the graph: opening a file is recorded as "open {path}".
    void open_with_system_program(const QString& path) override { record("open " + path); }

private:
    void record(const QString& call) { m_calls.push_back(call); }

    QSet<QString> m_visible;
    QSet<QString> m_selected;
    QHash<QString, Position> m_canvas_positions;
    QHash<QString, bool> m_type_filters;
    QStringList m_types_checkboxes;
    std::optional<QString> m_autosave_key;
    QStringList m_calls;
    std::vector<Status> m_statuses;
    std::vector<MessageRequest> m_messages;
    int m_icon_count = 0;
};

}  // namespace korval::test
