// Links: adding with label stacking and relevance rules, removing, and the shared-word context.

#include "graph/graph_data.h"

#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;

// Adds a link, or merges into the existing one, and returns nothing when either end is not a node.
// Merged data keeps the higher relevance, e.g. stored 0.3 and given 0.8 give 0.8, while data
// without relevance keeps the stored value. A new link without relevance takes the initial edge
// relevance setting.
std::optional<EdgeResult> GraphData::add_edge(const QString& first, const QString& second, std::optional<QString> text,
                                              ordered_json data, bool set_count_edges) {
    ModifiedNode* a = get_node(first);
    ModifiedNode* b = get_node(second);
    if (!a || !b) return std::nullopt;
    const bool group_edge = a->is_group() || b->is_group();

    // Data that is not an object, nullptr included, counts as no data.
    ordered_json incoming = data.is_object() ? std::move(data) : ordered_json::object();
    EdgeGraphFactory* edge = m_graph.edge(first, second);
    ordered_json fresh;
    ordered_json* stored = nullptr;
    if (edge) {
        const double relevance = std::max(json_number_at(incoming, keys::RELEVANCE, 0.0),
                                          json_number_at(edge->data, keys::RELEVANCE, 0.0));
        incoming[keys::RELEVANCE] = relevance;
        edge->data.update(incoming);
        stored = &edge->data;
    } else {
        fresh = std::move(incoming);
        if (!fresh.contains(keys::RELEVANCE)) fresh[keys::RELEVANCE] = m_settings.initial_edge_relevance();
        stored = &fresh;
    }

    // FROM is kept once set; only an empty one takes the first end.
    if (json_text((*stored)[keys::FROM]).isEmpty()) (*stored)[keys::FROM] = utf8(first);

    // A new label goes on top of the stored ones, newest first.
    const QString given = text.value_or(QString());
    const QString old_text = json_text(stored->value(keys::EDGE_TEXT, ordered_json()));
    QString label;
    // Given "B" over stored "A" gives "B", the separator, then "A". A stored label with nothing
    // given stays as it is; with neither, the text is set empty.
    if (!given.isEmpty() && !old_text.isEmpty()) {
        label = given + QLatin1String(keys::EDGE_TEXT_SEPARATOR) + old_text;
        (*stored)[keys::EDGE_TEXT] = utf8(label);
    } else if (!old_text.isEmpty()) {
        label = old_text;
    } else if (!given.isEmpty()) {
        label = given;
        (*stored)[keys::EDGE_TEXT] = utf8(label);
    } else {
        (*stored)[keys::EDGE_TEXT] = "";
    }

    // The new link is put in the graph only now, with its data complete.
    if (!edge) edge = m_graph.add_edge(first, second, EdgeGraphFactory(std::move(fresh))).first;
    if (!edge->data.contains(keys::EXCLUDE_CONTEXT)) edge->data[keys::EXCLUDE_CONTEXT] = ordered_json::array();

    // Context is filled in automatically only when the link has none yet, and never for a group
    // link or a link whose FROM node is a document. The link is looked up again after
    // get_edge_context, and a non-empty context lifts its relevance to at least 0.51.
    if (m_settings.flag(graph_settings::AUTO_EDGE_CONTEXT) && !edge->data.contains(keys::CONTEXT) && !group_edge) {
        const ModifiedNode* from = get_node(json_text(edge->data[keys::FROM]));
        if (from && from->type() != QString::fromUtf8(keys::DOCUMENT_TYPE)) {
            const auto context = get_edge_context(first, second);
            edge = m_graph.edge(first, second);
            if (edge && context && !context->isEmpty())
                edge->data[keys::RELEVANCE] = std::max(json_number_at(edge->data, keys::RELEVANCE, 0.0), 0.51);
        }
    }
    if (!edge) return std::nullopt;

    // A group link's relevance is recomputed from its members' links.
    if (group_edge)
        edge->data[keys::RELEVANCE] =
            group_edge_relevance(first, second, json_number_at(edge->data, keys::RELEVANCE, 0.0));

    // The result is taken before the groups' links are added.
    EdgeResult result{label, group_edge, edge->data};

    // A member's link is also carried by its group: the representatives of both ends are linked.
    ModifiedNode* first_group = group_of(first);
    ModifiedNode* second_group = group_of(second);
    // Linking the representatives goes through add_edge again, with no text and no data.
    if (first_group || second_group) {
        const QString first_representative = first_group ? first_group->name() : first;
        const QString second_representative = second_group ? second_group->name() : second;
        if (!m_graph.has_edge(first_representative, second_representative))
            add_edge(first_representative, second_representative, std::nullopt, nullptr, set_count_edges);
    }
    return result;
}

// The largest of `relevance` and the relevances of the first three member links found between the
// two ends, scanning the first end's members in order against the second end's members in order.
double GraphData::group_edge_relevance(const QString& first, const QString& second, double relevance) const {
    const QStringList first_members = existing_members(first);
    const QStringList second_members = existing_members(second);
    QHash<QString, int> second_order;
    int found = 0;
    for (const QString& member : first_members) {
        const auto* adjacency = m_graph.adjacency(member);
        std::vector<std::pair<int, double>> hits;
        // Each member either probes every member of the second end, when they are no more than its
        // links, or walks its own links and sorts the hits. Either way, hits come in second-end
        // order.
        if (static_cast<std::size_t>(second_members.size()) <= adjacency->size()) {
            for (int i = 0; i < second_members.size(); ++i)
                if (const EdgeGraphFactory* edge = m_graph.edge(member, second_members[i]))
                    hits.emplace_back(i, json_number_at(edge->data, keys::RELEVANCE, 0.0));
        } else {
            // A member with few links: look at its links rather than at every member of the other end.
            if (second_order.isEmpty())
                for (int i = 0; i < second_members.size(); ++i) second_order.insert(second_members[i], i);
            for (const auto& [neighbor, edge] : *adjacency) {
                const auto at = second_order.constFind(neighbor);
                if (at != second_order.constEnd())
                    hits.emplace_back(*at, json_number_at(edge->data, keys::RELEVANCE, 0.0));
            }
            std::sort(hits.begin(), hits.end());
        }
        for (const auto& [order, hit] : hits) {
            relevance = std::max(relevance, hit);
            // The count runs across members, so at most three hits are used in all; e.g. hits 0.2,
            // 0.9, 0.4, 0.95 give 0.9 when relevance starts lower.
            if (++found == 3) return relevance;
        }
    }
    return relevance;
}

void GraphData::remove_edge(const QString& first, const QString& second) { m_graph.remove_edge(first, second); }

// Returns the shared words of the two ends minus the link's excluded words, and also stores them
// in CONTEXT joined by ";" in QSet order. Gives nothing when there is no link.
std::optional<QSet<QString>> GraphData::get_edge_context(const QString& first, const QString& second) {
    if (!m_graph.has_edge(first, second)) return std::nullopt;
    QSet<QString> words = find_same(first, second);
    // The link is looked up again after find_same.
    EdgeGraphFactory* edge = m_graph.edge(first, second);
    if (!edge) return std::nullopt;
    if (const ordered_json* excluded = edge->exclude_context(); excluded && excluded->is_array())
        for (const ordered_json& word : *excluded) words.remove(json_text(word));
    QStringList joined(words.begin(), words.end());
    edge->data[keys::CONTEXT] = utf8(joined.join(QLatin1Char(';')));
    return words;
}

}  // namespace korval
