// New nodes on the square grid below their origin.

#include "graph/square_grid.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// Names the points 0 to count minus one and keeps only the positions, in the order the
// distribution yields them.
QList<Position> positions(Position center, int count, std::optional<double> width = {}) {
    QStringList names;
    for (int i = 0; i < count; ++i) names.push_back(QString::number(i));
    QList<Position> result;
    for (const auto& [name, position] : get_square_distribution(center, names, width)) result.push_back(position);
    return result;
}

// Nine points make three columns 280 apart, centred on the origin's x, with rows starting 280
// below it. So x is -280, 0, 280 and y is 280, 560, 840.
TEST(SquareGrid, RowsOfTheRoundedUpRootBelowTheCentre) {
    EXPECT_EQ(positions({0, 0}, 9), (QList<Position>{{-280, 280}, {0, 280}, {280, 280},
                                                     {-280, 560}, {0, 560}, {280, 560},
                                                     {-280, 840}, {0, 840}, {280, 840}}));
    EXPECT_EQ(positions({0, 0}, 2), (QList<Position>{{-280, 280}, {0, 280}}));
    // With a width given, three points form one row around x 100: 100 - 280 = -180, then 100 and
    // 380, all at y 50 + 280 = 330.
    EXPECT_EQ(positions({100, 50}, 3, 2.5), (QList<Position>{{-180, 330}, {100, 330}, {380, 330}}));
    // No points give an empty result.
    EXPECT_TRUE(positions({0, 0}, 0).isEmpty());
}

}  // namespace
}  // namespace korval
