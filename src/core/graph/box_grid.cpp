#include "graph/box_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_set>
#include <utility>

namespace korval {

namespace {
constexpr double TOLERANCE = 1e-3;
// How many corners the snug search tries before the ring search takes over, and how many rings
// that one tries (then the place under all the boxes is taken).
constexpr int SNUG_SEARCH_LIMIT = 100;
constexpr int RING_LIMIT = 2000;
}  // namespace

bool PlaneBox::overlaps(const PlaneBox& other) const {
    return x < other.right() - TOLERANCE && other.x < right() - TOLERANCE && y < other.bottom() - TOLERANCE &&
           other.y < bottom() - TOLERANCE;
}

PlaneBox PlaneBox::united(const PlaneBox& other) const {
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    return {left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top};
}

PlaneBox node_room(const PlaneBox& box, const std::optional<PlaneBox>& caption) {
    PlaneBox room = box.grown(NODE_BORDER_X, NODE_BORDER_Y);
    if (caption) room = room.united(caption->grown(NODE_BORDER_X, 0.0));
    return room;
}

BoxGrid::BoxGrid(double cell) : m_cell(cell > 0 ? cell : 320.0) {}

BoxGrid::Key BoxGrid::key(std::int64_t column, std::int64_t row) const {
    return (static_cast<Key>(static_cast<std::uint32_t>(column)) << 32) | static_cast<std::uint32_t>(row);
}

void BoxGrid::insert(int id, const PlaneBox& box) {
    if (const auto found = m_boxes.find(id); found != m_boxes.end()) {
        unlink(id, found->second);
        m_crowd_rings.clear();  // a place may have opened up
    }
    m_boxes[id] = box;
    for_cells(box, [&](Key cell) { m_cells[cell].push_back(id); });
}

void BoxGrid::unlink(int id, const PlaneBox& box) {
    for_cells(box, [&](Key cell) {
        const auto found = m_cells.find(cell);
        if (found == m_cells.end()) return;
        auto& ids = found->second;
        if (const auto place = std::find(ids.begin(), ids.end(), id); place != ids.end()) {
            *place = ids.back();
            ids.pop_back();
        }
        if (ids.empty()) m_cells.erase(found);
    });
}

void BoxGrid::remove(int id) {
    const auto found = m_boxes.find(id);
    if (found == m_boxes.end()) return;
    unlink(id, found->second);
    m_boxes.erase(found);
    m_crowd_rings.clear();
}

void BoxGrid::move(int id, const PlaneBox& box) { insert(id, box); }

void BoxGrid::place_found(int id, const PlaneBox& box) {
    if (const auto found = m_boxes.find(id); found != m_boxes.end()) unlink(id, found->second);
    m_boxes[id] = box;
    for_cells(box, [&](Key cell) { m_cells[cell].push_back(id); });
}

void BoxGrid::clear() {
    m_boxes.clear();
    m_cells.clear();
    m_crowd_rings.clear();
}

int BoxGrid::first_overlap(const PlaneBox& box, int except) const {
    int hit = -1;
    for_cells(box, [&](Key cell) {
        if (hit >= 0) return;
        const auto found = m_cells.find(cell);
        if (found == m_cells.end()) return;
        for (int id : found->second) {
            if (id == except) continue;
            if (m_boxes.at(id).overlaps(box)) {
                hit = id;
                return;
            }
        }
    });
    return hit;
}

Position BoxGrid::nearest_free_corner(const PlaneBox& box, int except) const {
    if (first_overlap(box, except) < 0) return {box.x, box.y};
    // First, corners that step just out of the boxes in the way, nearest first: they find the snug
    // places among a few boxes. Each corner inside a box is replaced by the four that leave that box
    // sideways, up or down.
    struct Candidate {
        double distance;  // squared
        double x;
        double y;
        bool operator>(const Candidate& other) const { return distance > other.distance; }
    };
    struct PlaceHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& place) const {
            return std::hash<std::int64_t>()(place.first) * 31u + std::hash<std::int64_t>()(place.second);
        }
    };
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
    std::unordered_set<std::pair<std::int64_t, std::int64_t>, PlaceHash> seen;
    // Squared: only compared.
    const auto distance = [&](double x, double y) { return (x - box.x) * (x - box.x) + (y - box.y) * (y - box.y); };
    const auto offer = [&](double x, double y) {
        // Corners closer than a hundredth of a unit are the same place.
        if (!seen.insert({std::llround(x * 100.0), std::llround(y * 100.0)}).second) return;
        queue.push({distance(x, y), x, y});
    };
    offer(box.x, box.y);
    for (int step = 0; step < SNUG_SEARCH_LIMIT && !queue.empty(); ++step) {
        const Candidate candidate = queue.top();
        queue.pop();
        const int hit = first_overlap(box.at({candidate.x, candidate.y}), except);
        if (hit < 0) return {candidate.x, candidate.y};
        const PlaneBox& blocker = m_boxes.at(hit);
        offer(blocker.x - box.width, candidate.y);
        offer(blocker.right(), candidate.y);
        offer(candidate.x, blocker.y - box.height);
        offer(candidate.x, blocker.bottom());
    }

    // In a crowd that search would try every mix of the crowd's edges: instead, corners on square
    // rings of half a box around the wanted one, the nearest free one of the first ring that has one
    // (and of the rings that may still hold a nearer one).
    const double step_x = std::max(box.width / 2.0, 1.0);
    const double step_y = std::max(box.height / 2.0, 1.0);
    const auto column = static_cast<std::int64_t>(std::floor(box.x / m_cell));
    const auto row = static_cast<std::int64_t>(std::floor(box.y / m_cell));
    const Key crowd = key(column, row);
    int first_ring = 1;
    {
        // Corners of this cell and the cells around it lie at most two cells (a few rings) apart.
        const int spread = 2 * static_cast<int>(std::ceil(m_cell / std::min(step_x, step_y))) + 1;
        for (std::int64_t dc = -1; dc <= 1; ++dc)
            for (std::int64_t dr = -1; dr <= 1; ++dr)
                if (const auto known = m_crowd_rings.find(key(column + dc, row + dr)); known != m_crowd_rings.end())
                    first_ring = std::max(first_ring, known->second - spread);
    }
    std::optional<Position> best;
    double best_distance = std::numeric_limits<double>::infinity();
    int best_ring = 0;
    int last_ring = RING_LIMIT;
    for (int ring = first_ring; ring <= last_ring; ++ring) {
        for (int i = -ring; i <= ring; ++i) {
            for (int j = -ring; j <= ring; ++j) {
                if (std::abs(i) != ring && std::abs(j) != ring) continue;
                const double x = box.x + i * step_x;
                const double y = box.y + j * step_y;
                const double away = distance(x, y);
                if (away >= best_distance || first_overlap(box.at({x, y}), except) >= 0) continue;
                best = Position{x, y};
                best_distance = away;
                best_ring = ring;
            }
        }
        // A ring further out can only be nearer while its nearest point is.
        if (best && last_ring == RING_LIMIT)
            last_ring = std::min(RING_LIMIT, static_cast<int>(std::ceil(std::sqrt(best_distance) / std::min(step_x, step_y))));
    }
    if (best) {
        m_crowd_rings[crowd] = best_ring;
        return *best;
    }
    // Under everything: free by construction.
    double bottom = -std::numeric_limits<double>::infinity();
    for (const auto& [id, other] : m_boxes)
        if (id != except) bottom = std::max(bottom, other.bottom());
    return {box.x, std::max(box.y, bottom)};
}

}  // namespace korval
