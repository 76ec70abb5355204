// The force-directed (Fruchterman–Reingold) and energy (Kamada–Kawai) layouts, computed by Boost.Graph
// on a graph of the real vertices plus the virtual root.

#include "graph/layouts.h"

#include "common/run_control.h"

// Boost's all-pairs shortest paths trips GCC's uninitialised-value analysis on optional iterators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/fruchterman_reingold.hpp>
#include <boost/graph/kamada_kawai_spring_layout.hpp>
#include <boost/graph/random_layout.hpp>
#include <boost/graph/topology.hpp>
#include <boost/random/linear_congruential.hpp>
#include <boost/version.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <limits>

namespace korval {

namespace {

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, double>>;
using Random = boost::minstd_rand;
using PlaneTopology = boost::rectangle_topology<Random>;
using Point = PlaneTopology::point_type;
using PointDifference = PlaneTopology::point_difference_type;

constexpr int FORCE_ITERATIONS = 50;

// The layout graph with the root as its last vertex, linked to its vertices with long links.
BoostGraph to_boost(const LayoutGraph& graph) {
    const int count = graph.size();
    BoostGraph result(static_cast<std::size_t>(count) + 1);
    for (const LayoutEdge& edge : graph.edges) {
        if (edge.first == edge.second || edge.first < 0 || edge.second < 0 || edge.first >= count ||
            edge.second >= count)
            continue;
        boost::add_edge(static_cast<std::size_t>(edge.first), static_cast<std::size_t>(edge.second), edge.weight,
                        result);
    }
    for (int vertex : graph.root_links)
        if (vertex >= 0 && vertex < count)
            boost::add_edge(static_cast<std::size_t>(vertex), static_cast<std::size_t>(count), LONG_LINK_WEIGHT,
                            result);
    return result;
}

// Centres the points on their mean and stretches them so the farthest coordinate lies `scale` away;
// the root (the last point) is dropped.
LayoutPositions rescaled(std::vector<Point> points, double scale, Position centre) {
    for (Point& point : points)
        for (int axis = 0; axis < 2; ++axis)
            if (!std::isfinite(point[axis])) point[axis] = 0.0;
    double mean[2] = {0.0, 0.0};
    for (const Point& point : points)
        for (int axis = 0; axis < 2; ++axis) mean[axis] += point[axis];
    for (double& value : mean) value /= static_cast<double>(points.size());
    double limit = 0.0;
    for (const Point& point : points)
        for (int axis = 0; axis < 2; ++axis) limit = std::max(limit, std::abs(point[axis] - mean[axis]));
    const double factor = limit > 0.0 ? scale / limit : 0.0;
    LayoutPositions positions(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        positions[i] = Position{(points[i][0] - mean[0]) * factor + centre.x,
                                (points[i][1] - mean[1]) * factor + centre.y};
    return positions;
}

// Weighted attraction: a link of weight w pulls w times as hard as a plain one.
struct WeightedAttraction {
    template <typename Graph>
    double operator()(typename boost::graph_traits<Graph>::edge_descriptor edge, double k, double distance,
                      const Graph& graph) const {
        return boost::get(boost::edge_weight, graph, edge) * distance * distance / k;
    }
};

// Repulsion only between vertices closer than 2k, found through a grid of 2k cells, so one step costs
// about the number of vertices instead of its square. (Boost's own grid sizes its cells from the area
// rather than from k, which leaves one cell for the whole plane.) A vertex that nothing pushes gets a
// negligible nudge, since the update step divides by the length of the displacement.
template <typename PositionMap, typename DisplacementMap>
struct GridRepulsionPairs {
    PositionMap position;
    DisplacementMap displacement;
    double side;
    double two_k;

    template <typename Apply>
    void operator()(const BoostGraph& graph, Apply apply) const {
        const auto cells = static_cast<std::size_t>(std::max(1.0, std::ceil(side / two_k)));
        std::vector<std::vector<std::size_t>> buckets(cells * cells);
        const auto cell_of = [&](double coordinate) {
            const double place = std::floor((coordinate + side / 2.0) / two_k);
            return static_cast<std::size_t>(std::clamp(place, 0.0, static_cast<double>(cells - 1)));
        };
        const std::size_t count = boost::num_vertices(graph);
        std::vector<std::size_t> cell(count);
        for (std::size_t v = 0; v < count; ++v) {
            const Point& at = position[v];
            cell[v] = cell_of(at[1]) * cells + cell_of(at[0]);
            buckets[cell[v]].push_back(v);
        }
        for (std::size_t row = 0; row < cells; ++row) {
            for (std::size_t column = 0; column < cells; ++column) {
                const auto& bucket = buckets[row * cells + column];
                for (std::size_t i = 0; i < bucket.size(); ++i) {
                    for (std::size_t j = i + 1; j < bucket.size(); ++j) {
                        apply(bucket[i], bucket[j]);
                        apply(bucket[j], bucket[i]);
                    }
                    for (std::size_t other_row = row == 0 ? 0 : row - 1; other_row <= std::min(row + 1, cells - 1);
                         ++other_row)
                        for (std::size_t other_column = column == 0 ? 0 : column - 1;
                             other_column <= std::min(column + 1, cells - 1); ++other_column) {
                            if (other_row == row && other_column == column) continue;
                            for (std::size_t other : buckets[other_row * cells + other_column]) {
                                const Point& a = position[bucket[i]];
                                const Point& b = position[other];
                                const double dx = a[0] - b[0];
                                const double dy = a[1] - b[1];
                                if (dx * dx + dy * dy < two_k * two_k) apply(bucket[i], other);
                            }
                        }
                }
            }
        }
        for (std::size_t v = 0; v < count; ++v) {
            PointDifference& moved = displacement[v];
            if (moved[0] == 0.0 && moved[1] == 0.0) moved[0] = 1e-9;
        }
    }
};

// Boost's linear cooling, asked once per iteration: there the run may be stopped and its progress told.
struct WatchedCooling {
    boost::linear_cooling<double> cooling;
    const RunControl* control;
    int iteration = 0;

    double operator()() {
        if (control) {
            control->throw_if_cancelled();
            control->report(iteration, FORCE_ITERATIONS, {});
        }
        ++iteration;
        return cooling();
    }
};

// Force-directed positions in unit coordinates (optimal distance 1), from a seeded random start.
std::vector<Point> force_directed_points(const BoostGraph& graph, unsigned seed, const RunControl* control) {
    const std::size_t count = boost::num_vertices(graph);
    // An area of one square per vertex makes Boost's optimal distance k exactly 1.
    const double side = std::sqrt(static_cast<double>(count));
    Random random(seed);
    const PlaneTopology topology(random, -side / 2.0, -side / 2.0, side / 2.0, side / 2.0);
    std::vector<Point> points(count);
    auto position = boost::make_iterator_property_map(points.begin(), boost::get(boost::vertex_index, graph));
    boost::random_graph_layout(graph, position, topology);
    if (count < 2) return points;

    std::vector<PointDifference> displacements(count);
    auto displacement =
        boost::make_iterator_property_map(displacements.begin(), boost::get(boost::vertex_index, graph));
    GridRepulsionPairs<decltype(position), decltype(displacement)> pairs{position, displacement, side, 2.0};
    boost::fruchterman_reingold_force_directed_layout(
        graph, position, topology, WeightedAttraction{}, boost::square_distance_repulsive_force{}, pairs,
        WatchedCooling{boost::linear_cooling<double>(FORCE_ITERATIONS, side / 10.0), control}, displacement);
    return points;
}

// Boost's Kamada–Kawai (1.74) sums the whole energy over all pairs on every Newton step and never uses
// the sum; the pair distance is asked for nowhere else. A plane whose pair distance costs nothing lets
// the compiler drop that sum, so a step costs the number of vertices instead of its square. Another
// Boost version may use the distance for real: it gets the ordinary plane.
#if BOOST_VERSION == 107400
struct EnergyPlane : boost::convex_topology<2> {
    double distance(point, point) const { return 0.0; }
};
#else
using EnergyPlane = boost::square_topology<Random>;
#endif

// Stops Boost's Kamada–Kawai: a vertex is moved until its pull is small or a few Newton steps are
// done; the whole run ends when no vertex pulls noticeably or the move budget is spent.
// Between moves the run may be stopped and its progress told (moves of the budget).
struct EnergyDone {
    double tolerance;
    std::size_t max_moves;
    int max_newton_steps;
    const RunControl* control = nullptr;
    std::size_t moves = 0;
    int newton_steps = 0;

    template <typename Graph>
    bool operator()(double pull, typename boost::graph_traits<Graph>::vertex_descriptor, const Graph&,
                    bool whole_layout) {
        if (whole_layout) {
            if (control) {
                control->throw_if_cancelled();
                if (moves % 64 == 0) control->report(static_cast<int>(moves), static_cast<int>(max_moves), {});
            }
            return !(pull >= tolerance) || ++moves > max_moves;
        }
        if (!(pull >= tolerance) || ++newton_steps >= max_newton_steps) {
            newton_steps = 0;
            return true;
        }
        return false;
    }
};

// A move costs a few passes over all vertices. Small graphs get twenty moves a vertex (enough to settle
// from the force-directed start); larger ones a budget of about two seconds here, but never fewer than
// three moves a vertex.
std::size_t energy_move_budget(std::size_t count) {
    const double vertices = static_cast<double>(count);
    return static_cast<std::size_t>(std::clamp(2.0e7 / vertices, 3.0 * vertices, 20.0 * vertices)) + 100;
}

// Above this size the distance tables alone (two of vertices² numbers) outgrow what a layout may
// take, and the force-directed picture is kept.
constexpr std::size_t ENERGY_MAX_VERTICES = 3000;

// The energy layout needs finite distances: parts the root does not reach are hung from it with a
// long link, as if they had been found on their own.
void connect_to_root(BoostGraph& graph) {
    const std::size_t count = boost::num_vertices(graph);
    const std::size_t root = count - 1;
    std::vector<char> reached(count, 0);
    std::vector<std::size_t> queue;
    const auto spread = [&](std::size_t from) {
        reached[from] = 1;
        queue.assign(1, from);
        for (std::size_t i = 0; i < queue.size(); ++i)
            for (auto [edge, end] = boost::out_edges(queue[i], graph); edge != end; ++edge) {
                const std::size_t next = boost::target(*edge, graph);
                if (!reached[next]) {
                    reached[next] = 1;
                    queue.push_back(next);
                }
            }
    };
    spread(root);
    for (std::size_t vertex = 0; vertex < root; ++vertex) {
        if (reached[vertex]) continue;
        boost::add_edge(vertex, root, LONG_LINK_WEIGHT, graph);
        spread(vertex);
    }
}

}  // namespace

LayoutPositions force_directed_layout(const LayoutGraph& graph, double scale, Position centre, unsigned seed,
                                      const RunControl* control) {
    const BoostGraph boost_graph = to_boost(graph);
    return rescaled(force_directed_points(boost_graph, seed, control), scale, centre);
}

LayoutPositions kamada_kawai_layout(const LayoutGraph& graph, double scale, Position centre, unsigned seed,
                                    const RunControl* control) {
    BoostGraph boost_graph = to_boost(graph);
    const std::size_t count = boost::num_vertices(boost_graph);
    connect_to_root(boost_graph);

    // Start from the force-directed picture, stretched to the links' target lengths: with a capped
    // number of moves a large graph then ends near a good picture instead of near a ring.
    std::vector<Point> points = force_directed_points(boost_graph, seed, control);
    if (count < 2 || count > ENERGY_MAX_VERTICES) return rescaled(std::move(points), scale, centre);
    double target = 0.0;
    double current = 0.0;
    for (auto [edge, end] = boost::edges(boost_graph); edge != end; ++edge) {
        const Point& a = points[boost::source(*edge, boost_graph)];
        const Point& b = points[boost::target(*edge, boost_graph)];
        target += boost::get(boost::edge_weight, boost_graph, *edge);
        current += std::hypot(a[0] - b[0], a[1] - b[1]);
    }
    const double stretch = current > 0.0 ? target / current : 1.0;
    for (Point& point : points)
        for (int axis = 0; axis < 2; ++axis) point[axis] *= stretch;
    // Distinct starting places: two vertices on one spot make the energy's derivatives undefined.
    for (std::size_t i = 0; i < points.size(); ++i) points[i][0] += 1e-6 * static_cast<double>(i);

    const std::vector<Point> start = points;
    auto position = boost::make_iterator_property_map(points.begin(), boost::get(boost::vertex_index, boost_graph));
    const EnergyPlane topology;
    EnergyDone done{1e-2, energy_move_budget(count), 3, control};
    const bool solved = boost::kamada_kawai_spring_layout(
        boost_graph, position, boost::get(boost::edge_weight, boost_graph), topology, boost::edge_length(1.0), done,
        1.0, boost::get(boost::vertex_index, boost_graph));
    bool finite = solved;
    for (const Point& point : points) finite = finite && std::isfinite(point[0]) && std::isfinite(point[1]);
    return rescaled(finite ? points : start, scale, centre);
}

}  // namespace korval
