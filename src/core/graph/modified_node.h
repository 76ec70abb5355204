#pragma once
// The record of one node: position, meta ("type", "grouped", "in_group"), the attributes ("data")
// and the owning model. A group node also holds its members (member name → {"neighbors": [...]},
// written as "Внутренние вершины" in graph files); they live beside "data" so that joining, leaving
// and renaming cost constant time however large the group is.

#include "graph/graph_types.h"
#include "common/ordered_map.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace korval {

class GraphData;

// Reading a meta flag or record entry that is missing.
class NodeAttributeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ModifiedNode {
public:
    using Members = OrderedMap<QString, nlohmann::ordered_json>;

    ModifiedNode(GraphData* parent, const QString& name, Position position, nlohmann::ordered_json meta,
                 nlohmann::ordered_json data);

    // The graph key, always equal to data "TAG".
    const QString& name() const { return m_name; }
    // Renames the node through the model (which may merge it into another node).
    void set_name(const QString& name);

    // Meta "type"; "Документ" when missing.
    QString type() const;
    // Changes the type through the model (which may rename the node).
    void set_type(const QString& type);

    // The meta flags; a missing flag fails with NodeAttributeError.
    bool grouped() const;
    bool in_group() const;
    void set_grouped(bool value);
    void set_in_group(bool value);
    // The flags read leniently: a missing flag counts as false.
    bool is_group() const;
    bool is_member() const;

    nlohmann::ordered_json& data() { return m_data; }
    const nlohmann::ordered_json& data() const { return m_data; }
    nlohmann::ordered_json& meta() { return m_meta; }
    const nlohmann::ordered_json& meta() const { return m_meta; }
    GraphData* parent() const { return m_parent; }

    const Position& position() const { return m_position; }
    void set_position(const Position& position) { m_position = position; }

    // Values of the attributes whose names start with "Источник", in data order.
    QStringList sources_names() const;

    // A group node: the largest "RELEVANCE" of its existing members; another node: data "RELEVANCE"
    // (0 when absent).
    double relevance() const;
    void set_relevance(double value);
    // data "RELEVANCE" only, 0 when absent.
    double own_relevance() const;

    // The group's members with the neighbours each had when it joined. Change them through the
    // model (GraphData::add_group_member and friends), which keeps its member → group index.
    const Members& members() const { return m_members; }
    // A group node: its members as a JSON mapping; another node: own name → {"neighbors": current}.
    nlohmann::ordered_json inners() const;
    // The largest relevance of the edges that join the node to those of its sources that still exist
    // and are linked to it; 0 when there is none.
    double max_input_edge_relevance() const;

private:
    friend class GraphData;
    bool meta_flag(const char* key) const;

    GraphData* m_parent;
    QString m_name;
    Position m_position;
    nlohmann::ordered_json m_meta;
    nlohmann::ordered_json m_data;
    Members m_members;
};

}  // namespace korval
