// Laying out the visible nodes. The layout runs on a copy of their links (layouts.h), where the root
// that holds the nodes found on their own is a vertex of that copy only: it never enters the model,
// so it cannot merge with a user's node of the same name and there is nothing to remove afterwards.

#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "common/run_control.h"
#include "graph/formatting_rules.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/box_separation.h"
#include "graph/layouts.h"

#include <QElapsedTimer>

#include <algorithm>
#include <string_view>

namespace korval {

namespace {

bool is_known_layout(const QString& layout) {
    const QByteArray name = layout.toUtf8();
    return std::any_of(std::begin(GRAPH_LAYOUTS), std::end(GRAPH_LAYOUTS),
                       [&](const char* known) { return name == known; });
}

// A node obtained from another node names it in an attribute "Источник…"; the others hang from the root.
bool has_source(const ModifiedNode& node) {
    const std::string_view prefix(graph_keys::SOURCE_PREFIX);
    if (!node.data().is_object()) return false;
    for (const auto& item : node.data().items())
        if (std::string_view(item.key()).substr(0, prefix.size()) == prefix) return true;
    return false;
}

// The visible nodes with their weighted links: every link is long, except the links of a node within
// the "Короткая связь" limits to its visible neighbours.
LayoutGraph layout_input(GraphData& model, const GraphData::VisibleOrder& visible) {
    const FormattingRule short_rule = short_link_rule(model.settings());
    LayoutGraph input;
    input.names = visible.names;
    const int count = input.size();
    std::vector<std::vector<int>> neighbors(static_cast<std::size_t>(count));
    std::vector<char> gives_short(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const ModifiedNode* node = model.get_node(visible.names[i]);
        if (!node) continue;
        auto& list = neighbors[static_cast<std::size_t>(i)];
        for (const QString& neighbor : model.get_visual_node_neighbors(visible.names[i], visible))
            list.push_back(visible.place.value(neighbor));
        gives_short[static_cast<std::size_t>(i)] =
            node->relevance() <= short_rule.relevance && static_cast<double>(list.size()) <= short_rule.neighbors;
        if (!has_source(*node)) input.root_links.push_back(i);
    }
    const auto weight = [&](int a, int b) {
        return gives_short[static_cast<std::size_t>(a)] || gives_short[static_cast<std::size_t>(b)] ? SHORT_LINK_WEIGHT
                                                                                                    : LONG_LINK_WEIGHT;
    };

    const ModifiedGraph& graph = model.graph();
    input.neighbors.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A neighbour reached only through a group's member has no link of its own: a long one.
        auto& list = input.neighbors[static_cast<std::size_t>(i)];
        for (int j : neighbors[static_cast<std::size_t>(i)])
            list.push_back({j, graph.has_edge(visible.names[i], visible.names[j]) ? weight(i, j) : LONG_LINK_WEIGHT});
        if (const auto* adjacency = graph.adjacency(visible.names[i]))
            for (const auto& [neighbor, edge] : *adjacency) {
                const int j = visible.place.value(neighbor, -1);
                if (j > i) input.edges.push_back({i, j, weight(i, j)});
            }
    }
    return input;
}

}  // namespace

void GraphData::place_separated(const LayoutGraph& input, const LayoutPositions& positions,
                                std::vector<PlaneBox> rooms) {
    // Boxes are kept apart after every layout: the layout's picture stays and only what overlaps
    // moves. Nodes the layout left where they are keep their places first, then the nodes with the
    // most links (hubs stay, their leaves make way).
    const int count = input.size();
    std::vector<Position> wanted(static_cast<std::size_t>(count));
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto& laid = positions[static_cast<std::size_t>(i)];
        const ModifiedNode* node = get_node(input.names[i]);
        wanted[static_cast<std::size_t>(i)] = laid ? *laid : node ? node->position() : Position{};
        PlaneBox& room = rooms[static_cast<std::size_t>(i)];
        room.x += wanted[static_cast<std::size_t>(i)].x;
        room.y += wanted[static_cast<std::size_t>(i)].y;
        order.push_back(i);
    }
    const auto links = [&](int vertex) {
        return input.neighbors.size() > static_cast<std::size_t>(vertex) ? input.neighbors[static_cast<std::size_t>(vertex)].size()
                                                                         : std::size_t{0};
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool a_kept = !positions[static_cast<std::size_t>(a)];
        const bool b_kept = !positions[static_cast<std::size_t>(b)];
        if (a_kept != b_kept) return a_kept;
        return links(a) > links(b);
    });
    std::vector<PlaneBox> separated = rooms;
    separate_boxes(separated, order);
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const Position at{wanted[index].x + separated[index].x - rooms[index].x,
                          wanted[index].y + separated[index].y - rooms[index].y};
        if (!has_node(input.names[i])) continue;
        if (positions[index] || !(at == wanted[index])) update_node_position(input.names[i], at);
    }
}

void GraphData::redistribute_nodes(const QString& layout) {
    if (!is_known_layout(layout)) {
        log().warning("Unknown layout \"" + utf8(layout) + "\", nodes stay where they are");
        return;
    }
    QElapsedTimer timer;
    timer.start();
    log().info("Redistributing nodes (\"" + utf8(layout) + "\")...");
    set_status(QString::fromUtf8(graph_messages::REDISTRIBUTING) + layout, StatusCode::RED);

    const VisibleOrder visible = visible_order();
    const LayoutGraph input = layout_input(*this, visible);

    // The user may have dragged nodes: the host hands over their places before the centre is taken.
    double sum_x = 0.0;
    double sum_y = 0.0;
    for (const QString& name : visible.names) {
        update_node_position(name);
        if (const ModifiedNode* node = get_node(name)) {
            sum_x += node->position().x;
            sum_y += node->position().y;
        }
    }
    const auto laid_out = static_cast<std::size_t>(visible.names.size()) + 1;  // with the root
    const double scale = layout_scale(laid_out);
    const double mean_x = visible.names.isEmpty() ? 0.0 : sum_x / visible.names.size();
    const double mean_y = visible.names.isEmpty() ? 0.0 : sum_y / visible.names.size();
    const Position centre{mean_x / scale, mean_y / scale};

    // The room each node needs on the canvas.
    std::vector<PlaneBox> rooms;
    rooms.reserve(static_cast<std::size_t>(input.size()));
    double spacing = 0.0;
    for (const QString& name : input.names) {
        rooms.push_back(node_room(name));
        spacing = std::max({spacing, rooms.back().width, rooms.back().height});
    }

    // The geometry runs on the copy `input`, so a host may compute it away from the interface thread.
    std::optional<LayoutPositions> positions;
    try {
        run_waiting(QString::fromUtf8(graph_messages::REDISTRIBUTING) + layout,
                    QString::fromUtf8(graph_messages::LAYOUT_STEPS), [&](RunControl& control) {
                        positions = lay_out(layout, input, scale, centre, spacing, &control);
                    });
    } catch (const RunCancelled&) {
        log().info("Redistribution cancelled, nodes stay where they are");
        set_status(QString::fromUtf8(graph_messages::REDISTRIBUTION_CANCELLED), StatusCode::GREEN);
        return;
    }
    if (positions) place_separated(input, *positions, rooms);

    set_status(QString::fromUtf8(graph_messages::REDISTRIBUTED), StatusCode::GREEN);
    if (m_settings.flag(graph_settings::AUTO_FORMATTING)) auto_format_nodes();
    log().info("Redistributed nodes in " + utf8(QString::number(timer.elapsed() / 1000.0, 'f', 2)) + " s.");
}

void GraphData::auto_format_nodes() {
    set_status(QString::fromUtf8(graph_messages::FORMATTING), StatusCode::RED);
    const FormattingRule dim = dim_icon_rule(m_settings);
    const FormattingRule highlight = highlight_label_rule(m_settings);
    const FormattingRule shrink = shrink_icon_rule(m_settings);
    const FormattingRule hide_label = hide_label_rule(m_settings);
    const VisibleOrder visible = visible_order();
    for (const QString& name : visible.names) {
        const ModifiedNode* node = get_node(name);
        if (!node) continue;
        const double r = node->relevance();
        const auto n = static_cast<double>(get_visual_node_neighbors(name, visible).size());
        if (r < dim.relevance && n <= dim.neighbors)
            change_node_opacity(name, 0.25);
        else
            change_node_opacity(name);
        if (r == highlight.relevance && n >= highlight.neighbors) change_label_color(name);
        change_node_size(name, r <= shrink.relevance && n <= shrink.neighbors ? 100 : 200);
        if (r <= hide_label.relevance && n <= hide_label.neighbors)
            hide_node_label(name);
        else
            show_node_label(name);
    }
    set_status(QString::fromUtf8(graph_messages::FORMATTED), StatusCode::GREEN);
}

}  // namespace korval
