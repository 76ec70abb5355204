/*
 * Holds the node and link store and merges incoming records into it. add_node builds a node's meta
 * and data with defaults, turns binary icons and hex file contents into files in the temporary
 * folder, and settles its relevance. It stores the node, then passes the data, and afterwards the
 * extra attributes without meta changes, through add_attributes. add_attributes records group
 * members, applies the relevance policy, handles rename, removal and type change, then merges each
 * attribute through merge_attribute before autofill.
 */
#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "documents/picture_formats.h"
#include "graph/graph_documents.h"
#include "graph/graph_files.h"
#include "graph/graph_queries.h"
#include "graph/paths_and_matches.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/picture_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;

namespace {

// These keys are applied by add_attributes itself and never copied by merge_attribute.
bool is_reserved_attribute(const std::string& key) {
    return key == keys::TAG || key == keys::RELEVANCE || key == keys::NODE_TYPE || key == keys::EDGE_RELEVANCE;
}

// A file name inside the temporary folder that no other file has: the base name of `name` only,
// with "_2", "_3", … before the extension when it is taken.
QString free_temporary_file(const QString& folder, const QString& name) {
    // Only the last path component is kept, so "../x/a.txt" becomes "a.txt"; an empty name, "." or
    // ".." becomes "file".
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) base = QStringLiteral("file");
    const QDir dir(folder);
    QString candidate = dir.filePath(base);
    const QFileInfo info(base);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // With "a.txt" and "a_2.txt" taken the result is "a_3.txt"; completeBaseName keeps inner dots,
    // so "a.tar.gz" goes to "a.tar_2.gz".
    for (int i = 2; QFileInfo::exists(candidate); ++i)
        candidate = dir.filePath(stem + QLatin1Char('_') + QString::number(i) + suffix);
    return candidate;
}

}  // namespace

GraphData::GraphData(GraphSettings settings) : m_settings(settings) {
    m_paths_and_matches = std::make_unique<PathsAndMatches>(*this);
    m_files = std::make_unique<GraphFiles>(*this);
    m_documents = std::make_unique<GraphDocuments>(*this);
    m_queries = std::make_unique<GraphQueries>(*this);
    // Both limits stay 0 unless the setting is an array of at least two items; the link limit is
    // truncated to an int.
    const ordered_json& limits = m_settings.value(graph_settings::HIDE_NODE_LIMITS);
    if (limits.is_array() && limits.size() >= 2) {
        m_hide_by_relevance_limit = json_number(limits[0], 0.0);
        m_hide_by_edges_limit = static_cast<int>(json_number(limits[1], 0.0));
    }
}

GraphData::~GraphData() = default;

ModifiedNode* GraphData::get_node(const QString& name) { return m_graph.node(name); }
const ModifiedNode* GraphData::get_node(const QString& name) const { return m_graph.node(name); }

ordered_json& GraphData::get_node_data(const QString& name) {
    ModifiedNode* node = get_node(name);
    if (!node) throw std::out_of_range("no node " + utf8(name));
    return node->data();
}

ordered_json& GraphData::get_node_meta_data(const QString& name) {
    ModifiedNode* node = get_node(name);
    if (!node) throw std::out_of_range("no node " + utf8(name));
    return node->meta();
}

EdgeGraphFactory* GraphData::get_edge(const QString& first, const QString& second) {
    return m_graph.edge(first, second);
}

ordered_json& GraphData::get_edge_data(const QString& first, const QString& second) {
    EdgeGraphFactory* edge = get_edge(first, second);
    if (!edge) throw std::out_of_range("no edge " + utf8(first) + " - " + utf8(second));
    return edge->data;
}

// Neighbours come in adjacency order; an unknown name gives an empty list.
QStringList GraphData::get_node_neighbors(const QString& name) const {
    QStringList names;
    if (const auto* adjacency = m_graph.adjacency(name)) {
        names.reserve(static_cast<int>(adjacency->size()));
        for (const auto& [neighbor, edge] : *adjacency) names.push_back(neighbor);
    }
    return names;
}

ModifiedNode* GraphData::add_node(const QString& name, NodeInit init) {
    if (name.isEmpty()) return nullptr;
    ModifiedNode* node = get_node(name);

    // Meta comes from the given object, else a copy of the existing node's, else empty; it is
    // stored only when a new node is made.
    ordered_json meta = init.meta.is_object() ? std::move(init.meta)
                        : node                ? node->meta()
                                              : ordered_json::object();
    if (!meta.contains(keys::META_TYPE)) meta[keys::META_TYPE] = keys::DOCUMENT_TYPE;
    if (!meta.contains(keys::META_GROUPED)) meta[keys::META_GROUPED] = false;
    if (!meta.contains(keys::META_IN_GROUP)) meta[keys::META_IN_GROUP] = false;

    ordered_json data = init.data.is_object() ? std::move(init.data) : ordered_json::object();
    if (!data.contains(keys::TAG)) data[keys::TAG] = utf8(name);
    // Position: the given one, else the existing node's, else a default Position.
    const Position position = init.position ? *init.position : node ? node->position() : Position{};
    // For an existing node its stored type and group flag win over the meta given now.
    const QString type = node ? node->type() : json_text(meta[keys::META_TYPE]);
    const bool grouped = node ? node->is_group() : json_truth(meta[keys::META_GROUPED]);

    // A user-defined type brings its attribute list, empty until filled.
    if (!grouped && m_settings.is_custom_type(type))
        for (const QString& attribute : m_settings.custom_type_attributes(type))
            if (!data.contains(utf8(attribute))) data[utf8(attribute)] = "";

    // Only a new node has its null icon dropped and its picture bytes and hex file contents turned
    // into files.
    if (!node) {
        if (const ordered_json* icon = json_find(data, keys::ICON); icon && icon->is_null()) data.erase(keys::ICON);
        // A picture delivered as bytes becomes a PNG file in the temporary folder.
        if (const ordered_json* icon = json_find(data, keys::ICON); icon && icon->is_binary()) {
            // The file index advances on every attempt, even when the write fails and the icon is
            // dropped.
            const auto path = write_node_picture(icon->get_binary(), m_file_index++);
            if (path) data[keys::ICON] = utf8(*path);
            else data.erase(keys::ICON);
        }
        take_bytedata(data);
    }

    // Relevance is settled only when the node is new or its data has none: the data's value, else
    // the extra attributes', else the type's from the settings, else 0.5.
    const ordered_json* own = node ? json_find(node->data(), keys::RELEVANCE) : nullptr;
    if (!own) {
        double relevance = 0.5;
        if (const ordered_json* given = json_find(data, keys::RELEVANCE))
            relevance = json_number(*given, 0.5);
        else if (const ordered_json* extra = json_find(init.extra, keys::RELEVANCE))
            relevance = json_number(*extra, 0.5);
        else if (const auto filtered = m_settings.type_relevance(type))
            relevance = *filtered;
        if (node) node->set_relevance(relevance);
        else if (!data.contains(keys::RELEVANCE)) data[keys::RELEVANCE] = relevance;
    }

    // The stored record has TAG forced to the name and no inner-nodes field; the full data still
    // passes through add_attributes below, which records the members.
    if (!node) {
        ordered_json stored = data;
        stored[keys::TAG] = utf8(name);
        stored.erase(keys::INNER_NODES_FIELD);
        node = m_graph.add_node(name, ModifiedNode(this, name, position, std::move(meta), std::move(stored))).first;
    } else {
        node->set_position(position);
    }

    AttributeOptions options;
    options.autofill = init.autofill;
    node = add_attributes(node, std::move(data), options);
    // The extra attributes merge only when the first pass kept the node, and with change_meta off,
    // so their TAG or type cannot rename or retype it.
    if (node && init.extra.is_object() && !init.extra.empty()) {
        options.change_meta = false;
        node = add_attributes(node, std::move(init.extra), options);
    }
    return node;
}

// A source may deliver a file as hexadecimal text: it is written into the temporary folder under its
// own base name (never a path from the data, never over another file) and the node points to it.
void GraphData::take_bytedata(ordered_json& data) {
    // Both keys are required; without either the data, bytes included, is left as it is.
    const ordered_json* bytes = json_find(data, keys::BYTEDATA);
    const ordered_json* file_name = json_find(data, keys::FILENAME);
    if (!bytes || !file_name) return;
    const QString folder = temp_path().isEmpty() ? QDir::tempPath() : temp_path();
    const QString path = free_temporary_file(folder, json_text(*file_name));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromHex(json_text_utf8(*bytes).c_str()));
        // QSaveFile only replaces the target on commit, so LOCATION (and ICON for a picture) is
        // set only when the whole file was written.
        if (file.commit()) {
            data[keys::LOCATION] = utf8(path);
            if (is_picture_path(path)) data[keys::ICON] = utf8(path);
        }
    }
    if (!data.contains(keys::LOCATION)) log().error("Could not write the file of a node: " + utf8(path));
    // Once both keys were present the hex text is always removed, whether or not the write
    // succeeded.
    data.erase(keys::BYTEDATA);
}

ModifiedNode* GraphData::add_attributes(ModifiedNode* node, ordered_json incoming, const AttributeOptions& options) {
    if (!node || !incoming.is_object()) return node;

    // Group members arrive as "Внутренние вершины" (a graph file); they go to the member list.
    if (ordered_json* inners = json_find(incoming, keys::INNER_NODES_FIELD)) {
        if (inners->is_object()) {
            for (const auto& item : inners->items()) {
                const QString member = qtext(item.key());
                node->m_members.insert(member, item.value());
                // A member already indexed under another group keeps that group in the index.
                if (!m_group_of.contains(member)) m_group_of.insert(member, node);
            }
        }
        incoming.erase(keys::INNER_NODES_FIELD);
    }

    // A missing relevance reads as 0.0.
    const double incoming_relevance = json_number_at(incoming, keys::RELEVANCE, 0.0);
    const RelevancePolicy policy = options.relevance_policy;
    // NEW always wins and MAX only on a strictly higher value; e.g. a stored 0.5 loses to 0.7 but
    // not to 0.5. Any other policy never wins, which also blocks type changes.
    const bool wins = policy == RelevancePolicy::NEW ||
                      (policy == RelevancePolicy::MAX && incoming_relevance > node->relevance());

    if (incoming.contains(keys::RELEVANCE) && wins) node->set_relevance(incoming_relevance);

    // Under MAX the larger of the stored value (0.0 when absent) and the incoming one is kept;
    // under NEW the incoming one; any other policy ignores it.
    if (const ordered_json* edge_relevance = json_find(incoming, keys::EDGE_RELEVANCE)) {
        const double value = json_number(*edge_relevance, 0.0);
        if (policy == RelevancePolicy::MAX)
            node->data()[keys::EDGE_RELEVANCE] =
                std::max(json_number_at(node->data(), keys::EDGE_RELEVANCE, 0.0), value);
        else if (policy == RelevancePolicy::NEW)
            node->data()[keys::EDGE_RELEVANCE] = value;
    }

    if (const ordered_json* tag = json_find(incoming, keys::TAG); tag && options.change_meta) {
        const QString new_name = json_text(*tag);
        const QString old_name = node->name();
        // An empty TAG removes the node, and the null return tells the caller to stop using the
        // pointer.
        if (new_name.isEmpty()) {
            remove_node(old_name);
            if (options.nodes_names) options.nodes_names->removeAll(old_name);
            return nullptr;
        }
        if (new_name != old_name) {
            // The rename may merge into an existing node, so the returned record can differ from
            // the one passed in.
            node = rename_node(old_name, new_name);
            if (!node) return nullptr;
            // The caller's list names the node that now stands for the old one.
            if (options.nodes_names) {
                const int at = options.nodes_names->indexOf(old_name);
                if (at >= 0) (*options.nodes_names)[at] = node->name();
            }
        }
    }

    if (const ordered_json* type = json_find(incoming, keys::NODE_TYPE); type && options.change_meta && wins) {
        node = change_node_type(node->name(), json_text(*type));
        if (!node) return nullptr;
    }

    const bool remove_duplicates = m_settings.flag(graph_settings::REMOVE_DUPLICATE_ATTRIBUTES);
    std::vector<std::string> names;
    names.reserve(incoming.size());
    // Keys are collected first because merge_attribute erases from incoming while the values are
    // being read.
    for (const auto& item : incoming.items())
        if (!is_reserved_attribute(item.key())) names.push_back(item.key());
    for (const std::string& key : names) {
        // The value is copied because merge_attribute may erase this very entry from incoming.
        const ordered_json value = incoming[key];
        merge_attribute(node, key, value, wins, options.overwrite, remove_duplicates, incoming);
    }

    // Autofill covers only attributes still present in incoming; merge_attribute erased those it
    // stored under a plain or numbered key without displacing.
    if (options.autofill && !node->is_group() && m_settings.is_custom_type(node->type())) {
        for (const QString& attribute : m_settings.custom_type_attributes(node->type())) {
            if (!incoming.contains(utf8(attribute))) continue;
            const QString name = node->name();
            ModifiedNode* filled = find_attributes(node, attribute);
            // After a stopped autofill the node is looked up again by its name before the call,
            // which gives null if it no longer exists.
            if (!filled) return get_node(name);
            node = filled;
        }
    }
    return node;
}

void GraphData::merge_attribute(ModifiedNode* node, const std::string& key, const ordered_json& value, bool wins,
                                bool overwrite, bool remove_duplicates, ordered_json& incoming) {
    ordered_json& data = node->data();
    // A null value counts as an empty string.
    const ordered_json incoming_value = value.is_null() ? ordered_json("") : value;
    const QString incoming_text = json_text(incoming_value);
    // An empty value never replaces an existing one; under a new key the empty string is stored.
    if (incoming_text.isEmpty() && data.contains(key)) return;

    // With duplicate removal each key holds one value: a winning value replaces it, and a
    // non-winning one is dropped even when the key is absent.
    if (remove_duplicates) {
        if (wins) data[key] = incoming_value;
        return;
    }

    std::string target = key;
    // Probes key, key1, key2 … until a slot is absent, empty, or equal to the text ignoring case;
    // e.g. with Phone "1" and Phone1 "2", incoming "3" lands in Phone2 and incoming "2" in Phone1.
    if (!overwrite) {
        const std::string incoming_utf8 = utf8(incoming_text);
        for (int i = 1;; ++i) {
            const ordered_json* stored = json_find(data, target);
            if (!stored) break;
            const std::string stored_utf8 = json_text_utf8(*stored);
            if (stored_utf8.empty() || stored_utf8 == incoming_utf8) break;
            if (qtext(stored_utf8).compare(incoming_text, Qt::CaseInsensitive) == 0) break;
            target = key + std::to_string(i);
        }
    }
    // In the example above, a winning "3" moves "1" to Phone2 and takes Phone.
    if (wins && target != key) {
        // The winning value takes the plain name; the one it displaces keeps a numbered one.
        ordered_json displaced = data[key];
        data[target] = std::move(displaced);
        data[key] = incoming_value;
    } else {
        // With overwrite the plain key is simply replaced; erasing it from incoming makes the
        // autofill pass skip this attribute.
        data[target] = incoming_value;
        incoming.erase(key);
    }
}

void GraphData::add_node_manually(const QString& type, NodeInit init) {
    // The type serves as the name prefix, so a second "Doc" becomes "Doc-2".
    const QString name = generate_node_name(type);
    if (!init.meta.is_object()) init.meta = ordered_json::object();
    if (!init.meta.contains(keys::META_TYPE)) init.meta[keys::META_TYPE] = utf8(type);
    ModifiedNode* node = add_node(name, std::move(init));
    // The card is opened under the node's final name, which the merge may have changed.
    if (node && m_settings.flag(graph_settings::AUTO_OPEN_CARD)) show_node_card(node->name());
}

ModifiedNode* GraphData::add_node_with_edges(const QString& name, bool visualize, bool set_count_edges, bool autofill) {
    // Works only on existing nodes: add_node merges, so the node is refreshed and may end under
    // another name.
    if (!has_node(name)) return nullptr;
    NodeInit init;
    init.visualize = visualize;
    init.autofill = autofill;
    ModifiedNode* node = add_node(name, std::move(init));
    if (!node) return nullptr;
    const QString current = node->name();
    // Neighbour names and link data are copied first because add_edge can change the adjacency
    // being walked.
    std::vector<std::pair<QString, ordered_json>> links;
    for (const auto& [neighbor, edge] : *m_graph.adjacency(current)) links.emplace_back(neighbor, edge->data);
    for (auto& [neighbor, data] : links) add_edge(current, neighbor, std::nullopt, std::move(data), set_count_edges);
    return get_node(current);
}

QString GraphData::generate_node_name(const QString& prefix) const {
    if (!has_node(prefix)) return prefix;
    // Counts up without bound from 2 until a free name is found.
    for (int i = 2;; ++i) {
        QString candidate = prefix + QLatin1Char('-') + QString::number(i);
        if (!has_node(candidate)) return candidate;
    }
}

}  // namespace korval
