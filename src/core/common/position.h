#pragma once
// A point of the drawing, shared by the graph model and the search results drawn as a graph.

namespace korval {

struct Position {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Position&) const = default;
};

}  // namespace korval
