// Which line and share of it each point of a waterfall picture shows, and back.
#include "imagery/WaterfallViewport.h"

#include <gtest/gtest.h>

namespace {

CWaterfallViewport Viewport(int orientation, std::uint64_t top, int zoom = 1, double first = 0) {
    CWaterfallViewport v;
    v.SetArea(QRect(10, 20, 100, 50)); // x 10..109, y 20..69
    v.SetOrientation(orientation);
    v.SetTop(top);
    v.SetZoom(zoom, first);
    return v;
}

} // namespace

TEST(WaterfallViewport, PointsToLinesAndSharesAsTheEngineDrawsThem) {
    const struct {
        int orientation, zoom;
        double first;
        QPointF point;
        std::uint64_t serial; // 0: nothing there
        double share;
    } cases[] = {
        // Lines across, newest at the top: row k is the line k behind the top.
        {0, 1, 0, {10, 20}, 500, 0.5 / 100},
        {0, 1, 0, {109, 20}, 500, 99.5 / 100},
        {0, 1, 0, {59.7, 23.2}, 497, 49.5 / 100},
        {0, 1, 0, {60, 69}, 451, 50.5 / 100},
        // Lines as columns, newest at the right: column k from the right, share down.
        {3, 1, 0, {109, 20}, 500, 0.5 / 50},
        {3, 1, 0, {10, 69}, 401, 49.5 / 50},
        // Zoomed twice from a quarter along: two pixels a line, half the line across.
        {0, 2, 0.25, {10, 20}, 500, 0.25 + 0.5 / 200},
        {0, 2, 0.25, {10, 21}, 500, 0.25 + 0.5 / 200},
        {0, 2, 0.25, {109, 22}, 499, 0.25 + 99.5 / 200},
        {3, 4, 0.5, {106, 20}, 500, 0.5 + 0.5 / 200},
        {3, 4, 0.5, {105, 69}, 499, 0.5 + 49.5 / 200},
        // Outside the area.
        {0, 1, 0, {9, 30}, 0, 0},
        {0, 1, 0, {110, 30}, 0, 0},
        {0, 1, 0, {50, 19}, 0, 0},
        {0, 1, 0, {50, 70}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << " zoom " << c.zoom << " at "
                                          << c.point.x() << "," << c.point.y());
        const CWaterfallViewport v = Viewport(c.orientation, 500, c.zoom, c.first);
        const auto cell = v.At(c.point);
        if (c.serial == 0) {
            EXPECT_FALSE(cell.has_value());
            continue;
        }
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(cell->serial, c.serial);
        EXPECT_DOUBLE_EQ(cell->share, c.share);
        // Back again: the point lies in the same pixel.
        const auto back = v.PointOf(cell->serial, cell->share);
        ASSERT_TRUE(back.has_value());
        const auto again = v.At(*back);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->serial, cell->serial);
        EXPECT_DOUBLE_EQ(again->share, cell->share);
    }
}

TEST(WaterfallViewport, NothingBeforeTheFirstLineOrOffTheScreen) {
    // Only three lines so far: the rows behind them show none.
    const CWaterfallViewport v = Viewport(0, 3);
    EXPECT_TRUE(v.At({50, 22}).has_value());
    EXPECT_FALSE(v.At({50, 23}).has_value());
    EXPECT_EQ(v.VisibleLines(), 50u);
    EXPECT_EQ(Viewport(0, 3, 4).VisibleLines(), 13u); // 12.5 lines, the last in part
    EXPECT_EQ(CWaterfallViewport{}.VisibleLines(), 0u) << "no area, no lines";
    // Zoomed four times, line 12 behind the top has its middle at 50 rows, just off the foot.
    EXPECT_TRUE(Viewport(0, 500, 4).PointOf(489, 0.1).has_value());
    EXPECT_FALSE(Viewport(0, 500, 4).PointOf(488, 0.1).has_value());

    const CWaterfallViewport w = Viewport(0, 500, 2, 0.5);
    EXPECT_FALSE(w.PointOf(501, 0.7).has_value()) << "newer than the top";
    EXPECT_FALSE(w.PointOf(475, 0.7).has_value()) << "25 lines behind at two pixels each is past the foot";
    EXPECT_TRUE(w.PointOf(476, 0.7).has_value());
    EXPECT_FALSE(w.PointOf(490, 0.4).has_value()) << "left of the zoomed share";
    EXPECT_FALSE(w.PointOf(490, 0.0).has_value());
    EXPECT_FALSE(w.PointOf(0, 0.7).has_value());
    // First stays where the zoom can show: at most 1 - 1 / zoom.
    EXPECT_DOUBLE_EQ(Viewport(0, 1, 4, 0.9).First(), 0.75);
    EXPECT_DOUBLE_EQ(Viewport(0, 1, 3, 0.5).First(), 0.0) << "zoom 3 is no zoom";
}

TEST(WaterfallViewport, ZoomAboutAPointKeepsItsLineAndShareUnderIt) {
    for (int orientation : {0, 3}) {
        for (int zoom : {2, 4, 1}) {
            SCOPED_TRACE(::testing::Message() << "orientation " << orientation << " zoom " << zoom);
            const CWaterfallViewport before = Viewport(orientation, 500, 1, 0);
            const QPointF at(70, 45);
            const auto cell = before.At(at);
            ASSERT_TRUE(cell.has_value());
            const CWaterfallViewport::ZoomAbout z = before.ZoomedAbout(at, zoom, 10'000);
            CWaterfallViewport after = before;
            after.SetTop(z.top);
            after.SetZoom(z.zoom, z.first);
            const auto still = after.At(at);
            ASSERT_TRUE(still.has_value());
            EXPECT_EQ(still->serial, cell->serial);
            EXPECT_NEAR(still->share, cell->share, 0.5 / (100.0 * zoom));
        }
    }
    // The top never comes newer than the newest line: zooming out low in a zoomed picture of the
    // newest lines would need lines that have not come yet.
    const CWaterfallViewport v = Viewport(0, 500, 2);
    EXPECT_EQ(v.ZoomedAbout({50, 60}, 2, 500).top, 500u);
    EXPECT_EQ(v.ZoomedAbout({50, 60}, 1, 500).top, 500u);
    EXPECT_EQ(v.ZoomedAbout({50, 60}, 1, 600).top, 520u);
    // Scrolled back to the very first line, zooming in on it keeps it at the top.
    EXPECT_EQ(Viewport(0, 1).ZoomedAbout({50, 20}, 2, 500).top, 1u);
    // Zooming out at the right edge keeps first within the line.
    const CWaterfallViewport::ZoomAbout z = Viewport(0, 500, 4, 0.75).ZoomedAbout({12, 30}, 2, 500);
    EXPECT_DOUBLE_EQ(z.first, 0.5);
}
