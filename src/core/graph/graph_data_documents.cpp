// Documents on the graph: the reading is GraphDocuments'; the model keeps the operations on its nodes.

#include "graph/graph_data.h"

#include "graph/graph_documents.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QSet>

namespace korval {

namespace keys = graph_keys;
using nlohmann::ordered_json;

// Document reading belongs to the GraphDocuments object held in m_documents; these members only
// forward to it.
void GraphData::set_document_parser(std::shared_ptr<DocumentsMatchesParser> parser) {
    m_documents->set_parser(std::move(parser));
}
const std::shared_ptr<DocumentsMatchesParser>& GraphData::document_parser() const { return m_documents->parser(); }
void GraphData::set_documents_temp_folder(const QString& folder) { m_documents->set_temp_folder(folder); }
QString GraphData::documents_temp_folder() const { return m_documents->temp_folder(); }
std::shared_ptr<DocumentParsingJob> GraphData::prepare_document_parsing(const QStringList& names) const {
    return m_documents->prepare_parsing(names);
}
ordered_json GraphData::document_parsing(const QStringList& names) const { return m_documents->parsing(names); }
void GraphData::add_documents(const QStringList& paths, std::optional<Position> position) {
    m_documents->add_documents(paths, position);
}
void GraphData::add_images(const QStringList& paths) { m_documents->add_images(paths); }
void GraphData::add_temp_document(const QString& text) { m_documents->add_temp_document(text); }
ordered_json GraphData::get_files(const QString& folder) const { return m_documents->get_files(folder); }
void GraphData::add_files(const QString& folder, std::optional<Position> position) { m_documents->add_files(folder, position); }
void GraphData::add_documents_start(const MatchesGraph& start, const OrderedMap<QString, QString>& files_paths,
                                    const ContextsTable* contexts) {
    m_documents->add_documents_start(start, files_paths, contexts);
}

// Applies to the selected nodes only; names with no node are skipped.
void GraphData::change_relevance(const QString& kind) {
    // The two exact level labels give 1.0 and 0.5; any other text gives 0.1.
    const double relevance = kind == QStringLiteral("Высокая") ? 1.0 : kind == QStringLiteral("Средняя") ? 0.5 : 0.1;
    for (const QString& name : get_selected_nodes_names()) {
        ModifiedNode* node = get_node(name);
        if (!node) continue;
        // A group and each of its existing members get the same relevance.
        node->data()[keys::RELEVANCE] = relevance;
        if (node->is_group())
            for (const QString& member : existing_members(name))
                if (ModifiedNode* inner = get_node(member)) inner->data()[keys::RELEVANCE] = relevance;
    }
}

// Opens the path stored under the node's LOCATION. A missing node, a missing key or an empty path
// does nothing.
void GraphData::open_document(const QString& name) {
    const ModifiedNode* node = get_node(name);
    const ordered_json* location = node ? json_find(node->data(), keys::LOCATION) : nullptr;
    if (!location) return;
    const QString path = json_text(*location);
    if (!path.isEmpty()) open_with_system_program(path);
}

QStringList GraphData::get_documents_from_nodes(const std::optional<QStringList>& names) {
    QStringList given;
    // Explicit names are used as given, even an empty list. Otherwise the selection is used, or
    // every node when nothing is selected.
    if (names) {
        given = *names;
    } else {
        given = get_selected_nodes_names();
        if (given.isEmpty())
            for (const auto& [name, entry] : m_graph.nodes()) given.push_back(name);
    }
    QStringList paths;
    QSet<QString> seen;
    // Groups are expanded to their members. Paths come out in first-seen order, with empty and
    // repeated ones skipped.
    for (const QString& name : get_all_nodes_from_groups(given)) {
        const ModifiedNode* node = get_node(name);
        const ordered_json* location = node ? json_find(node->data(), keys::LOCATION) : nullptr;
        if (!location) continue;
        const QString path = json_text(*location);
        if (path.isEmpty() || seen.contains(path)) continue;
        seen.insert(path);
        paths.push_back(path);
    }
    return paths;
}

// Returns the names of other existing nodes recorded under any data key starting with
// SOURCE_PREFIX, whether the value is one name or an array of names. The node itself, names with
// no node and repeats are skipped, and an unknown node gives an empty list.
QStringList GraphData::sources(const QString& name) const {
    const ModifiedNode* node = get_node(name);
    if (!node) return {};
    QStringList found;
    const auto take = [&](const ordered_json& value) {
        const QString source = json_text(value);
        if (!source.isEmpty() && source != name && has_node(source) && !found.contains(source)) found.push_back(source);
    };
    for (const auto& item : node->data().items()) {
        if (!qtext(item.key()).startsWith(QString::fromUtf8(keys::SOURCE_PREFIX))) continue;
        if (item.value().is_array()) {
            for (const auto& value : item.value()) take(value);
        } else {
            take(item.value());
        }
    }
    return found;
}

QString GraphData::get_sources_context(const QString& name) {
    QStringList parts;
    // Each source's formatted data goes on its own line; the result is empty when there are no
    // sources.
    for (const QString& source : sources(name)) parts.push_back(get_formated_node_data(source));
    return parts.join(QLatin1Char('\n'));
}

}  // namespace korval
