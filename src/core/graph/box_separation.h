#pragma once
// Separating node boxes after a layout: boxes that stand free keep their places, so the picture the
// layout made stays; boxes stacked on one spot are first spread on a small square grid around it;
// then, in the given order, each box stays where it is or goes to the nearest free place.

#include "graph/box_grid.h"

#include <vector>

namespace korval {

// Moves the boxes (in place) until no two overlap. `order` lists the box indexes by priority: the
// earlier a box, the more likely it keeps its place. Indexes missing from `order` follow in index
// order.
void separate_boxes(std::vector<PlaneBox>& boxes, const std::vector<int>& order = {});

// True when some two of the boxes overlap (through the grid, not all pairs).
bool boxes_overlap(const std::vector<PlaneBox>& boxes);

}  // namespace korval
