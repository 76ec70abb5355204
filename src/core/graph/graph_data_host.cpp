// The host contract's defaults (a graph without a window) and the common end of every action.

#include "graph/graph_data.h"

#include "common/run_control.h"

#include "app_shell/logger.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QElapsedTimer>

namespace korval {

using nlohmann::ordered_json;

void GraphData::hide_by_parameters() {
    QStringList dropped;
    // First pass: entries are released when their node is gone, or when a stored value now exceeds
    // a lowered limit for a type that may be hidden. For example, a node hidden with 2 links is
    // released once the edge limit drops to 1.
    for (const auto& [name, hidden] : m_hidden_by_parameters) {
        const ModifiedNode* node = get_node(name);
        if (!node) {
            dropped.push_back(name);
        } else if ((hidden.neighbors > m_hide_by_edges_limit || hidden.relevance > m_hide_by_relevance_limit) &&
                   get_type_to_hide(node->type())) {
            dropped.push_back(name);
        }
    }
    for (const QString& name : dropped) {
        m_hidden_by_parameters.erase(name);
        // A released node that still exists is put back with its edges.
        if (has_node(name)) add_node_with_edges(name);
    }

    for (const QString& name : get_visualized_nodes()) {
        const ModifiedNode* node = get_node(name);
        if (!node) continue;
        // The degree counts links in the whole model graph, not only the visible ones.
        const int neighbors = static_cast<int>(m_graph.degree(name));
        const double relevance = node->relevance();
        // Both limits must hold. A node with 2 links and relevance 0.5 is hidden under limits 3
        // and 1.0, but not under limits 1 and 1.0.
        if (neighbors <= m_hide_by_edges_limit && relevance <= m_hide_by_relevance_limit) {
            m_hidden_by_parameters[name] = HiddenByParameters{neighbors, relevance};
            hide_node(name);
        }
    }
}

void GraphData::end_action(const QString& message, const QStringList& nodes) {
    // Hiding comes first, so grouping, formatting and the layout all work on what is left visible.
    // The autosave and the green status come last.
    hide_by_parameters();
    if (m_settings.flag(graph_settings::AUTO_VISUAL_GROUPING)) {
        QElapsedTimer timer;
        timer.start();
        group_visual(nodes, false);
        log().info("Made visual grouping in " + utf8(QString::number(timer.elapsed() / 1000.0, 'f', 2)) + " s.");
    }
    if (m_settings.flag(graph_settings::AUTO_FORMATTING)) {
        QElapsedTimer timer;
        timer.start();
        auto_format_nodes();
        log().info("Made automatic formating nodes in " + utf8(QString::number(timer.elapsed() / 1000.0, 'f', 2)) +
                   " s.");
    }
    // The setting defaults to NO_LAYOUT. An empty value or NO_LAYOUT skips redistribution.
    const QString layout = m_settings.text(graph_settings::AUTO_LAYOUT, QString::fromUtf8(graph_settings::NO_LAYOUT));
    if (!layout.isEmpty() && layout != QString::fromUtf8(graph_settings::NO_LAYOUT)) redistribute_nodes(layout);
    autosave();
    set_status(message, StatusCode::GREEN);
}


// Without a window, the drawing calls do nothing and the queries return empty lists, null or
// nothing.
void GraphData::show_node(const QString&, std::optional<Position>, std::optional<bool>) {}
void GraphData::hide_node(const QString&) {}
QStringList GraphData::get_visualized_nodes() { return {}; }
QStringList GraphData::get_selected_nodes_names() { return {}; }
void GraphData::show_node_card(const QString&) {}
void GraphData::format_edge(const QString&, const QString&, std::optional<QString>, EdgeColor, double) {}
void GraphData::hide_edge(const QString&, const QString&) {}
void GraphData::show_edge(const QString&, const QString&) {}
void GraphData::hide_node_label(const QString&) {}
void GraphData::show_node_label(const QString&) {}
void GraphData::change_node_opacity(const QString&, std::optional<double>) {}
void GraphData::change_node_size(const QString&, int) {}
void GraphData::change_label_color(const QString&) {}
void GraphData::hide_by_type(bool, const QString&) {}
// Returning true makes every type hideable, so hide_by_parameters releases on limits alone.
bool GraphData::get_type_to_hide(const QString&) { return true; }
void GraphData::set_type_to_hide(const QString&, bool) {}
void GraphData::set_status(const QString&, StatusCode) {}
void GraphData::clear_status() {}
std::optional<QString> GraphData::show_message_box(const MessageRequest&) { return std::nullopt; }
// Without a host, a task runs at once on the calling thread.
void GraphData::work_with_threads(GraphTask task) { run_task_now(task); }

// The title and text are ignored, and the work runs here with a fresh RunControl.
void GraphData::run_waiting(const QString&, const QString&, const std::function<void(RunControl&)>& work) {
    RunControl control;
    work(control);
}
std::optional<QString> GraphData::create_merge_group_icon(const QStringList&) { return std::nullopt; }
std::optional<QString> GraphData::create_group_icon(const QStringList&) { return std::nullopt; }
std::optional<PathParameters> GraphData::get_path_parameters() { return std::nullopt; }
QStringList GraphData::get_documents_pathes(const QString&, const std::optional<QString>&) { return {}; }
void GraphData::paste_from_clipboard() {}
std::optional<Position> GraphData::get_view_center_position() { return std::nullopt; }
// A windowless node needs a square of NODE_BOX_SIDE measured from the origin.
PlaneBox GraphData::node_room(const QString&) { return korval::node_room({0.0, 0.0, NODE_BOX_SIDE, NODE_BOX_SIDE}); }
void GraphData::make_room(const QString&) {}
QStringList GraphData::types_checkboxes() const { return {}; }
AbstractStorage* GraphData::storage() { return nullptr; }
std::optional<QString> GraphData::autosave_key() const { return std::nullopt; }
void GraphData::save_all_objects(const QStringList&) {}

void GraphData::update_node_position(const QString& name, std::optional<Position> position) {
    // Only a given position is stored; with none, the node keeps its place.
    if (!position) return;
    if (ModifiedNode* node = get_node(name)) node->set_position(*position);
}

void GraphData::set_status_from_thread(const QString& text) { set_status(text, StatusCode::RED); }

namespace {

// Status texts and messages of a task that runs on the interface thread go straight to the host.
class DirectReporter final : public TaskReporter {
public:
    explicit DirectReporter(GraphData& graph) : m_graph(graph) {}
    void status(const QString& text) override { m_graph.set_status_from_thread(text); }
    // The box's answer is discarded.
    void message(const MessageRequest& request) override { m_graph.show_message_box(request); }

private:
    GraphData& m_graph;
};

}  // namespace

void GraphData::run_task_now(GraphTask& task) {
    // The yellow status is set only when the task carries one.
    if (task.status) set_status(*task.status, StatusCode::YELLOW);
    DirectReporter reporter(*this);
    std::function<void()> apply;
    try {
        // The work runs with a reporter that forwards straight to this graph and returns the step
        // to apply. If it throws, the error is logged and nothing is applied.
        if (task.work) apply = task.work(reporter);
    } catch (const std::exception& error) {
        log().error(std::string("Background task failed: ") + error.what());
        return;
    } catch (...) {
        log().error("Background task failed with an unknown error");
        return;
    }
    // The apply step runs outside the try, so its exceptions reach the caller. A null work or a
    // null apply step is simply skipped.
    if (apply) apply();
}

}  // namespace korval
