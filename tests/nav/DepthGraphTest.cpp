// The depth side view: paging both ways, the trail and its rows, the seabed from 3000 m, the
// vessel colour rule and values no picture can show.

#include "nav/DepthGraph.h"
#include "NavTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace {

using nav_test::CountOf;
using nav_test::Host;
using nav_test::Pixel;

struct View {
    View(int w = 300, int h = 200) : host(w, h) { graph.Create(&host.widget, 0, 0, w, h); }
    Host host;
    CDepthGraph graph;
};

TEST(DepthGraph, PagesDownAndUpAsTheVehicleLeavesTheView) {
    struct Step {
        double depth;
        int top, bottom;
        int vesselRow; // current depth - top depth, truncated
    };
    // A 200-pixel picture: one row per metre.
    const Step steps[] = {
        {10.0, 0, 200, 10},     // inside the first view
        {200.0, 0, 200, 200},   // equal to the bottom depth: no page
        {250.4, 250, 450, 0},   // page down: the vessel at the top edge
        {449.9, 250, 450, 199}, // still inside
        {251.0, 250, 450, 1},   // just below the top depth: no page
        {250.0, 250, 450, 0},   // on the top depth: no page
        {100.0, 0, 200, 100},   // page up, back to the start
        {900.7, 900, 1100, 0},  // page down again
        {650.2, 450, 650, 200}, // page up: the vessel at the bottom edge
        {-3.0, 0, 200, -3},     // above the surface: the view starts at 0 m
    };
    View v;
    for (const Step& s : steps) {
        v.graph.AddSample(s.depth, 12.0);
        EXPECT_EQ(v.graph.TopDepth(), s.top) << s.depth;
        EXPECT_EQ(v.graph.BottomDepth(), s.bottom) << s.depth;
        EXPECT_EQ(static_cast<int>(v.graph.CurrentDepth() - static_cast<float>(v.graph.TopDepth())),
                  s.vesselRow)
            << s.depth;
    }
}

TEST(DepthGraph, TheThousandAndFirstRecordDropsTheOldestDepth) {
    View v;
    for (int i = 0; i < 1001; ++i)
        v.graph.AddSample(i * 0.1, 10.0);
    ASSERT_EQ(v.graph.HistoryCount(), 1000u);
    EXPECT_FLOAT_EQ(v.graph.History(0), 100.0f);
    EXPECT_FLOAT_EQ(v.graph.History(999), 0.1f);
    const auto& trail = v.graph.Trail();
    ASSERT_EQ(trail.size(), 1000u);
    EXPECT_EQ(v.graph.VesselX(), 300 - 120);
    EXPECT_EQ(trail.front().x(), v.graph.VesselX());
    EXPECT_EQ(trail.back().x(), v.graph.VesselX() - 1998);
}

TEST(DepthGraph, TrailPointsOutsideTheViewLieOnRowZeroOrJustBelowThePicture) {
    View v;                       // 200 rows
    v.graph.AddSample(300.0, 10); // pages to 300..500
    v.graph.AddSample(10.0, 10);  // pages back to 0..200: 300 m is below
    v.graph.AddSample(50.5, 10);
    ASSERT_EQ(v.graph.Trail().size(), 3u);
    EXPECT_EQ(v.graph.Trail()[0].y(), 50);
    EXPECT_EQ(v.graph.Trail()[1].y(), 10);
    EXPECT_EQ(v.graph.Trail()[2].y(), 201); // H + 1
    v.graph.AddSample(700.0, 10);           // 700..900: everything before is above
    EXPECT_EQ(v.graph.Trail()[0].y(), 0);
    EXPECT_EQ(v.graph.Trail()[1].y(), 0);
    EXPECT_EQ(v.graph.Trail()[3].y(), 0);
}

TEST(DepthGraph, BelowThreeThousandMetresIsSeabedWithNoAxisLine) {
    View v;
    v.graph.AddSample(2990.0, 10); // view 2990..3190: rows from 10 on are seabed
    const QImage& p = v.graph.Picture();
    const COLORREF seabed = v.graph.SeabedColour();
    EXPECT_EQ(Pixel(p, 100, 150), seabed);
    EXPECT_EQ(Pixel(p, 2, 190), seabed);
    EXPECT_NE(Pixel(p, 100, 5), seabed);
    // The seabed starts on the row of 3000 m itself (row 10), not one row below it.
    EXPECT_EQ(Pixel(p, 100, 10), seabed);
    EXPECT_EQ(Pixel(p, 100, 9), v.graph.BackgroundColour());
    // No 5-pixel axis line at the left above the seabed.
    EXPECT_EQ(Pixel(p, 1, 3), v.graph.BackgroundColour());
    // A shallow view has it.
    View shallow;
    shallow.graph.AddSample(50.0, 10);
    EXPECT_EQ(Pixel(shallow.graph.Picture(), 1, 3), shallow.graph.AxisColour());
    EXPECT_EQ(CountOf(shallow.graph.Picture(), shallow.graph.Picture().rect(), seabed), 0);
}

TEST(DepthGraph, EmptyPictureShowsTheScaleAndTheVesselAtTheTop) {
    View v;
    const QImage& p = v.graph.Picture();
    EXPECT_EQ(v.graph.TopDepth(), 0);
    EXPECT_TRUE(v.graph.Trail().empty());
    // At 0 m the hull (rows y - 9 to y + 9) is kept inside the picture: its middle on row 9.
    EXPECT_EQ(Pixel(p, v.graph.VesselX() + 15, 9), v.graph.VesselFill());
    EXPECT_NE(Pixel(p, v.graph.VesselX() + 15, 1), v.graph.VesselFill());
    // Ticks of the 25 m cross lines in the axis colour; dotted lines in the cross line colour.
    EXPECT_EQ(Pixel(p, 8, 25), v.graph.AxisColour());
    EXPECT_GT(CountOf(p, QRect(40, 50, 100, 1), v.graph.CrossLinesColour()), 20);
    EXPECT_LT(CountOf(p, QRect(40, 50, 100, 1), v.graph.CrossLinesColour()), 90);
}

TEST(DepthGraph, TheVesselAndItsLabelsStayInsideThePicture) {
    // The depth window's picture at its template size (267 x 199 units less the menu bar).
    constexpr int kWidth = 401, kHeight = 300;
    // The vessel in the colour its outline is made in, so the whole hull is one colour.
    constexpr COLORREF kText = RGB(255, 255, 0), kVessel = RGB(199, 198, 130), kBack = RGB(0, 0, 0);
    const struct {
        const char* what;
        double depth;
    } cases[] = {
        {"at the surface", 0.0},
        {"mid-page", 150.0},
        {"just before paging down", 299.9},
        {"four figures, just paged", 1234.5},
        {"four figures, at the page's foot", 1499.9},
    };
    const auto picture = [&](double depth, double altitude) {
        View v(kWidth, kHeight);
        v.graph.SetTextColour(kText);
        v.graph.SetVesselColour(kVessel);
        v.graph.SetBackgroundColour(kBack);
        v.graph.SetCrossLinesColour(kBack); // out of the way of the letters
        v.graph.AddSample(depth, altitude);
        return std::make_pair(v.graph.Picture().copy(), v.graph.VesselX());
    };
    for (const auto& c : cases) {
        const auto [p, vesselX] = picture(c.depth, 12.3);
        // The hull whole: its fins and its tip, 19 rows from top to bottom.
        std::set<int> hullRows;
        for (int y = 0; y < kHeight; ++y)
            if (CountOf(p, QRect(vesselX, y, 37, 1), kVessel) > 0)
                hullRows.insert(y);
        // (The labels' opaque boxes take the fin tips' rows, y - 9 and y + 9.)
        EXPECT_GE(hullRows.size(), 17u) << c.what;
        // Each label is in the picture: another depth on the same row, or another altitude,
        // changes it.
        EXPECT_NE(picture(c.depth - 0.4, 12.3).first, p) << c.what;
        EXPECT_NE(picture(c.depth, 47.6).first, p) << c.what;
        // Each glyph whole: no letter pixel on the picture's outermost rows or columns, where a
        // cut letter would end. Letters are drawn smooth: every pixel neither background nor
        // vessel is ink.
        const auto ink = [&](const QRect& area) {
            return area.width() * area.height() - CountOf(p, area, kBack) - CountOf(p, area, kVessel);
        };
        EXPECT_EQ(ink(QRect(100, 0, kWidth - 100, 2)), 0) << c.what;
        EXPECT_EQ(ink(QRect(100, kHeight - 2, kWidth - 100, 2)), 0) << c.what;
        EXPECT_EQ(ink(QRect(kWidth - 2, 0, 2, kHeight)), 0) << c.what;
    }
}

TEST(DepthGraph, EachLabelShowsItsOwnValue) {
    // Two pictures that differ only in the altitude differ only in the label under the hull
    // (from row y + 9 on); two that differ only in the depth label differ above it.
    auto picture = [](double depth, double altitude) {
        View v;
        v.graph.AddSample(depth, altitude);
        return v.graph.Picture().copy();
    };
    auto differingRows = [](const QImage& a, const QImage& b) {
        std::set<int> rows;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    rows.insert(y);
                    break;
                }
        return rows;
    };
    const std::set<int> altitudeRows = differingRows(picture(100.0, 12.0), picture(100.0, 47.0));
    ASSERT_FALSE(altitudeRows.empty());
    EXPECT_GE(*altitudeRows.begin(), 100 + 9);
    // 100.0 and 100.4 m share the vessel's row but not the depth label's text.
    const std::set<int> depthRows = differingRows(picture(100.0, 12.0), picture(100.4, 12.0));
    ASSERT_FALSE(depthRows.empty());
    EXPECT_LT(*depthRows.rbegin(), 100 - 9);
}

TEST(DepthGraph, BlackNeverBecomesTheVesselColour) {
    View v;
    EXPECT_EQ(v.graph.VesselFill(), RGB(200, 100, 55));
    v.graph.SetVesselColour(RGB(0, 0, 0)); // ignored, but the fill takes the vessel colour
    EXPECT_EQ(v.graph.VesselColour(), RGB(199, 198, 130));
    EXPECT_EQ(v.graph.VesselFill(), RGB(199, 198, 130));
    v.graph.SetVesselColour(RGB(10, 20, 30));
    v.graph.SetVesselColour(RGB(0, 0, 0));
    EXPECT_EQ(v.graph.VesselFill(), RGB(10, 20, 30));
    v.graph.AddSample(40.0, 10.0);
    EXPECT_EQ(Pixel(v.graph.Picture(), v.graph.VesselX() + 15, 40), RGB(10, 20, 30));
}

TEST(DepthGraph, ResizeKeepsTheTopDepthAndMovesTheVessel) {
    View v(300, 200);
    v.graph.AddSample(250.0, 10); // 250..450
    v.graph.Resize(0, 0, 500, 100);
    EXPECT_EQ(v.graph.TopDepth(), 250);
    EXPECT_EQ(v.graph.BottomDepth(), 350);
    EXPECT_EQ(v.graph.VesselX(), 380);
    EXPECT_EQ(v.graph.Picture().size(), QSize(500, 100));
    // Drawn again at once: the vessel at its new place (its row 0 is kept inside, on row 9).
    EXPECT_EQ(Pixel(v.graph.Picture(), 380 + 15, 9), v.graph.VesselFill());
}

TEST(DepthGraph, EachColourShowsAtOnce) {
    const struct {
        const char* what;
        void (CDepthGraph::*set)(COLORREF);
    } setters[] = {
        {"background", &CDepthGraph::SetBackgroundColour},
        {"depth axis", &CDepthGraph::SetDepthAxisColour},
        {"history line", &CDepthGraph::SetHistoryLineColour},
        {"cross lines", &CDepthGraph::SetCrossLinesColour},
        {"text", &CDepthGraph::SetTextColour},
        {"vessel", &CDepthGraph::SetVesselColour},
    };
    for (const auto& s : setters) {
        View v;
        for (int i = 0; i < 20; ++i) // a trail to colour
            v.graph.AddSample(100.0 + i, 12.0);
        const QImage before = v.graph.Picture().copy();
        (v.graph.*s.set)(RGB(1, 200, 90));
        EXPECT_NE(v.graph.Picture(), before) << s.what;
    }
}

TEST(DepthGraph, AHiddenHostCostsNoDrawing) {
    View v;
    v.host.widget.hide();
    const std::uint64_t before = v.graph.Redraws();
    for (int i = 0; i < 20; ++i)
        v.graph.AddSample(i * 20.0, 10);
    EXPECT_EQ(v.graph.Redraws(), before);
    EXPECT_EQ(v.graph.HistoryCount(), 20u);
    EXPECT_EQ(v.graph.TopDepth(), 220); // paging goes on: 220 m left the first view
}

TEST(DepthGraph, ValuesNoPictureCanShow) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    View v;
    v.graph.AddSample(20.0, 10.0);
    // NaN depth: skipped.
    v.graph.AddSample(nan, 10.0);
    EXPECT_EQ(v.graph.HistoryCount(), 1u);
    EXPECT_EQ(v.graph.CurrentDepth(), 20.0f);
    // Huge and infinite depths: held at the limit, deep in the seabed (or high in the air).
    struct Case {
        double depth;
        int top;
    };
    const Case cases[] = {{1.0e30, 100000}, {inf, 100000}, {-inf, 0}, {-1.0e30, 0}, {1.0e30, 100000}};
    for (const Case& c : cases) {
        v.graph.AddSample(c.depth, 1.0e300);
        EXPECT_EQ(v.graph.TopDepth(), c.top) << c.depth;
        EXPECT_TRUE(std::isfinite(v.graph.CurrentAltitude()));
    }
    EXPECT_EQ(Pixel(v.graph.Picture(), 100, 100), v.graph.SeabedColour());
    v.graph.AddSample(30.0, nan); // a NaN altitude only reaches its label
    EXPECT_EQ(v.graph.TopDepth(), 0);
    EXPECT_EQ(v.graph.Trail().size(), v.graph.HistoryCount());
}

} // namespace
