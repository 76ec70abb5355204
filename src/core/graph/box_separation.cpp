/*
 * Resolves overlaps left by a layout in two passes over the same boxes. First, boxes whose corners
 * coincide are fanned out on a small square grid around their shared spot. Then the boxes are
 * walked in priority order and inserted one by one into a BoxGrid; a box moves to
 * nearest_free_corner only when it overlaps a box already placed. Earlier boxes therefore never
 * move, and later ones give way. boxes_overlap uses the same one-by-one insertion to find any
 * overlapping pair.
 */
#include "graph/box_separation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace korval {

namespace {

// Boxes on one spot would each search past all the others: they are laid out on a square grid
// around the spot first, rows and columns as wide as the largest of them.
void spread_stacks(std::vector<PlaneBox>& boxes, const std::vector<int>& order) {
    // Corners are keyed after rounding to a thousandth of a unit, so boxes whose corners differ by
    // less than that form one stack. Each stack lists its members in the order given.
    std::map<std::pair<long long, long long>, std::vector<int>> stacks;
    for (int index : order) {
        const PlaneBox& box = boxes[static_cast<std::size_t>(index)];
        stacks[{std::llround(box.x * 1000.0), std::llround(box.y * 1000.0)}].push_back(index);
    }
    for (const auto& [spot, members] : stacks) {
        if (members.size() < 2) continue;
        // For n members, columns = ceil(sqrt(n)) and rows = ceil(n / columns): 5 boxes give 3
        // columns and 2 rows, so 6 cells for 5 boxes.
        const auto columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(members.size()))));
        const auto rows = static_cast<int>((members.size() + columns - 1) / columns);
        double pitch_x = 0.0;
        double pitch_y = 0.0;
        for (int index : members) {
            pitch_x = std::max(pitch_x, boxes[static_cast<std::size_t>(index)].width);
            pitch_y = std::max(pitch_y, boxes[static_cast<std::size_t>(index)].height);
        }
        // Grid cells around the spot, one of them on it, taken nearest first: the first box of the
        // stack keeps the spot.
        const PlaneBox origin = boxes[static_cast<std::size_t>(members.front())];
        std::vector<std::pair<int, int>> cells;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) cells.emplace_back(column - columns / 2, row - rows / 2);
        // A stable sort keeps row-major order among cells at equal distance, so the spread is the
        // same on every run. The zero-distance cell sorts first and goes to the first member.
        std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
            return std::hypot(a.first * pitch_x, a.second * pitch_y) < std::hypot(b.first * pitch_x, b.second * pitch_y);
        });
        for (std::size_t i = 0; i < members.size(); ++i) {
            PlaneBox& box = boxes[static_cast<std::size_t>(members[i])];
            box.x = origin.x + cells[i].first * pitch_x;
            box.y = origin.y + cells[i].second * pitch_y;
        }
    }
}

// The grid cell is the largest width or height of any box, or 1 when every side is zero, so the
// grid is never given a non-positive cell.
double typical_side(const std::vector<PlaneBox>& boxes) {
    double side = 0.0;
    for (const PlaneBox& box : boxes) side = std::max({side, box.width, box.height});
    return side > 0.0 ? side : 1.0;
}

}  // namespace

void separate_boxes(std::vector<PlaneBox>& boxes, const std::vector<int>& order) {
    const int count = static_cast<int>(boxes.size());
    std::vector<int> sequence;
    sequence.reserve(boxes.size());
    std::vector<char> listed(boxes.size(), 0);
    // Out-of-range and repeated indexes in `order` are dropped; only the first occurrence counts.
    // Unlisted indexes follow in ascending order.
    for (int index : order)
        if (index >= 0 && index < count && !listed[static_cast<std::size_t>(index)]) {
            listed[static_cast<std::size_t>(index)] = 1;
            sequence.push_back(index);
        }
    for (int index = 0; index < count; ++index)
        if (!listed[static_cast<std::size_t>(index)]) sequence.push_back(index);

    spread_stacks(boxes, sequence);
    BoxGrid grid(typical_side(boxes));
    for (int index : sequence) {
        PlaneBox& box = boxes[static_cast<std::size_t>(index)];
        // The grid holds only the boxes already handled, so a box is checked against those alone
        // and keeps its place if none of them is in the way.
        if (grid.first_overlap(box) >= 0) {
            const Position free = grid.nearest_free_corner(box);
            box.x = free.x;
            box.y = free.y;
        }
        grid.insert(index, box);
    }
}

bool boxes_overlap(const std::vector<PlaneBox>& boxes) {
    BoxGrid grid(typical_side(boxes));
    // Each pair is tested once, when its later box is checked against the earlier ones already
    // inserted; the first hit returns true.
    for (int index = 0; index < static_cast<int>(boxes.size()); ++index) {
        if (grid.first_overlap(boxes[static_cast<std::size_t>(index)]) >= 0) return true;
        grid.insert(index, boxes[static_cast<std::size_t>(index)]);
    }
    return false;
}

}  // namespace korval
