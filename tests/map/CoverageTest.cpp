#include "map/CoverageGrid.h"

#include <gtest/gtest.h>

namespace {

// A line across y at `y` from x = -50 to 50 (nadir at x = 0).
LineFootprint Across(double y) {
    return {{0, y}, {-50, y}, {50, y}, 50};
}

std::vector<MapPoint> Square(double x0, double y0, double side) {
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

TEST(CoverageGrid, LinesInARowCoverTheStripBetweenThem) {
    CCoverageGrid grid(1.0);
    // Lines 4 m apart, wider than a cell: the strips between them are covered too.
    const LineFootprint* previous = nullptr;
    LineFootprint lines[26];
    for (int k = 0; k < 26; ++k) {
        lines[k] = Across(k * 4.0);
        grid.MarkLine(lines[k], previous);
        previous = &lines[k];
    }
    const struct {
        std::vector<MapPoint> area;
        double share;
    } cases[] = {
        {Square(-20, 10, 40), 1.0},            // inside the swept strip
        {Square(-70, 10, 40), 0.5},            // half beyond its port edge
        {Square(200, 10, 40), 0.0},            // elsewhere
        {Square(-10, 80, 40), 0.5},            // half past the last line (y = 100)
        {{{-40, 10}, {40, 10}, {0, 60}}, 1.0}, // a triangle inside
        {{{0, 0}, {1, 0}}, 0.0},               // not an area
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(grid.Share(c.area), c.share, 0.03) << c.area.front().x << " " << c.area.front().y;
    }
    EXPECT_TRUE(grid.Covered(-49.5, 50));
    EXPECT_FALSE(grid.Covered(-51.5, 50));
}

TEST(CoverageGrid, ALineAloneCoversOnlyItself) {
    CCoverageGrid grid(1.0);
    grid.MarkLine(Across(0.5), nullptr);
    grid.MarkLine(Across(8.5), nullptr);
    EXPECT_TRUE(grid.Covered(10, 0.5));
    EXPECT_TRUE(grid.Covered(-10, 8.5));
    EXPECT_FALSE(grid.Covered(10, 4.5));
}

} // namespace
