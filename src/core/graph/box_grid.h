#pragma once
// Node boxes on the plane, found through a uniform grid of cells: what overlaps a box is answered
// from the cells it covers, so placing or separating thousands of nodes never compares all pairs.

#include "graph/graph_types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace korval {

// A node's box is 200 × 200 scene units. The border around it keeps neighbours and the caption under
// the box clear: 40 at each side and 25 above and below, so boxes on the square grid (280 apart) and
// in the hierarchy's rows (250 apart) never count as crowded.
inline constexpr double NODE_BOX_SIDE = 200.0;
inline constexpr double NODE_BORDER_X = 40.0;
inline constexpr double NODE_BORDER_Y = 25.0;

// A box by its top-left corner and size, as node positions are kept.
struct PlaneBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // Boxes that only touch do not overlap; a sliver below a thousandth of a unit neither.
    bool overlaps(const PlaneBox& other) const;
    PlaneBox grown(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
    PlaneBox united(const PlaneBox& other) const;
    PlaneBox at(Position corner) const { return {corner.x, corner.y, width, height}; }
};

// The room a node needs, relative to its position: its box (at 0, 0) with the node border, widened
// to a caption (relative to the same position) that reaches beyond the box. The caption may hang into
// the border below the box; sideways it keeps the border's distance too.
PlaneBox node_room(const PlaneBox& box, const std::optional<PlaneBox>& caption = std::nullopt);

class BoxGrid {
public:
    // Cells about the size of one box keep each query to a handful of cells.
    explicit BoxGrid(double cell = 320.0);

    void insert(int id, const PlaneBox& box);
    void remove(int id);
    // Same as remove then insert.
    void move(int id, const PlaneBox& box);
    // Moves a box to the place nearest_free_corner found for it (with it as `except`): the place it
    // leaves was never counted as taken by that search, so what the search learnt still holds.
    void place_found(int id, const PlaneBox& box);
    void clear();
    bool contains(int id) const { return m_boxes.count(id) != 0; }
    std::size_t size() const { return m_boxes.size(); }

    // The id of a box overlapping `box` (other than `except`), or -1.
    int first_overlap(const PlaneBox& box, int except = -1) const;
    // Calls visit(id, box) once for every box overlapping `box` (other than `except`).
    template <typename Visit>
    void for_each_overlap(const PlaneBox& box, int except, Visit&& visit) const {
        std::vector<int> seen;
        for_cells(box, [&](Key cell) {
            const auto found = m_cells.find(cell);
            if (found == m_cells.end()) return;
            for (int id : found->second) {
                if (id == except || std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
                const PlaneBox& other = m_boxes.at(id);
                if (!other.overlaps(box)) continue;
                seen.push_back(id);
                visit(id, other);
            }
        });
    }

    // The top-left corner nearest to `box`'s own at which a box of its size overlaps none of the
    // grid (`box`'s own corner when it is free already).
    Position nearest_free_corner(const PlaneBox& box, int except = -1) const;

private:
    using Key = std::uint64_t;
    Key key(std::int64_t column, std::int64_t row) const;
    template <typename Visit>
    void for_cells(const PlaneBox& box, Visit&& visit) const {
        const auto first_column = static_cast<std::int64_t>(std::floor(box.x / m_cell));
        const auto last_column = static_cast<std::int64_t>(std::floor(box.right() / m_cell));
        const auto first_row = static_cast<std::int64_t>(std::floor(box.y / m_cell));
        const auto last_row = static_cast<std::int64_t>(std::floor(box.bottom() / m_cell));
        for (std::int64_t column = first_column; column <= last_column; ++column)
            for (std::int64_t row = first_row; row <= last_row; ++row) visit(key(column, row));
    }
    void unlink(int id, const PlaneBox& box);

    double m_cell;
    std::unordered_map<int, PlaneBox> m_boxes;
    std::unordered_map<Key, std::vector<int>> m_cells;
    // Crowds: for a cell of wanted corners, the ring of the free place last found from there. While
    // boxes are only added no nearer place can open up, so the next search from there starts close
    // to that ring (a pile of boxes would otherwise search through all of it for each box).
    mutable std::unordered_map<Key, int> m_crowd_rings;
};

}  // namespace korval
