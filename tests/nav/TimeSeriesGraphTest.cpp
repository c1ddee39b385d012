// The strip-chart engine on pixels: the row of a value, the band a scale stretches, pacing,
// history limits, hidden series and the empty picture.

#include "nav/TimeSeriesGraph.h"
#include "NavTestSupport.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using nav_test::CountOf;
using nav_test::Host;
using nav_test::Pixel;
using nav_test::RowsOf;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A chart on a visible host of w x h, history n, only series 1 shown.
struct Chart {
    Chart(int w, int h, std::uint32_t n = 300) : host(w, h) {
        graph.Create(&host.widget, &host.widget, n);
        graph.Resize(0, 0, w, h);
        graph.shown[0] = true;
    }
    void Fill(float value, int count) {
        for (int i = 0; i < count; ++i)
            graph.AddSample(value, 1);
    }
    Host host;
    CTimeSeriesGraph graph;
};

TEST(TimeSeriesGraph, ValueRowsTruncateTowardZero) {
    struct Case {
        float value;
        int row;
    };
    // Two rows per unit; +1 lies 4 rows above zero, -1 3 rows below.
    const Case cases[] = {{0.0f, 361},  {0.99f, 361}, {-0.5f, 361}, {1.0f, 357},  {-1.0f, 364},  {1.9f, 357},
                          {-1.9f, 364}, {2.0f, 355},  {-2.0f, 366}, {180.0f, -1}, {-180.0f, 722}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTimeSeriesGraph::RowOf(c.value), c.row) << c.value;
        // And on the canvas: a flat series of that value draws its 2-pixel line on that row.
        if (c.row < 0 || c.row >= CTimeSeriesGraph::kCanvasRows)
            continue;
        Chart chart(200, 100);
        chart.Fill(c.value, 20);
        chart.graph.Redraw();
        const std::set<int> rows = RowsOf(chart.graph.Canvas(), 150, kRed);
        ASSERT_FALSE(rows.empty()) << c.value;
        EXPECT_TRUE(rows.count(c.row) == 1) << c.value;
        EXPECT_LE(*rows.rbegin() - *rows.begin(), 1) << c.value;
    }
}

TEST(TimeSeriesGraph, NewestSampleAtTheRightEdgeFourPixelsApart) {
    Chart chart(200, 100);
    chart.Fill(0.0f, 10);
    chart.graph.AddSample(20.0f, 1); // the newest, on row 319
    chart.graph.Redraw();
    const QImage& canvas = chart.graph.Canvas();
    // The segment from the last zero sample (x = 192) up to the newest (x = 196).
    const std::set<int> newest = RowsOf(canvas, 195, kRed);
    ASSERT_FALSE(newest.empty());
    EXPECT_GE(*newest.begin(), 317);
    EXPECT_LE(*newest.begin(), 330);
    EXPECT_EQ(Pixel(canvas, 192, 361), kRed);
    EXPECT_EQ(Pixel(canvas, 160, 361), kRed);
    // Ten zero samples reach back to x = 156, no further.
    EXPECT_NE(Pixel(canvas, 150, 361), kRed);
}

TEST(TimeSeriesGraph, ScaleChoosesTheBandStretchedOntoThePicture) {
    // Scale 5: rows 350 to 371 (22 rows) fill the picture, ten picture rows per canvas row.
    Chart chart(200, 220);
    chart.Fill(1.0f, 30); // canvas row 357 (and its pen neighbour)
    chart.graph.SetScale(5);
    const QImage& picture = chart.graph.Picture();
    const std::set<int> rows = RowsOf(picture, 150, kRed);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), 60);
    EXPECT_LE(*rows.rbegin(), 80);
    EXPECT_TRUE(rows.count(75));

    // Scale 180: the whole canvas, one picture row per canvas row at a height of 722.
    Chart whole(200, 722);
    whole.Fill(1.0f, 30);
    whole.graph.SetScale(180);
    EXPECT_TRUE(RowsOf(whole.graph.Picture(), 150, kRed).count(357));
    EXPECT_EQ(RowsOf(whole.graph.Picture(), 150, kRed), RowsOf(whole.graph.Canvas(), 150, kRed));
}

// The label as the engine is asked to write it, drawn here on its own.
QImage ReferenceLabel(QSize size, int y, const QString& text) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 8.8 pt at 96 dpi is an em of 11.73 px, drawn at a whole 12 px.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferFullHinting);
    QPainter p(&image);
    const QFontMetrics m(font, &image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(13, y - 7, m.horizontalAdvance(text), m.height()), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

bool SameArea(const QImage& a, const QImage& b, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

TEST(TimeSeriesGraph, EmptyRedrawShowsAxisZeroLineTicksAndLabels) {
    Chart chart(200, 120);
    chart.graph.shown = {true, true, true, true};
    chart.graph.SetScale(5);
    const QImage& p = chart.graph.Picture();
    const int h = 120;
    const int m = h / 2 + 1, q = m / 2, y1 = m - q, y2 = m + q; // 16 and 46 + ...
    // Background, the thick axis at the left, the zero line across.
    EXPECT_EQ(Pixel(p, 100, 30), kWhite);
    EXPECT_EQ(Pixel(p, 1, 30), kBlack);
    EXPECT_EQ(Pixel(p, 150, h / 2), kBlack);
    EXPECT_EQ(Pixel(p, 150, h / 2 + 1), kWhite);
    // Ticks 8 pixels long at both tick rows.
    EXPECT_EQ(Pixel(p, 7, y1), kBlack);
    EXPECT_EQ(Pixel(p, 7, y2), kBlack);
    EXPECT_EQ(Pixel(p, 7, y1 + 2), kWhite);
    // Labels "2.5" and "-2.5", as a reference drawing of those texts shows them.
    const QRect upper(13, y1 - 7, 40, 12), lower(13, y2 - 7, 40, 12);
    EXPECT_GT(CountOf(p, upper, kBlack) + CountOf(p, upper, RGB(1, 1, 1)), 0);
    EXPECT_TRUE(SameArea(p, ReferenceLabel(p.size(), y1, QStringLiteral("2.5")), upper));
    EXPECT_TRUE(SameArea(p, ReferenceLabel(p.size(), y2, QStringLiteral("-2.5")), lower));
    EXPECT_FALSE(SameArea(p, ReferenceLabel(p.size(), y1, QStringLiteral("7.5")), upper));
    chart.graph.SetScale(15);
    EXPECT_TRUE(SameArea(chart.graph.Picture(), ReferenceLabel(p.size(), y1, QStringLiteral("7.5")), upper));
    EXPECT_TRUE(SameArea(chart.graph.Picture(), ReferenceLabel(p.size(), y2, QStringLiteral("-7.5")), lower));
}

TEST(TimeSeriesGraph, PacingRedrawsEveryKPlusFirstRequest) {
    struct Case {
        std::uint32_t interval;
        std::vector<int> drawnAt; // 1-based requests after the reset that draw, of the first nine
    };
    const Case cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, {3, 6, 9}}, {5, {6}}};
    for (const Case& c : cases) {
        Chart chart(100, 80);
        chart.graph.SetRedrawInterval(c.interval);
        std::vector<int> drawn;
        for (int i = 1; i <= 9; ++i) {
            const std::uint64_t before = chart.graph.Redraws();
            chart.graph.RedrawIfDue();
            if (chart.graph.Redraws() > before)
                drawn.push_back(i);
        }
        EXPECT_EQ(drawn, c.drawnAt) << c.interval;
    }
}

TEST(TimeSeriesGraph, SettingTheIntervalNeverDrawsAndRestartsTheCount) {
    Chart chart(100, 80);
    chart.graph.SetRedrawInterval(2);
    chart.graph.RedrawIfDue();
    chart.graph.RedrawIfDue(); // two of three
    const std::uint64_t before = chart.graph.Redraws();
    chart.graph.SetRedrawInterval(2);
    EXPECT_EQ(chart.graph.Redraws(), before);
    chart.graph.RedrawIfDue();
    chart.graph.RedrawIfDue();
    EXPECT_EQ(chart.graph.Redraws(), before); // the count started again
    chart.graph.RedrawIfDue();
    EXPECT_EQ(chart.graph.Redraws(), before + 1);
    // Colour and scale changes count as requests too, and draw nothing until due.
    chart.graph.SetScale(45);
    EXPECT_EQ(chart.graph.Redraws(), before + 1);
}

TEST(TimeSeriesGraph, AFullHistoryDropsItsOldestSample) {
    Chart chart(100, 80, 5);
    for (int i = 1; i <= 7; ++i)
        chart.graph.AddSample(static_cast<float>(i), 2);
    ASSERT_EQ(chart.graph.SampleCount(2), 5u);
    EXPECT_EQ(chart.graph.Sample(2, 0), 3.0f);
    EXPECT_EQ(chart.graph.Sample(2, 4), 7.0f);
    EXPECT_EQ(chart.graph.SampleCount(1), 0u);
    // Series numbers outside 1..4 are ignored.
    chart.graph.AddSample(1.0f, 0);
    chart.graph.AddSample(1.0f, 5);
    EXPECT_EQ(chart.graph.SampleCount(1) + chart.graph.SampleCount(3) + chart.graph.SampleCount(4), 0u);
}

TEST(TimeSeriesGraph, ANewHistoryLengthKeepsTheNewestSamples) {
    Chart chart(100, 80, 8);
    for (int i = 1; i <= 10; ++i)
        chart.graph.AddSample(static_cast<float>(i), 1);
    chart.graph.Create(&chart.host.widget, &chart.host.widget, 4);
    ASSERT_EQ(chart.graph.SampleCount(1), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(chart.graph.Sample(1, i), static_cast<float>(7 + i)) << i;
    chart.graph.AddSample(11.0f, 1); // full at the new length: the oldest goes
    EXPECT_EQ(chart.graph.Sample(1, 0), 8.0f);
    EXPECT_EQ(chart.graph.Sample(1, 3), 11.0f);
}

TEST(TimeSeriesGraph, AHiddenSeriesCollectsAndShowsItsWholeHistoryWhenSwitchedOn) {
    Chart chart(400, 100);
    chart.graph.shown[0] = false;
    chart.Fill(-10.0f, 50); // row 382
    chart.graph.Redraw();
    EXPECT_EQ(CountOf(chart.graph.Canvas(), chart.graph.Canvas().rect(), kRed), 0);
    EXPECT_EQ(chart.graph.SampleCount(1), 50u);
    chart.graph.shown[0] = true;
    chart.graph.Redraw();
    // From the newest at x = 396 back to the oldest at x = 400 - 200 = 200.
    EXPECT_EQ(Pixel(chart.graph.Canvas(), 395, 382), kRed);
    EXPECT_EQ(Pixel(chart.graph.Canvas(), 202, 382), kRed);
    EXPECT_NE(Pixel(chart.graph.Canvas(), 196, 382), kRed);
}

TEST(TimeSeriesGraph, ReleasingTheResourcesKeepsHistoriesAndSettings) {
    Chart chart(100, 80, 10);
    chart.Fill(3.0f, 4);
    chart.graph.SetScale(30);
    chart.graph.SetSeriesColour(RGB(1, 2, 3), 2);
    chart.graph.SetRedrawInterval(3);
    chart.graph.ReleaseResources();
    EXPECT_FALSE(chart.graph.HasResources());
    chart.graph.Redraw(); // nothing to draw with: no effect
    chart.graph.AddSample(4.0f, 1);
    EXPECT_EQ(chart.graph.SampleCount(1), 5u);
    EXPECT_EQ(chart.graph.Scale(), 30);
    EXPECT_EQ(chart.graph.SeriesColour(2), RGB(1, 2, 3));
    EXPECT_EQ(chart.graph.RedrawInterval(), 3u);
    EXPECT_TRUE(chart.graph.shown[0]);
}

TEST(TimeSeriesGraph, AHiddenHostCostsNoDrawingUntilShown) {
    Chart chart(100, 80);
    chart.host.widget.hide();
    const std::uint64_t before = chart.graph.Redraws();
    for (int i = 0; i < 10; ++i) {
        chart.graph.AddSample(1.0f, 1);
        chart.graph.RedrawIfDue();
    }
    EXPECT_EQ(chart.graph.Redraws(), before);
    EXPECT_TRUE(chart.graph.IsStale());
}

TEST(TimeSeriesGraph, NonFiniteAndHugeSamplesNeverBreakTheChart) {
    Chart chart(200, 722);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stored as given; drawn held off the canvas (infinities, huge values) or not at all (NaN).
    EXPECT_EQ(CTimeSeriesGraph::RowOf(nan), CTimeSeriesGraph::kNoRow);
    EXPECT_LT(CTimeSeriesGraph::RowOf(inf), 0);
    EXPECT_GT(CTimeSeriesGraph::RowOf(-inf), CTimeSeriesGraph::kCanvasRows);
    EXPECT_LT(CTimeSeriesGraph::RowOf(3.0e38f), 0);
    EXPECT_EQ(CTimeSeriesGraph::RowOf(-1.0e9f), CTimeSeriesGraph::RowOf(-inf));
    for (float v : {1.0f, nan, 1.0f, 1.0f, inf, 1.0f, -inf, 1.0f, 1.0f, 1.0f})
        chart.graph.AddSample(v, 1);
    chart.graph.Redraw();
    EXPECT_EQ(chart.graph.SampleCount(1), 10u);
    EXPECT_TRUE(std::isnan(chart.graph.Sample(1, 1)));
    // The last three samples still draw their line on row 357.
    EXPECT_EQ(Pixel(chart.graph.Canvas(), 190, 357), kRed);
    // A scale far beyond the canvas or below zero draws background, never reads outside it.
    for (int s : {0, -5, 1000, 2147483647, -2147483647}) {
        chart.graph.SetScale(s);
        EXPECT_FALSE(chart.graph.Picture().isNull()) << s;
    }
}

} // namespace
