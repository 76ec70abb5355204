#include "graph/layouts.h"

#include "graph/graph_texts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korval {

double layout_scale(std::size_t laid_out) {
    const auto count = static_cast<double>(laid_out);
    return laid_out > 20 ? 250.0 * std::pow(count, 0.53) : 120.0 * std::pow(count, 0.95);
}

namespace {

// The real vertices and the root share one ring; the root has the last place and is not returned.
LayoutPositions ring(const LayoutGraph& graph, double scale, Position centre, double first_angle, double spacing) {
    const int count = graph.size();
    LayoutPositions positions(static_cast<std::size_t>(count));
    const double places = count + 1.0;
    // Neighbours a chord c apart differ by at least c / √2 along one axis: boxes `spacing` wide and
    // high stay apart when the chord is √2 × spacing.
    if (spacing > 0.0 && places > 1.0)
        scale = std::max(scale, std::numbers::sqrt2 * spacing / (2.0 * std::sin(std::numbers::pi / places)));
    for (int i = 0; i < count; ++i) {
        const double angle = first_angle + 2.0 * std::numbers::pi * i / places;
        positions[static_cast<std::size_t>(i)] =
            Position{centre.x + scale * std::cos(angle), centre.y + scale * std::sin(angle)};
    }
    return positions;
}

}  // namespace

LayoutPositions circular_layout(const LayoutGraph& graph, double scale, Position centre, double spacing) {
    return ring(graph, scale, centre, 0.0, spacing);
}

LayoutPositions shell_layout(const LayoutGraph& graph, double scale, Position centre, double spacing) {
    // A single shell is turned by half a circle against the plain circle.
    return ring(graph, scale, centre, std::numbers::pi, spacing);
}

std::optional<LayoutPositions> lay_out(const QString& layout, const LayoutGraph& graph, double scale,
                                       Position centre, double spacing, const RunControl* control) {
    const QByteArray name = layout.toUtf8();
    if (name == graph_layouts::CENTRAL) return force_directed_layout(graph, scale, centre, 1, control);
    if (name == graph_layouts::CIRCULAR) return circular_layout(graph, scale, centre, spacing);
    if (name == graph_layouts::ISLAND) return kamada_kawai_layout(graph, scale, centre, 1, control);
    if (name == graph_layouts::CONCENTRIC) return shell_layout(graph, scale, centre, spacing);
    if (name == graph_layouts::HIERARCHICAL) return hierarchy_pos(graph, std::max(150.0, spacing), 250.0, centre, true);
    return std::nullopt;
}

}  // namespace korval
