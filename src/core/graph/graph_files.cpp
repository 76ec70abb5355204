/*
 * Turns the graph model into a JSON document of "nodes", "edges" and "visualized" names and reads
 * such documents back. to_dict builds the document as a JSON value, and graph_text writes the same
 * content directly as ASCII text; both first refresh the positions of visible nodes, and both use
 * one node order. Saving goes through the model's storage. When the key is the autosave key, the
 * stored autosave is first moved to a companion "previous" key, and a hash and length of the last
 * autosaved text let an unchanged graph skip the write. load checks the shape with shape_error
 * before clearing anything, open_autosave brings the companion back as the current autosave, and
 * clear_autosave removes both keys.
 */
#include "graph/graph_files.h"

#include "graph/graph_data.h"
#include "app_shell/logger.h"
#include "app_shell/storage.h"
#include "common/json_document.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QSet>

#include <functional>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;
namespace file = graph_file_keys;
namespace messages = graph_file_messages;

namespace {

// The nodes in the order of a graph file: graph order, each group's members right after it.
template <typename Visit>
void for_each_node_in_file_order(GraphData& graph, Visit&& visit) {
    // written stops a node from being visited twice. A member seen after its group is skipped when
    // the outer loop reaches it, and a member of two groups is written only after the first of
    // them. Example: graph order A (a group holding C), B, C is visited as A, C, B.
    QSet<QString> written;
    written.reserve(static_cast<int>(graph.graph().node_count()));
    for (const auto& [name, entry] : graph.graph().nodes()) {
        if (written.contains(name)) continue;
        written.insert(name);
        visit(name, entry.value);
        // Only groups pull nodes forward; every other node keeps its plain graph position.
        if (!entry.value.is_group()) continue;
        for (const auto& [member, neighbors] : entry.value.members()) {
            if (written.contains(member)) continue;
            // A member name that get_node cannot find is skipped and not written.
            if (const ModifiedNode* node = graph.get_node(member)) {
                written.insert(member);
                visit(member, *node);
            }
        }
    }
}

// Builds one node's file entry, {"content": {"meta", "data"}, "position": [x, y]}. For a group,
// the copied data also gets its inner nodes under INNER_NODES_FIELD, so the member list travels
// inside "data".
ordered_json node_entry(const ModifiedNode& node) {
    ordered_json data = node.data();
    if (node.is_group()) data[keys::INNER_NODES_FIELD] = node.inners();
    ordered_json content = ordered_json::object();
    content[file::META] = node.meta();
    content[file::DATA] = std::move(data);
    ordered_json entry = ordered_json::object();
    entry[file::CONTENT] = std::move(content);
    entry[file::POSITION] = ordered_json::array({node.position().x, node.position().y});
    return entry;
}

// Absent, null and object values all pass, because load turns a missing or non-object meta or data
// into an empty object.
bool is_object_or_absent(const ordered_json& object, const char* key) {
    const ordered_json* value = json_find(object, key);
    return !value || value->is_null() || value->is_object();
}

// What is wrong with the document's shape, or empty when it can be loaded as a whole.
std::string shape_error(const ordered_json& document) {
    // The checks cover every place that load indexes without testing, such as entry[CONTENT],
    // position[0].get<double>() and ends[0], so load only meets the types it expects.
    if (!document.is_object()) return "the document is not an object";
    const ordered_json* nodes = json_find(document, file::NODES);
    const ordered_json* edges = json_find(document, file::EDGES);
    const ordered_json* visualized = json_find(document, file::VISUALIZED);
    // All three top-level keys are required, even when they are empty.
    if (!nodes || !edges || !visualized) return "\"nodes\", \"edges\" or \"visualized\" is missing";
    if (!nodes->is_object()) return "\"nodes\" is not an object";
    if (!edges->is_array()) return "\"edges\" is not an array";
    if (!visualized->is_array()) return "\"visualized\" is not an array";
    // Each node must be an object with an object "content". "meta", "data" and "position" may be
    // left out, but a position that is present must hold exactly two numbers.
    for (const auto& item : nodes->items()) {
        const ordered_json& entry = item.value();
        if (!entry.is_object()) return "node " + item.key() + " is not an object";
        const ordered_json* content = json_find(entry, file::CONTENT);
        if (!content || !content->is_object()) return "node " + item.key() + " has no \"content\"";
        if (!is_object_or_absent(*content, file::META) || !is_object_or_absent(*content, file::DATA))
            return "node " + item.key() + " has a \"meta\" or \"data\" that is not an object";
        if (const ordered_json* position = json_find(entry, file::POSITION);
            position && !(position->is_array() && position->size() == 2 && (*position)[0].is_number() &&
                          (*position)[1].is_number()))
            return "node " + item.key() + " has a position that is not two numbers";
    }
    // Each edge must name two ends as strings. Whether those names are nodes of the document is
    // not checked here.
    for (const ordered_json& edge : *edges) {
        if (!edge.is_object()) return "an edge is not an object";
        const ordered_json* ends = json_find(edge, file::EDGE);
        if (!ends || !ends->is_array() || ends->size() != 2 || !(*ends)[0].is_string() || !(*ends)[1].is_string())
            return "an edge does not name its two nodes";
        if (!is_object_or_absent(edge, file::DATA)) return "an edge has data that is not an object";
    }
    return {};
}

}  // namespace

// The model is held by reference, so this object must not outlive it.
GraphFiles::GraphFiles(GraphData& data) : m_data(data) {}

// Edges follow for_each_edge order as {"edge": [first, second], "data"}. The visualized list keeps
// the order of get_visualized_nodes.
ordered_json GraphFiles::to_dict() {
    // Positions the user changed on the canvas are taken first.
    const QStringList visible = m_data.get_visualized_nodes();
    for (const QString& name : visible) m_data.update_node_position(name);

    ordered_json nodes = ordered_json::object();
    for_each_node_in_file_order(m_data, [&](const QString& name, const ModifiedNode& node) {
        append_new_key(nodes, utf8(name), node_entry(node));
    });

    ordered_json edges = ordered_json::array();
    // Reserving edge_count entries keeps the pushes below from reallocating.
    edges.get_ref<ordered_json::array_t&>().reserve(m_data.graph().edge_count());
    m_data.graph().for_each_edge([&](const QString& first, const QString& second, const EdgeGraphFactory& edge) {
        ordered_json record = ordered_json::object();
        record[file::EDGE] = ordered_json::array({utf8(first), utf8(second)});
        record[file::DATA] = edge.data;
        edges.push_back(std::move(record));
    });

    ordered_json visualized = ordered_json::array();
    for (const QString& name : visible) visualized.push_back(utf8(name));

    // ordered_json keeps insertion order, so the keys come out as nodes, edges, visualized, which
    // is the order graph_text writes.
    ordered_json document = ordered_json::object();
    document[file::NODES] = std::move(nodes);
    document[file::EDGES] = std::move(edges);
    document[file::VISUALIZED] = std::move(visualized);
    return document;
}

std::string GraphFiles::graph_text() {
    // The text of dump_ascii(to_dict()), written straight from the model: copying every node's
    // attributes into one document first cost more than writing them.
    const QStringList visible = m_data.get_visualized_nodes();
    for (const QString& name : visible) m_data.update_node_position(name);

    std::string out;
    // This is only a capacity guess of 256 bytes per node and 128 per edge. For example, 10 nodes
    // and 5 edges reserve 3200 bytes, and the string still grows past that if needed.
    out.reserve(m_data.graph().node_count() * 256 + m_data.graph().edge_count() * 128);
    out.append("{");
    append_ascii_json_string(out, file::NODES);
    out.append(":{");
    // first puts a comma before every entry except the first. It is reset at the edges so the same
    // rule applies there.
    bool first = true;
    for_each_node_in_file_order(m_data, [&](const QString& name, const ModifiedNode& node) {
        if (!first) out.push_back(',');
        first = false;
        append_ascii_json_string(out, utf8(name));
        out.push_back(':');
        if (node.is_group()) {  // its members go into its data; groups are few
            append_ascii_json(out, node_entry(node));
            return;
        }
        // This is the hand-written form of node_entry for a non-group, with keys in the same
        // order: content with meta then data, then position. Any change to node_entry's layout
        // must be made here too.
        out.append("{");
        append_ascii_json_string(out, file::CONTENT);
        out.append(":{");
        append_ascii_json_string(out, file::META);
        out.push_back(':');
        append_ascii_json(out, node.meta());
        out.push_back(',');
        append_ascii_json_string(out, file::DATA);
        out.push_back(':');
        append_ascii_json(out, node.data());
        out.append("},");
        append_ascii_json_string(out, file::POSITION);
        out.push_back(':');
        append_ascii_json(out, ordered_json::array({node.position().x, node.position().y}));
        out.push_back('}');
    });
    out.append("},");
    append_ascii_json_string(out, file::EDGES);
    out.append(":[");
    first = true;
    m_data.graph().for_each_edge([&](const QString& a, const QString& b, const EdgeGraphFactory& edge) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('{');
        append_ascii_json_string(out, file::EDGE);
        out.append(":[");
        append_ascii_json_string(out, utf8(a));
        out.push_back(',');
        append_ascii_json_string(out, utf8(b));
        out.append("],");
        append_ascii_json_string(out, file::DATA);
        out.push_back(':');
        append_ascii_json(out, edge.data);
        out.push_back('}');
    });
    out.append("],");
    append_ascii_json_string(out, file::VISUALIZED);
    out.append(":[");
    // visible is the list captured at the start, the same list whose positions were refreshed, so
    // "visualized" matches the positions written.
    for (int i = 0; i < visible.size(); ++i) {
        if (i) out.push_back(',');
        append_ascii_json_string(out, utf8(visible[i]));
    }
    out.append("]}");
    return out;
}

// Examples: "graph.json" becomes "graph.previous.json", "Graph.JSON" becomes "Graph.previous.json"
// because the five characters ".JSON" are chopped, and "graph" becomes "graph.previous".
QString GraphFiles::previous_autosave_key(const QString& key) {
    if (key.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) return key.chopped(5) + QStringLiteral(".previous.json");
    return key + QStringLiteral(".previous");
}

// Without storage nothing happens. Any exception from building the text or from the storage is
// logged and not rethrown, so callers get no signal of failure.
void GraphFiles::save(const QString& key) {
    AbstractStorage* store = m_data.storage();
    if (!store) return;
    try {
        const std::string text = graph_text();
        const auto autosave = m_data.autosave_key();
        // Only the autosave key gets the previous-copy rotation and hash tracking; a save to any
        // other key is written directly.
        const bool autosaving = autosave && key == *autosave;
        // Both the hash and the length must match to count as unchanged, which makes a hash
        // collision alone not enough to skip a save.
        const std::size_t hash = std::hash<std::string>()(text);
        // On the first autosave there is nothing to move. The unchanged check also runs only while
        // the key is stored, so after the stored autosave is removed the text is written again
        // even if it matches.
        if (autosaving && store->contains(utf8(key))) {
            if (hash == m_autosaved_hash && text.size() == m_autosaved_length) return;
            // The autosave keeps the state it replaces: "Отменить" goes back to it.
            store->move(utf8(key), utf8(previous_autosave_key(key)));
        }
        store->save_text(text, utf8(key));
        // The hash and length are recorded only after save_text returns. If the write throws, the
        // old values remain and the next autosave tries again.
        if (autosaving) {
            m_autosaved_hash = hash;
            m_autosaved_length = text.size();
        }
    } catch (const std::exception& error) {
        log().error(percent_format("Could not save the graph to %s: %s", {utf8(key), error.what()}));
    }
}

void GraphFiles::autosave() {
    // Without an autosave key this does nothing. The save goes through the model's save_graph and
    // not straight to save.
    if (const auto key = m_data.autosave_key()) m_data.save_graph(*key);
}

bool GraphFiles::load(ordered_json document) {
    // The shape is checked before clear_graph, so a rejected document leaves the current graph as
    // it was.
    if (const std::string error = shape_error(document); !error.empty()) {
        log().warning("Graph document not loaded: " + error);
        m_data.set_status(QString::fromUtf8(messages::BAD_STRUCTURE));
        return false;
    }
    m_data.clear_graph();

    QSet<QString> visualized;
    // Collecting the names in a set makes the per-node lookup below a single hash test.
    for (const ordered_json& name : document[file::VISUALIZED]) visualized.insert(json_text(name));

    // The document is ours: attributes are moved into the nodes, not copied.
    struct Loading {
        // The destructor brings the count back down even if add_node throws. A counter instead of
        // a flag keeps loading() true until the outermost load ends.
        int& depth;
        explicit Loading(int& counter) : depth(counter) { ++depth; }
        ~Loading() { --depth; }
    };
    {
        // Nodes keep the places the document gives them.
        const Loading loading(m_loading);
        for (auto& item : document[file::NODES].items()) {
            ordered_json& entry = item.value();
            ordered_json& content = entry[file::CONTENT];
            const QString name = qtext(item.key());
            NodeInit init;
            // A node without a position gets a default Position.
            if (const ordered_json* position = json_find(entry, file::POSITION))
                init.position = Position{(*position)[0].get<double>(), (*position)[1].get<double>()};
            else
                init.position = Position{};
            ordered_json* meta = json_find(content, file::META);
            init.meta = meta && meta->is_object() ? std::move(*meta) : ordered_json::object();
            ordered_json* data = json_find(content, file::DATA);
            init.data = data && data->is_object() ? std::move(*data) : ordered_json::object();
            init.visualize = visualized.contains(name);
            init.autofill = false;
            m_data.add_node(name, std::move(init));
        }
        // Edges are added only after every node of the document is in place. Edge data that is not
        // an object is passed as null.
        for (ordered_json& edge : document[file::EDGES]) {
            const ordered_json& ends = edge[file::EDGE];
            ordered_json* data = json_find(edge, file::DATA);
            m_data.add_edge(json_text(ends[0]), json_text(ends[1]), std::nullopt,
                     data && data->is_object() ? std::move(*data) : ordered_json(nullptr));
        }
    }

    // Visual grouping runs after the Loading scope has closed, so loading() is already false while
    // it runs.
    if (m_data.settings().flag(graph_settings::AUTO_VISUAL_GROUPING)) m_data.group_visual({}, true);
    m_data.set_status(QString::fromUtf8(messages::LOADED));
    return true;
}

bool GraphFiles::open_existing(const QString& key) {
    AbstractStorage* store = m_data.storage();
    ordered_json document;
    try {
        // A missing storage is thrown into the same catch as a failed load, so both log and return
        // false.
        if (!store) throw StorageError("the graph has no storage");
        document = store->load(utf8(key));
    } catch (const std::exception& error) {
        log().error(percent_format(messages::OPEN_FAILED, {error.what()}));
        log().debug(percent_format("Opening %s failed: %s", {utf8(key), error.what()}));
        return false;
    }
    // A null document or an empty object counts as having no save, which sets NO_PREVIOUS_SAVE
    // instead of the structure error that load would report.
    if (document.is_null() || (document.is_object() && document.empty())) {
        m_data.set_status(QString::fromUtf8(messages::NO_PREVIOUS_SAVE));
        return false;
    }
    return m_data.load_graph(std::move(document));
}

void GraphFiles::open_autosave() {
    AbstractStorage* store = m_data.storage();
    const auto key = m_data.autosave_key();
    const QString previous = key ? previous_autosave_key(*key) : QString();
    // Only the previous-autosave copy is restored. Without it, the status reports that there is no
    // previous save.
    if (!store || !key || !store->contains(utf8(previous))) {
        m_data.set_status(QString::fromUtf8(messages::NO_PREVIOUS_SAVE));
        return;
    }
    // If opening fails, nothing is moved and the previous copy stays available.
    if (!m_data.open_existing_graph(previous)) return;
    // The restored state is now the latest one; a second undo has nothing earlier to go to.
    try {
        // Moving the previous copy onto the key overwrites the autosave that was just undone. The
        // hash is then taken from the restored graph's text, so the next autosave of an unchanged
        // graph is skipped.
        store->move(utf8(previous), utf8(*key));
        const std::string text = graph_text();
        m_autosaved_hash = std::hash<std::string>()(text);
        m_autosaved_length = text.size();
    } catch (const std::exception& error) {
        log().error(percent_format("Could not keep the restored autosave %s: %s", {utf8(previous), error.what()}));
    }
}

// Both keys are removed. The length is reset to 0, which graph_text can never produce because it
// always writes braces and keys, so the next autosave always writes. If the first clear throws,
// the second clear and the reset are skipped.
void GraphFiles::clear_autosave() {
    AbstractStorage* store = m_data.storage();
    const auto key = m_data.autosave_key();
    if (!store || !key) return;
    try {
        store->clear(utf8(*key));
        store->clear(utf8(previous_autosave_key(*key)));
        m_autosaved_hash = 0;
        m_autosaved_length = 0;
    } catch (const std::exception& error) {
        log().error(percent_format("Could not remove the autosave %s: %s", {utf8(*key), error.what()}));
    }
}

}  // namespace korval
