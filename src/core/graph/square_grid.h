#pragma once
// The fixed square grid on which new nodes are placed below the node they came from.

#include "graph/graph_types.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

// A node is 200 wide; 80 more keep captions apart.
inline constexpr double SQUARE_GRID_STEP = 280.0;

// The names in order, k to a row (k = the row width rounded up, or ⌈√count⌉ without one), rows centred
// on the centre's x and starting one step below it.
QList<QPair<QString, Position>> get_square_distribution(Position center, const QStringList& names,
                                                        std::optional<double> row_width = {});

}  // namespace korval
