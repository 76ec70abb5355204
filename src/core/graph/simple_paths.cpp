#include "graph/simple_paths.h"

#include <deque>

namespace korval {

namespace {

// Steps (neighbours looked at) between two polls of the cancel check.
constexpr std::size_t POLL_INTERVAL = 4096;

bool valid_index(const IndexAdjacency& adjacency, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < adjacency.size();
}

}  // namespace

std::vector<int> distances_to(const IndexAdjacency& adjacency, int target) {
    std::vector<int> distance(adjacency.size(), -1);
    if (!valid_index(adjacency, target)) return distance;
    std::deque<int> queue{target};
    distance[target] = 0;
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        // Undirected: the neighbours of a node are the nodes it is a neighbour of.
        for (int neighbor : adjacency[node]) {
            if (distance[neighbor] >= 0) continue;
            distance[neighbor] = distance[node] + 1;
            queue.push_back(neighbor);
        }
    }
    return distance;
}

PathSearchResult find_simple_paths(const IndexAdjacency& adjacency, int source, int target, int depth,
                                   const PathSearchLimits& limits) {
    PathSearchResult result;
    if (limits.cancelled && limits.cancelled()) {
        result.end = PathSearchEnd::Cancelled;
        return result;
    }
    if (!valid_index(adjacency, source) || !valid_index(adjacency, target) || source == target || depth < 1 ||
        limits.max_paths == 0)
        return result;
    const std::vector<int> distance = distances_to(adjacency, target);
    if (distance[source] < 0 || distance[source] > depth) return result;

    // The current path and, for each node on it, the place of the next neighbour to look at.
    IndexPath path{source};
    std::vector<std::size_t> next{0};
    std::vector<char> on_path(adjacency.size(), 0);
    on_path[source] = 1;
    std::size_t steps = 0;

    while (!path.empty()) {
        const int node = path.back();
        const std::vector<int>& neighbors = adjacency[node];
        std::size_t& place = next.back();
        if (place == neighbors.size()) {
            on_path[node] = 0;
            path.pop_back();
            next.pop_back();
            continue;
        }
        const int child = neighbors[place++];
        if (++steps % POLL_INTERVAL == 0 && limits.cancelled && limits.cancelled()) {
            result.end = PathSearchEnd::Cancelled;
            return result;
        }
        // `path` holds links + 1 nodes; the child would be at distance `links + 1` from the source.
        const int links = static_cast<int>(path.size());
        if (child == target) {
            IndexPath found = path;
            found.push_back(target);
            result.paths.push_back(std::move(found));
            if (result.paths.size() >= limits.max_paths) {
                result.end = PathSearchEnd::Capped;
                return result;
            }
            continue;
        }
        if (on_path[child] || distance[child] < 0 || links + distance[child] > depth) continue;
        on_path[child] = 1;
        path.push_back(child);
        next.push_back(0);
    }
    return result;
}

PathSearchResult find_first_shortest_path(const IndexAdjacency& adjacency, int source, int target, int depth,
                                          const PathSearchLimits& limits) {
    if (!valid_index(adjacency, source) || !valid_index(adjacency, target)) return {};
    const int shortest = distances_to(adjacency, target)[source];
    if (shortest < 1 || shortest > depth) {
        PathSearchResult none;
        if (limits.cancelled && limits.cancelled()) none.end = PathSearchEnd::Cancelled;
        return none;
    }
    // Limiting the depth to the shortest length keeps the depth-first order of the paths of that
    // length, so the first one found is the first shortest one of the full listing.
    PathSearchLimits first = limits;
    first.max_paths = 1;
    PathSearchResult result = find_simple_paths(adjacency, source, target, shortest, first);
    if (result.end == PathSearchEnd::Capped) result.end = PathSearchEnd::Complete;
    return result;
}

}  // namespace korval
