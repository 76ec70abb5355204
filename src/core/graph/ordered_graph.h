#pragma once
// An undirected graph keyed by node name: at most one edge between two nodes, self-loops allowed.
// Nodes and every node's neighbours iterate in insertion order. Inserting and erasing a node, moving
// it to the end and renaming it cost at most its degree; edge look-up is constant time. Node values
// keep their address for the life of the node (also across a rename); an edge's value is shared by
// both ends.

#include "common/ordered_map.h"

#include <QString>

#include <memory>
#include <utility>

namespace korval {

template <typename NodeValue, typename EdgeValue>
class OrderedGraph {
public:
    using EdgePtr = std::shared_ptr<EdgeValue>;
    using Adjacency = OrderedMap<QString, EdgePtr>;
    struct NodeEntry {
        NodeValue value;
        Adjacency adjacency;
    };
    using Nodes = OrderedMap<QString, NodeEntry>;

    // Appends a node; an existing node is left unchanged. Returns its value and whether it was added.
    std::pair<NodeValue*, bool> add_node(const QString& name, NodeValue value) {
        const auto [entry, added] = m_nodes.insert(name, NodeEntry{std::move(value), {}});
        return {&entry->value, added};
    }

    NodeValue* node(const QString& name) {
        NodeEntry* entry = m_nodes.find(name);
        return entry ? &entry->value : nullptr;
    }
    const NodeValue* node(const QString& name) const {
        const NodeEntry* entry = m_nodes.find(name);
        return entry ? &entry->value : nullptr;
    }
    bool has_node(const QString& name) const { return m_nodes.contains(name); }

    // Removes the node and its edges.
    bool remove_node(const QString& name) {
        NodeEntry* entry = m_nodes.find(name);
        if (!entry) return false;
        for (const auto& [neighbor, edge] : entry->adjacency) {
            if (neighbor != name) m_nodes.find(neighbor)->adjacency.erase(name);
            --m_edge_count;
        }
        m_nodes.erase(name);
        return true;
    }

    bool move_to_end(const QString& name) { return m_nodes.move_to_end(name); }

    // Gives a node a new name (which must be free): the node keeps its value object and its edge
    // records, moves to the end of the node order, and each neighbour lists it last.
    bool relabel(const QString& old_name, const QString& new_name) {
        if (old_name == new_name) return has_node(old_name);
        if (!has_node(old_name) || has_node(new_name)) return false;
        NodeEntry* entry = m_nodes.find(old_name);
        for (auto& [neighbor, edge] : entry->adjacency)
            if (neighbor != old_name) m_nodes.find(neighbor)->adjacency.rekey(old_name, new_name, true);
        entry->adjacency.rekey(old_name, new_name, false);
        m_nodes.rekey(old_name, new_name, true);
        return true;
    }

    // Links two existing nodes; an existing edge keeps its value. Returns the edge value (null when a
    // node is missing) and whether it was added.
    std::pair<EdgeValue*, bool> add_edge(const QString& first, const QString& second, EdgeValue value) {
        NodeEntry* a = m_nodes.find(first);
        NodeEntry* b = m_nodes.find(second);
        if (!a || !b) return {nullptr, false};
        if (EdgePtr* existing = a->adjacency.find(second)) return {existing->get(), false};
        auto edge = std::make_shared<EdgeValue>(std::move(value));
        a->adjacency.insert(second, edge);
        if (first != second) b->adjacency.insert(first, edge);
        ++m_edge_count;
        return {edge.get(), true};
    }

    EdgeValue* edge(const QString& first, const QString& second) {
        NodeEntry* a = m_nodes.find(first);
        if (!a) return nullptr;
        EdgePtr* edge = a->adjacency.find(second);
        return edge ? edge->get() : nullptr;
    }
    const EdgeValue* edge(const QString& first, const QString& second) const {
        const NodeEntry* a = m_nodes.find(first);
        if (!a) return nullptr;
        const EdgePtr* edge = a->adjacency.find(second);
        return edge ? edge->get() : nullptr;
    }
    bool has_edge(const QString& first, const QString& second) const { return edge(first, second) != nullptr; }

    bool remove_edge(const QString& first, const QString& second) {
        NodeEntry* a = m_nodes.find(first);
        if (!a || !a->adjacency.erase(second)) return false;
        if (first != second) m_nodes.find(second)->adjacency.erase(first);
        --m_edge_count;
        return true;
    }

    // The node's neighbours with their edges, in the order they were linked (null for a missing node).
    const Adjacency* adjacency(const QString& name) const {
        const NodeEntry* entry = m_nodes.find(name);
        return entry ? &entry->adjacency : nullptr;
    }
    std::size_t degree(const QString& name) const {
        const Adjacency* adjacent = adjacency(name);
        return adjacent ? adjacent->size() : 0;
    }

    // Every edge once, as (first, second, value): nodes in order, each with the neighbours that come
    // after it in the node order or are itself.
    template <typename Visit>
    void for_each_edge(Visit&& visit) const {
        QHash<QString, bool> done;
        done.reserve(static_cast<int>(m_nodes.size()));
        for (const auto& [name, entry] : m_nodes) {
            for (const auto& [neighbor, edge] : entry.adjacency)
                if (!done.contains(neighbor)) visit(name, neighbor, *edge);
            done.insert(name, true);
        }
    }

    Nodes& nodes() { return m_nodes; }
    const Nodes& nodes() const { return m_nodes; }
    std::size_t node_count() const { return m_nodes.size(); }
    std::size_t edge_count() const { return m_edge_count; }
    void clear() {
        m_nodes.clear();
        m_edge_count = 0;
    }

private:
    Nodes m_nodes;
    std::size_t m_edge_count = 0;
};

}  // namespace korval
