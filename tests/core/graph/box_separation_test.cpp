#include "graph/box_separation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace korval {
namespace {

// Every pair compared, independently of the grid the code under test uses.
bool any_pair_overlaps(const std::vector<PlaneBox>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].overlaps(boxes[j])) return true;
    return false;
}

std::vector<PlaneBox> square_boxes(const std::vector<Position>& corners, double side = 280.0) {
    std::vector<PlaneBox> boxes;
    for (const Position& corner : corners) boxes.push_back({corner.x, corner.y, side, side});
    return boxes;
}

TEST(PlaneBox, TouchingIsNotOverlapping) {
    const PlaneBox box{0, 0, 100, 100};
    EXPECT_FALSE(box.overlaps({100, 0, 50, 50}));
    EXPECT_FALSE(box.overlaps({0, 100, 50, 50}));
    EXPECT_TRUE(box.overlaps({99, 99, 50, 50}));
    EXPECT_TRUE(box.overlaps({10, 10, 5, 5}));
}

TEST(NodeRoom, IsTheBoxWithItsBorderWidenedToALongCaption) {
    const PlaneBox box{0, 0, 200, 200};
    const PlaneBox plain = node_room(box);
    EXPECT_EQ(plain.x, -40.0);
    EXPECT_EQ(plain.y, -25.0);
    EXPECT_EQ(plain.width, 280.0);
    EXPECT_EQ(plain.height, 250.0);
    // A short caption hanging below the box stays inside the border; a wide one widens the room.
    const PlaneBox short_caption = node_room(box, PlaneBox{60, 190, 80, 24});
    EXPECT_EQ(short_caption.width, 280.0);
    EXPECT_EQ(short_caption.height, 250.0);
    const PlaneBox wide = node_room(box, PlaneBox{-100, 190, 400, 24});
    EXPECT_EQ(wide.x, -140.0);
    EXPECT_EQ(wide.width, 480.0);
}

TEST(BoxGrid, NearestFreeCornerStaysWhenFreeAndStepsOutOfThePileOtherwise) {
    BoxGrid grid;
    grid.insert(0, {0, 0, 100, 100});
    grid.insert(1, {100, 0, 100, 100});
    // Free already: stays.
    EXPECT_EQ(grid.nearest_free_corner({0, 200, 100, 100}), (Position{0, 200}));
    // Just inside the first box's right edge: the nearest way out is up or down, not past both boxes.
    const Position out = grid.nearest_free_corner({10, 30, 100, 100});
    EXPECT_EQ(grid.first_overlap(PlaneBox{out.x, out.y, 100, 100}), -1);
    EXPECT_NEAR(std::hypot(out.x - 10, out.y - 30), 70.0, 1e-9);
    // Its own entry does not count.
    EXPECT_EQ(grid.nearest_free_corner({0, 0, 100, 100}, 0), (Position{0, 0}));
    EXPECT_EQ(grid.first_overlap({0, 0, 100, 100}, 0), -1);
    grid.remove(1);
    EXPECT_EQ(grid.first_overlap({150, 0, 10, 10}), -1);
    grid.move(0, {500, 500, 100, 100});
    EXPECT_EQ(grid.first_overlap({10, 10, 10, 10}), -1);
    EXPECT_EQ(grid.first_overlap({550, 550, 10, 10}), 0);
}

TEST(SeparateBoxes, LeavesFreeBoxesWhereTheyAreAndSeparatesTheRest) {
    struct Shape {
        const char* name;
        std::vector<Position> corners;
    };
    std::vector<Shape> shapes;
    shapes.push_back({"fifty on one spot", std::vector<Position>(50, Position{100, 100})});
    {
        // A dense random cloud: four hundred boxes on a field that holds a hundred side by side.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(0.0, 2800.0);
        Shape cloud{"dense cloud", {}};
        for (int i = 0; i < 400; ++i) cloud.corners.push_back({coordinate(random), coordinate(random)});
        shapes.push_back(cloud);
    }
    {
        // A row packed at 150 (the boxes are 280 wide) beside a box that stands alone.
        Shape row{"packed row", {}};
        for (int i = 0; i < 30; ++i) row.corners.push_back({150.0 * i, 0});
        row.corners.push_back({0, 5000});
        shapes.push_back(row);
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<PlaneBox> boxes = square_boxes(shape.corners);
        const std::vector<PlaneBox> before = boxes;
        separate_boxes(boxes);
        EXPECT_FALSE(any_pair_overlaps(boxes));
        EXPECT_FALSE(boxes_overlap(boxes));
        // The first box always keeps its place; a box that overlapped nothing keeps it too.
        EXPECT_EQ(boxes[0].x, before[0].x);
        EXPECT_EQ(boxes[0].y, before[0].y);
        for (std::size_t i = 0; i < before.size(); ++i) {
            bool alone = true;
            for (std::size_t j = 0; j < before.size(); ++j)
                if (i != j && before[i].overlaps(before[j])) alone = false;
            if (alone) {
                EXPECT_EQ(boxes[i].x, before[i].x);
                EXPECT_EQ(boxes[i].y, before[i].y);
            }
        }
    }
}

TEST(SeparateBoxes, KeepsAPileTogetherAroundItsSpot) {
    std::vector<PlaneBox> boxes = square_boxes(std::vector<Position>(100, Position{0, 0}), 100.0);
    separate_boxes(boxes);
    EXPECT_FALSE(any_pair_overlaps(boxes));
    // A hundred boxes of 100 fit in a 10 × 10 square: none strays far from the spot.
    for (const PlaneBox& box : boxes) {
        EXPECT_LE(std::abs(box.x), 600.0);
        EXPECT_LE(std::abs(box.y), 600.0);
    }
}

TEST(SeparateBoxes, GivesWayInTheOrderAsked) {
    std::vector<PlaneBox> boxes = square_boxes({{0, 0}, {100, 0}});
    separate_boxes(boxes, {1, 0});
    EXPECT_EQ(boxes[1].x, 100.0);
    EXPECT_EQ(boxes[1].y, 0.0);
    EXPECT_FALSE(boxes[0].overlaps(boxes[1]));
}

}  // namespace
}  // namespace korval
