#pragma once
// Layout geometry, free of the graph model: the model hands over its visible nodes as numbered
// vertices with their weighted links, plus the vertices hung from a root that exists only here (the
// nodes that were not obtained from another node). Positions come back for the real vertices only, so
// the root can never clash with, or be mistaken for, a user's node.

#include "graph/graph_types.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace korval {

class RunControl;

// Layout weights: an ordinary link, and a short link that keeps weakly linked nodes near their neighbour.
inline constexpr double LONG_LINK_WEIGHT = 5.0;
inline constexpr double SHORT_LINK_WEIGHT = 1.0;

struct LayoutEdge {
    int first = 0;
    int second = 0;
    double weight = LONG_LINK_WEIGHT;
};

struct LayoutNeighbor {
    int vertex = 0;
    double weight = LONG_LINK_WEIGHT;
};

struct LayoutGraph {
    // Vertex i is names[i]; the order is the node order the layouts follow.
    QStringList names;
    // Direct links between vertices (force-directed, energy and the link weights).
    std::vector<LayoutEdge> edges;
    // The neighbours the hierarchy descends to, per vertex in order (a group's neighbours include those
    // of its members). Empty: taken from `edges`.
    std::vector<std::vector<LayoutNeighbor>> neighbors;
    // Vertices linked to the virtual root (always with a long link), in order.
    std::vector<int> root_links;

    int size() const { return static_cast<int>(names.size()); }
};

// One entry per real vertex; absent where the layout gives no place (the hierarchy's unreachable nodes).
using LayoutPositions = std::vector<std::optional<Position>>;

// The spread of a layout of `laid_out` vertices (the virtual root included).
double layout_scale(std::size_t laid_out);

// The iterative layouts take an optional run control: they report their steps to it and end with
// RunCancelled when it asks them to stop.

// Fruchterman–Reingold with optimal distance 1, the weights as attraction, seeded random start;
// rescaled so the farthest coordinate is `scale` from the centre.
LayoutPositions force_directed_layout(const LayoutGraph& graph, double scale, Position centre,
                                      unsigned seed = 1, const RunControl* control = nullptr);
// Kamada–Kawai with the weights as target distances (path lengths), started from the force-directed
// picture and rescaled like it. Parts the root does not reach are hung from it by a long link. Above
// 3,000 vertices its tables would take too much memory: the force-directed picture is kept.
LayoutPositions kamada_kawai_layout(const LayoutGraph& graph, double scale, Position centre, unsigned seed = 1,
                                    const RunControl* control = nullptr);
// Evenly on one circle of radius `scale`, in vertex order, the root taking the last place. With a
// `spacing` (the room one node needs), the circle is widened until neighbours on it are that far
// apart in both directions, so their boxes never overlap.
LayoutPositions circular_layout(const LayoutGraph& graph, double scale, Position centre, double spacing = 0.0);
// One shell of radius `scale`, starting half a turn round from the circle; widened as the circle.
LayoutPositions shell_layout(const LayoutGraph& graph, double scale, Position centre, double spacing = 0.0);
// The tree below the virtual root: leaf children on short links one `gap` below their parent in rows
// of columns `width` apart (one row up to eight, then a block hierarchy_block_columns wide), the
// others five gaps below (or below a deeper block), each in a column block as wide as its subtree.
// Vertices the root does not reach get no position. Iterative: depth is not limited by the stack.
// With `shelves`, the trees below the root's children are set on shelves (left to right, top to
// bottom, about twice as wide as high) instead of in one long strip.
LayoutPositions hierarchy_pos(const LayoutGraph& graph, double width = 1.0, double gap = 1.0, Position centre = {},
                              bool shelves = false);
// How many columns the block of `leaves` short-link leaf children takes.
int hierarchy_block_columns(int leaves);

// The layout of that name (one of GRAPH_LAYOUTS); absent for an unknown name. `spacing` is the room
// one node needs (its box and border): the circles widen to it and the hierarchy's columns are at
// least that wide, so boxes in one row never touch.
std::optional<LayoutPositions> lay_out(const QString& layout, const LayoutGraph& graph, double scale,
                                       Position centre, double spacing = 0.0, const RunControl* control = nullptr);

}  // namespace korval
