/*
 * Works out how one visible line between two nodes looks. With plain ends it reads relevance and
 * text from the single model edge. When either end is a group, it walks every model edge between
 * the two ends' existing members, counting them, keeping the highest relevance and joining the
 * distinct text parts. Width and colour then follow from comparing that relevance with two bounds
 * from the graph settings.
 */
#include "graph/edge_format_params.h"

#include "graph/graph_data.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QSet>

namespace korval {

namespace keys = graph_keys;

EdgeFormatParams format_edge_params(const GraphData& graph, const QString& first, const QString& second,
                                    const std::optional<QString>& text) {
    EdgeFormatParams params;
    const ModifiedNode* a = graph.get_node(first);
    const ModifiedNode* b = graph.get_node(second);
    // A name with no node counts as a non-group end.
    const bool group_line = (a && a->is_group()) || (b && b->is_group());
    const ModifiedGraph& links = graph.graph();
    double relevance = 0.0;
    QString own_text;
    int count = 0;
    if (!group_line) {
        // The count is 1 even when no edge exists; relevance then stays 0 and the text empty.
        count = 1;
        if (const EdgeGraphFactory* edge = links.edge(first, second)) {
            relevance = json_number_at(edge->data, keys::RELEVANCE, 0.0);
            own_text = json_text(edge->data.value(keys::EDGE_TEXT, nlohmann::ordered_json()));
        }
    } else {
        // Walk the members of the end with fewer of them against a set of the other end's members.
        QStringList near = graph.existing_members(first);
        QStringList far = graph.existing_members(second);
        if (near.size() > far.size()) std::swap(near, far);
        const QSet<QString> far_set(far.begin(), far.end());
        QStringList parts;
        QSet<QString> seen_parts;
        for (const QString& member : near) {
            const auto* adjacency = links.adjacency(member);
            if (!adjacency) continue;
            auto visit = [&](const QString& other, const EdgeGraphFactory& edge) {
                ++count;
                relevance = std::max(relevance, json_number_at(edge.data, keys::RELEVANCE, 0.0));
                const QString edge_text = json_text(edge.data.value(keys::EDGE_TEXT, nlohmann::ordered_json()));
                if (edge_text.isEmpty()) return;
                // Parts are deduplicated across all member links in first-seen order. A link with
                // empty text still counts toward `count` and relevance.
                for (const QString& part : edge_text.split(QLatin1String(keys::EDGE_TEXT_SEPARATOR)))
                    if (!seen_parts.contains(part)) {
                        seen_parts.insert(part);
                        parts.push_back(part);
                    }
                (void)other;
            };
            // For each member, walks whichever is shorter: the far members (looking each edge up)
            // or the member's adjacency (filtered by far_set).
            if (static_cast<std::size_t>(far.size()) < adjacency->size()) {
                for (const QString& other : far)
                    if (const EdgeGraphFactory* edge = links.edge(member, other)) visit(other, *edge);
            } else {
                for (const auto& [other, edge] : *adjacency)
                    if (far_set.contains(other)) visit(other, *edge);
            }
        }
        own_text = parts.join(QLatin1String(keys::EDGE_TEXT_SEPARATOR));
    }
    params.count = count;
    // An empty text given for the line says nothing new: the links' own text is shown.
    params.text = text && !text->isEmpty() ? *text : own_text;

    const double high = graph.settings().number(edge_style_settings::HIGH_BOUND, 0.7);
    const double low = graph.settings().number(edge_style_settings::LOW_BOUND, 0.4);
    // Width 5 applies to a group line with zero or several links, and 1.5 to a single link. With
    // the default bounds, relevance 0.5 falls in the middle band, while exactly 0.4 drops to the
    // lowest band: width 0.5 and grey.
    const double several = count != 1 ? 5.0 : 1.5;
    if (relevance >= high) {
        params.width = several;
        params.color = EdgeColor{154, 205, 50};
    } else if (relevance > low) {
        params.width = several;
        params.color = EdgeColor{0, 0, 139};
    } else {
        params.width = 0.5;
        params.color = EdgeColor{80, 80, 80};
    }
    return params;
}

}  // namespace korval
