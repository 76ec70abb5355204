#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QSet>

#include <algorithm>

namespace korval {

namespace {

namespace keys = graph_keys;

constexpr EdgeColor HIGH_COLOR{154, 205, 50};
constexpr EdgeColor MIDDLE_COLOR{0, 0, 139};
constexpr EdgeColor LOW_COLOR{80, 80, 80};

}  // namespace

EdgeFormatParams GraphData::format_edge_params(const QString& first, const QString& second,
                                               const std::optional<QString>& text) {
    const ModifiedNode* a = get_node(first);
    const ModifiedNode* b = get_node(second);
    const bool grouped = (a && a->is_group()) || (b && b->is_group());
    EdgeFormatParams params;
    double relevance = 0.0;
    QString own_text;
    int count = 0;
    if (!grouped) {
        count = 1;
        if (const EdgeGraphFactory* edge = get_edge(first, second)) {
            relevance = json_number_at(edge->data, keys::RELEVANCE, 0.0);
            own_text = json_text(edge->data.value(keys::EDGE_TEXT, nlohmann::ordered_json("")));
        }
    } else {
        // Every pair of inner nodes joined by a model edge counts; the strongest sets the colour. The
        // members of the smaller end are walked against a set of the other end's members, through
        // whichever is shorter: the other end or the member's own links.
        QStringList near = existing_members(first);
        QStringList far = existing_members(second);
        if (near.size() > far.size()) std::swap(near, far);
        const QSet<QString> far_set(far.begin(), far.end());
        QStringList parts;
        QSet<QString> seen_parts;
        auto visit = [&](const EdgeGraphFactory& edge) {
            ++count;
            relevance = std::max(relevance, json_number_at(edge.data, keys::RELEVANCE, 0.0));
            const QString edge_text = json_text(edge.data.value(keys::EDGE_TEXT, nlohmann::ordered_json("")));
            for (const QString& part : edge_text.split(QLatin1String(keys::EDGE_TEXT_SEPARATOR), Qt::SkipEmptyParts))
                if (!seen_parts.contains(part)) {
                    seen_parts.insert(part);
                    parts.push_back(part);
                }
        };
        for (const QString& member : near) {
            const auto* adjacency = m_graph.adjacency(member);
            if (!adjacency) continue;
            if (static_cast<std::size_t>(far.size()) < adjacency->size()) {
                for (const QString& other : far)
                    if (const EdgeGraphFactory* edge = m_graph.edge(member, other)) visit(*edge);
            } else {
                for (const auto& [other, edge] : *adjacency)
                    if (far_set.contains(other)) visit(*edge);
            }
        }
        own_text = parts.join(QLatin1String(keys::EDGE_TEXT_SEPARATOR));
    }
    params.count = count;
    // An empty text given for the line says nothing new: the links' own text is shown (this is how a
    // group line shows its members' texts).
    params.text = text && !text->isEmpty() ? *text : own_text;
    const double high = m_settings.number(document_settings::HIGH_RELEVANCE_BOUND, 0.7);
    const double low = m_settings.number(document_settings::LOW_RELEVANCE_BOUND, 0.4);
    // A line that stands for several links (or none) is always wide.
    const bool single = params.count == 1;
    if (relevance >= high) {
        params.color = HIGH_COLOR;
        params.width = single ? 1.5 : 5.0;
    } else if (relevance > low) {
        params.color = MIDDLE_COLOR;
        params.width = single ? 1.5 : 5.0;
    } else {
        params.color = LOW_COLOR;
        params.width = single ? 0.5 : 5.0;
    }
    return params;
}

}  // namespace korval
