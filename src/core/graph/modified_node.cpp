/*
 * Keeps one node's meta, data and group members, sets flags, relevance and position in place, and
 * passes renames and type changes to the owning GraphData. The strict flag readers throw
 * NodeAttributeError on a missing flag, while the lenient ones read it as false. Members,
 * neighbours and edges are looked up through the parent, so a node without one answers from its
 * own record.
 */
#include "graph/modified_node.h"

#include "graph/graph_data.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;

ModifiedNode::ModifiedNode(GraphData* parent, const QString& name, Position position, ordered_json meta,
                           ordered_json data)
    : m_parent(parent), m_name(name), m_position(position), m_meta(std::move(meta)), m_data(std::move(data)) {}

void ModifiedNode::set_name(const QString& name) {
    const ordered_json* tag = json_find(m_data, graph_keys::TAG);
    // Without a tag, the name is only stored as the data tag and the model is not told.
    if (!tag) {
        m_data[graph_keys::TAG] = utf8(name);
        return;
    }
    // m_name is not written here: the model gets the old and the new name. A node without a
    // parent, or one given its own name, does nothing.
    if (name != m_name && m_parent) m_parent->rename_node(m_name, name);
}

QString ModifiedNode::type() const {
    const ordered_json* type = json_find(m_meta, graph_keys::META_TYPE);
    return type ? json_text(*type) : QString::fromUtf8(graph_keys::DOCUMENT_TYPE);
}

void ModifiedNode::set_type(const QString& type) {
    if (type != this->type() && m_parent) m_parent->change_node_type(m_name, type);
}

bool ModifiedNode::meta_flag(const char* key) const {
    const ordered_json* flag = json_find(m_meta, key);
    if (!flag) throw NodeAttributeError(std::string(graph_messages::MISSING_ATTRIBUTE) + key);
    return json_truth(*flag);
}

bool ModifiedNode::grouped() const { return meta_flag(graph_keys::META_GROUPED); }
bool ModifiedNode::in_group() const { return meta_flag(graph_keys::META_IN_GROUP); }
bool ModifiedNode::is_group() const {
    const ordered_json* flag = json_find(m_meta, graph_keys::META_GROUPED);
    return flag && json_truth(*flag);
}
bool ModifiedNode::is_member() const {
    const ordered_json* flag = json_find(m_meta, graph_keys::META_IN_GROUP);
    return flag && json_truth(*flag);
}
void ModifiedNode::set_grouped(bool value) { m_meta[graph_keys::META_GROUPED] = value; }
void ModifiedNode::set_in_group(bool value) { m_meta[graph_keys::META_IN_GROUP] = value; }

QStringList ModifiedNode::sources_names() const {
    QStringList names;
    if (!m_data.is_object()) return names;
    // rfind from position 0 can match only at the start, so this is a prefix test; ordered_json
    // keeps the data's key order.
    for (const auto& item : m_data.items())
        if (item.key().rfind(graph_keys::SOURCE_PREFIX, 0) == 0) names.push_back(json_text(item.value()));
    return names;
}

double ModifiedNode::own_relevance() const { return json_number_at(m_data, graph_keys::RELEVANCE, 0.0); }

double ModifiedNode::relevance() const {
    if (is_group() && m_parent) {
        // The value stays empty until a member is found, so a group whose members are all gone
        // falls back to its own data value. value_or raises the first found value to at least 0.
        // Members at 0.3 and 0.7 give 0.7.
        std::optional<double> best;
        for (const auto& [member, entry] : m_members)
            if (const ModifiedNode* node = m_parent->get_node(member))
                best = std::max(best.value_or(0.0), node->own_relevance());
        if (best) return *best;
    }
    return own_relevance();
}

void ModifiedNode::set_relevance(double value) { m_data[graph_keys::RELEVANCE] = value; }

ordered_json ModifiedNode::inners() const {
    ordered_json result = ordered_json::object();
    if (is_group()) {
        for (const auto& [member, entry] : m_members) result[utf8(member)] = entry;
        return result;
    }
    ordered_json neighbors = ordered_json::array();
    if (m_parent)
        for (const QString& name : m_parent->get_node_neighbors(m_name)) neighbors.push_back(utf8(name));
    result[utf8(m_name)] = ordered_json{{graph_keys::NEIGHBORS, std::move(neighbors)}};
    return result;
}

double ModifiedNode::max_input_edge_relevance() const {
    if (!m_parent) return 0.0;
    double best = 0.0;
    for (const QString& source : sources_names()) {
        const EdgeGraphFactory* edge = m_parent->graph().edge(source, m_name);
        // A missing edge, or one without a relevance, adds nothing, so the result is never below
        // 0.
        if (edge) best = std::max(best, edge->relevance().value_or(0.0));
    }
    return best;
}

}  // namespace korval
