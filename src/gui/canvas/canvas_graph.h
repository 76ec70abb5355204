#pragma once
// The graph model with a canvas: the node and line side of the display operations, drawn on the
// scene of a ModifiedFlowchart. The graph window derives from it and adds the window around it.

#include "canvas/node_pictures.h"
#include "graph/graph_data.h"

#include <QPoint>

#include <memory>

namespace korval {

class EdgeItem;
class ModifiedFlowchart;
class NodeItem;

class CanvasGraph : public GraphData {
public:
    // Fewer canvas nodes than this (the new one counted) get pictures; the rest keep the plain look.
    static constexpr int ICONS_NODES_LIMIT_FOR_VISUALIZATION = 100;

    explicit CanvasGraph(GraphSettings settings, CanvasFolders folders = {});
    ~CanvasGraph() override;

    ModifiedFlowchart* flowchart() { return m_flowchart.get(); }
    NodePictures& pictures() { return m_pictures; }

    // ---- Model operations with their canvas effects ----
    ModifiedNode* add_node(const QString& name, NodeInit init = {}) override;
    std::optional<EdgeResult> add_edge(const QString& first, const QString& second, std::optional<QString> text = {},
                                       nlohmann::ordered_json data = nullptr, bool set_count_edges = false) override;
    void remove_node(const QString& name, bool with_inner = true, bool from_groups = true) override;
    void remove_edge(const QString& first, const QString& second) override;
    ModifiedNode* rename_node(const QString& old_name, const QString& new_name) override;
    ModifiedNode* change_node_type(const QString& name, const QString& type) override;
    // Shows the path and selects its lines.
    void add_nodes_path(const QStringList& names) override;
    void redistribute_nodes(const QString& layout) override;
    void clear_graph() override;

    // ---- Display operations ----
    void show_node(const QString& name, std::optional<Position> position = {}, std::optional<bool> icon = {}) override;
    void hide_node(const QString& name) override;
    QStringList get_visualized_nodes() override;
    QStringList get_selected_nodes_names() override;
    void format_edge(const QString& first, const QString& second, std::optional<QString> text = {},
                     EdgeColor color = {}, double width = 1.0) override;
    void hide_edge(const QString& first, const QString& second) override;
    void show_edge(const QString& first, const QString& second) override;
    void hide_node_label(const QString& name) override;
    void show_node_label(const QString& name) override;
    void change_node_opacity(const QString& name, std::optional<double> opacity = {}) override;
    void change_node_size(const QString& name, int size = 100) override;
    void change_label_color(const QString& name) override;
    void update_node_position(const QString& name, std::optional<Position> position = {}) override;
    std::optional<PathParameters> get_path_parameters() override;
    std::optional<Position> get_view_center_position() override;
    PlaneBox node_room(const QString& name) override;
    void make_room(const QString& name) override;

    // ---- Canvas operations ----
    // Shows the node and links it to every neighbour on the canvas.
    void show_hidden_node(const QString& name);
    void select_all_nodes();
    void select_leaves_nodes();
    // Each selected node gives way to its neighbours (shown first when off the canvas).
    void select_neighbors();
    void select_node(const QString& name);
    // Hides the selected nodes (true) or every canvas node that is not selected (false).
    void hide_selected_nodes(bool selected);
    void set_edge_text(const QString& source, const QString& target, const QString& text);
    void set_edge_label(EdgeItem* connection, const QString& text, int count);
    void set_label(NodeItem* item, const QString& name);
    // The line between two canvas nodes, or null.
    EdgeItem* connection(const QString& first, const QString& second) const;
    // Fits the view to every canvas node.
    void fit_view();

    // ---- Called by the canvas ----
    void label_click_to_edit(NodeItem* item);
    void node_label_changed(NodeItem* item);
    void node_key_press_event(const QString& name);
    // Nodes dragged by hand keep their new places in the model (and in the autosave).
    void nodes_dragged();
    // A line drawn by the user (the terminal of `own` is where the drag started): a model link is
    // made when there is none.
    void connected_to_flowchart_terminal(const QString& connected, const QString& own);
    // Delete on a selected line: the line and the model link between the two nodes go.
    void connection_key_press_event(const QString& first, const QString& second);
    // The edge card; not built yet.
    virtual void show_edge_card(const QString& first, const QString& second);
    // The node's menu on a right click at a screen position; the node is selected already. Nothing
    // here: the window shows it.
    virtual void node_context_menu(const QString& name, const QPoint& screen_position);
    // The node's attributes (a group: its members) as tool-tip HTML, values escaped.
    QString node_tool_tip(const QString& name);

private:
    // The picture a node shows by its icon or type; empty for none.
    QString node_picture(const ModifiedNode& node, bool with_icon);
    void apply_picture(NodeItem* item, const QString& picture, bool smooth);
    int label_font_size(int box) const;

    NodePictures m_pictures;
    std::unique_ptr<ModifiedFlowchart> m_flowchart;
};

}  // namespace korval
