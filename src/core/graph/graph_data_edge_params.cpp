#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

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
    if (!grouped) {
        const EdgeGraphFactory* edge = get_edge(first, second);
        relevance = edge ? json_number_at(edge->data, keys::RELEVANCE, 0.0) : 0.0;
        params.text = text ? *text : edge ? json_text(edge->data.value(keys::EDGE_TEXT, nlohmann::ordered_json(""))) : QString();
        params.count = 1;
    } else {
        // Every pair of inner nodes joined by a model edge counts; the strongest sets the colour.
        const QStringList inner_first = existing_members(first);
        const QStringList inner_second = existing_members(second);
        QStringList parts;
        int count = 0;
        for (const QString& x : inner_first)
            for (const QString& y : inner_second) {
                const EdgeGraphFactory* edge = get_edge(x, y);
                if (!edge) continue;
                ++count;
                relevance = std::max(relevance, json_number_at(edge->data, keys::RELEVANCE, 0.0));
                const QString edge_text = json_text(edge->data.value(keys::EDGE_TEXT, nlohmann::ordered_json("")));
                for (const QString& part : edge_text.split(QLatin1String(keys::EDGE_TEXT_SEPARATOR), Qt::SkipEmptyParts))
                    if (!parts.contains(part)) parts.push_back(part);
            }
        params.count = count;
        params.text = text ? *text : parts.join(QLatin1String(keys::EDGE_TEXT_SEPARATOR));
    }
    const double high = m_settings.number(document_settings::HIGH_RELEVANCE_BOUND, 0.7);
    const double low = m_settings.number(document_settings::LOW_RELEVANCE_BOUND, 0.4);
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
