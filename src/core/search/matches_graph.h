#pragma once
// The results of a search as a graph: each list or document that holds a matched value is a node,
// each matched value is a node of its type, and an edge joins a value to every place that holds it.
// The graph window turns this into its own nodes and links.

#include "common/ordered_map.h"
#include "common/position.h"
#include "search/matching.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace korval {

struct MatchesGraphNode {
    Position position;
    nlohmann::ordered_json meta;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

struct MatchesGraph {
    OrderedMap<QString, MatchesGraphNode> nodes;
    std::vector<std::pair<QString, QString>> edges;  // (value, list or document), each pair once

    bool has_edge(const QString& a, const QString& b) const;
};

// The picture of a built-in type: its name with blanks as "_", then ".png".
QString type_background(const QString& type);

// Lists and documents (the place columns after the source sections) with at least one true cell,
// and their values. A value equal to a name already in the graph joins that node.
MatchesGraph build_matches_graph(const Tables& tables);

// List or document name -> path, for the graph's names whose path ends with the name.
OrderedMap<QString, QString> matches_graph_paths(const MatchesGraph& graph, const OrderedMap<QString, QString>& names_with_paths);

}  // namespace korval
