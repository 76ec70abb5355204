/*
 * Places the names row by row below a centre point, filling each row left to right at fixed grid
 * steps.
 */
#include "graph/square_grid.h"

#include <algorithm>
#include <cmath>

namespace korval {

QList<QPair<QString, Position>> get_square_distribution(Position center, const QStringList& names,
                                                        std::optional<double> row_width) {
    QList<QPair<QString, Position>> places;
    if (names.isEmpty()) return places;
    // The row width rounds up and is at least 1. Five names without a width give ⌈√5⌉ = 3 per row;
    // a width of 0 or below gives 1.
    const qsizetype per_row = std::max<qsizetype>(
        1, row_width ? static_cast<qsizetype>(std::ceil(*row_width))
                     : static_cast<qsizetype>(std::ceil(std::sqrt(static_cast<double>(names.size())))));
    // Integer halving: with 3 per row the first column sits one step left of the centre, so the
    // row is centred. With 4 per row it starts two steps left, so the row is off by half a step.
    const double left = center.x - static_cast<double>(per_row / 2) * SQUARE_GRID_STEP;
    places.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Row 0 is placed at centre.y plus one step.
        const auto row = static_cast<double>(i / per_row);
        const auto column = static_cast<double>(i % per_row);
        places.push_back({names[i], Position{left + column * SQUARE_GRID_STEP, center.y + (row + 1) * SQUARE_GRID_STEP}});
    }
    return places;
}

}  // namespace korval
