// Links between nodes that share objects found in their attributes.

#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QSet>

namespace korval {

using nlohmann::ordered_json;

namespace {

namespace messages = search_messages;

bool is_source_key(const std::string& key) { return qtext(key).startsWith(QString::fromUtf8(graph_keys::SOURCE_PREFIX)); }

// The values of every attribute except the sources, joined by blanks.
QString matching_text(const ModifiedNode& node) {
    QStringList parts;
    for (const auto& item : node.data().items())
        if (!is_source_key(item.key())) parts.push_back(json_text(item.value()));
    return parts.join(QLatin1Char(' '));
}

struct NodeObjects {
    QString name;
    QString type;
    QSet<QString> sources;
    DocumentData objects;
};

}  // namespace

void GraphData::find_matches(const TypeFilter& types) {
    QStringList roots = get_selected_nodes_names();
    if (roots.isEmpty()) roots = get_visualized_nodes();
    QStringList names;
    QSet<QString> taken;
    for (const QString& root : roots)
        for (const QString& name : existing_members(root))
            if (!taken.contains(name)) {
                taken.insert(name);
                names.push_back(name);
            }
    set_status(QString::fromUtf8(messages::MATCHES_SEARCH), StatusCode::YELLOW);

    const ExtractionSettings extraction = extraction_settings();
    std::vector<NodeObjects> found;
    for (const QString& name : names) {
        const ModifiedNode* node = get_node(name);
        NodeObjects entry{name, node->type(), {}, {}};
        const QStringList sources = node->sources_names();
        entry.sources = QSet<QString>(sources.begin(), sources.end());
        try {
            const DocumentData data = get_data_from_text(matching_text(*node), extraction, &types);
            for (const auto& [type, values] : data)
                if (!values.isEmpty()) entry.objects[type] = values;
        } catch (const std::exception& error) {
            log().error("Objects of node " + utf8(name) + " could not be extracted: " + error.what());
            continue;
        }
        if (!entry.objects.empty()) found.push_back(std::move(entry));
    }

    set_status(QString::fromUtf8(messages::MATCHES_LINKING), StatusCode::RED);
    // Value → the entries (places in `found`) that have it, in processing order.
    QHash<QString, QList<int>> holders;
    for (int place = 0; place < static_cast<int>(found.size()); ++place) {
        const NodeObjects& current = found[static_cast<std::size_t>(place)];
        for (const auto& [type, values] : current.objects) {
            const std::optional<double> relevance = m_settings.type_relevance(type);
            for (const QString& value : values) {
                QList<int>& earlier = holders[value];
                for (int other_place : earlier) {
                    if (other_place == place) continue;
                    const NodeObjects& other = found[static_cast<std::size_t>(other_place)];
                    // Two objects of one kind taken from the same document are not news.
                    if (other.type == current.type && other.sources.intersects(current.sources)) continue;
                    if (!has_node(other.name) || !has_node(current.name)) continue;
                    ordered_json data = ordered_json::object();
                    if (relevance) data[graph_keys::RELEVANCE] = *relevance;
                    if (!get_edge(other.name, current.name)) data[graph_keys::FROM] = utf8(current.name);
                    add_edge(other.name, current.name, type + QStringLiteral(": ") + value, std::move(data));
                }
                if (earlier.isEmpty() || earlier.back() != place) earlier.push_back(place);
            }
        }
    }

    group_visual({}, true);
    set_status(QString::fromUtf8(messages::MATCHES_DONE), StatusCode::GREEN);
}

}  // namespace korval
