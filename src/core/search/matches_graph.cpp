/*
 * Builds the results graph from the match tables. Every place column with a true cell becomes a
 * document node and every true value becomes a node of its type. Edges are deduplicated across all
 * tables as unordered pairs.
 */
#include "search/matches_graph.h"

#include "common/object_types.h"

#include <QPair>
#include <QSet>

#include <algorithm>

namespace korval {

namespace {

nlohmann::ordered_json node_meta(const QString& type) {
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    meta["type"] = type.toStdString();
    meta["grouped"] = false;
    // Only built-in types get a background picture.
    if (is_builtin_type(type)) meta["background"] = type_background(type).toStdString();
    return meta;
}

}  // namespace

bool MatchesGraph::has_edge(const QString& a, const QString& b) const {
    for (const auto& [x, y] : edges)
        if ((x == a && y == b) || (x == b && y == a)) return true;
    return false;
}

QString type_background(const QString& type) { return QString(type).replace(' ', '_') + ".png"; }

MatchesGraph build_matches_graph(const Tables& tables) {
    MatchesGraph graph;
    QSet<QPair<QString, QString>> edges;
    for (const auto& [type, table] : tables) {
        // Place columns start after the value, frequency, optional global and source columns, at
        // whichever of first_place_column and text_columns is larger.
        const int first = std::max(table.first_place_column(), table.text_columns);
        for (int c = first; c < table.columns.size(); ++c) {
            const QString& column = table.columns[c];
            QStringList values;
            for (std::size_t r = 0; r < table.rows.size(); ++r)
                if (table.is_true(r, c)) values << table.rows[r].value;
            if (values.isEmpty()) continue;
            // The place is a document whatever met its name before (a value named like it joins it).
            graph.nodes[column] = MatchesGraphNode{{}, node_meta(type_names::DOCUMENT)};
            for (const QString& value : values) {
                // A value already present, whether as a document or as another type's value, keeps
                // its first meta.
                if (!graph.nodes.contains(value)) graph.nodes[value].meta = node_meta(type);
                // A value named like its own place would be a loop on one node: nothing to draw.
                if (value == column) continue;
                // The key is ordered by value, so (a,b) and (b,a) count once, while the stored
                // edge stays (value, column).
                const auto key = value < column ? qMakePair(value, column) : qMakePair(column, value);
                if (edges.contains(key)) continue;
                edges.insert(key);
                graph.edges.emplace_back(value, column);
            }
        }
    }
    return graph;
}

OrderedMap<QString, QString> matches_graph_paths(const MatchesGraph& graph, const OrderedMap<QString, QString>& names_with_paths) {
    OrderedMap<QString, QString> paths;
    for (const auto& [name, path] : names_with_paths)
        if (graph.nodes.contains(name) && path.endsWith(name)) paths[name] = path;
    return paths;
}

}  // namespace korval
