#pragma once
// Simple paths between two nodes of a compact graph (nodes are indexes, every node's neighbours in
// the graph's adjacency order), listed in the order a depth-first search finds them.
//
// The number of simple paths grows exponentially with the depth, so the search is bounded twice: it
// stops once `max_paths` paths are collected, and it polls `cancelled` while it runs, so that a host
// running it away from the interface thread can stop it. Branches that cannot reach the target within
// the remaining depth (by breadth-first distance) are never entered; that prunes without changing
// which paths are found or their order.

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace korval {

using IndexAdjacency = std::vector<std::vector<int>>;
using IndexPath = std::vector<int>;

struct PathSearchLimits {
    std::size_t max_paths = std::numeric_limits<std::size_t>::max();
    // Polled every few thousand steps (and once before the search starts); true stops the search.
    std::function<bool()> cancelled;
};

enum class PathSearchEnd {
    Complete,   // every path within the depth was listed
    Capped,     // stopped on reaching max_paths; there may be more
    Cancelled,  // stopped by `cancelled`; the paths found so far are kept
};

struct PathSearchResult {
    std::vector<IndexPath> paths;
    PathSearchEnd end = PathSearchEnd::Complete;
};

// Links of every node to the target (-1 when it cannot be reached).
std::vector<int> distances_to(const IndexAdjacency& adjacency, int target);

// All simple paths from `source` to `target` with at most `depth` links, in depth-first order: each
// node's neighbours in adjacency order, a path ending as soon as it reaches the target.
PathSearchResult find_simple_paths(const IndexAdjacency& adjacency, int source, int target, int depth,
                                   const PathSearchLimits& limits = {});

// The path a depth-first search finds first among the shortest ones (what ordering all paths by
// length, stably, puts first), or an empty path when none is within `depth`. Costs about one
// breadth-first search.
PathSearchResult find_first_shortest_path(const IndexAdjacency& adjacency, int source, int target, int depth,
                                          const PathSearchLimits& limits = {});

}  // namespace korval
