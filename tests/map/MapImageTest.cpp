#include "map/MapImage.h"

#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using maptest::kLatitude;
using maptest::kLongitude;

TEST(MapImage, GridStepsScaleBarsAndLabels) {
    const struct {
        double span, maxLines, step;
    } steps[] = {
        {1.0, 10, 10 / 60.0},      // ten minutes: six lines
        {1.0, 4, 20 / 60.0},       // twenty: three
        {0.1, 10, 1 / 60.0},       // a minute: six lines
        {0.01, 10, 0.1 / 60.0},    // a tenth of a minute
        {0.0001, 10, 0.01 / 60.0}, // the finest there is
        {100.0, 10, 10.0},         // the coarsest there is, however many lines
    };
    for (const auto& c : steps) {
        EXPECT_DOUBLE_EQ(CMapImage::GridStep(c.span, c.maxLines), c.step) << c.span << " " << c.maxLines;
    }
    const struct {
        double metres, bar;
        const char* text;
    } bars[] = {{384, 200, "200 m"}, {99.9, 50, "50 m"},   {1000, 1000, "1 km"},   {7.3, 5, "5 m"},
                {2.2, 2, "2 m"},     {0.31, 0.2, "0.2 m"}, {25000, 20000, "20 km"}};
    for (const auto& c : bars) {
        EXPECT_DOUBLE_EQ(CMapImage::ScaleBarMetres(c.metres), c.bar) << c.metres;
        EXPECT_EQ(CMapImage::ScaleBarText(c.bar), c.text);
    }
    EXPECT_EQ(CMapImage::ScaleBarMetres(0), 0);
    const struct {
        double value;
        bool latitude;
        double step;
        const char* text;
    } labels[] = {
        {59.5, true, 0.5, "59\u00B030'N"},          {59.4, true, 1 / 60.0, "59\u00B024'N"},
        {10.52, false, 0.1 / 60, "10\u00B031.2'E"}, {-33.9, true, 0.01 / 60, "33\u00B054.00'S"},
        {-0.5, false, 0.5, "0\u00B030'W"},          {59.99999999, true, 1 / 60.0, "60\u00B000'N"},
    };
    for (const auto& c : labels) {
        EXPECT_EQ(CMapImage::DegreesText(c.value, c.latitude, c.step), QString::fromUtf8(c.text)) << c.value;
    }
}

// The picture of a survey with no lines: one fix, one contact.
struct Picture {
    CMapSurvey survey;
    MapView view;
    QImage image{600, 400, QImage::Format_RGB32};
    MapLayers layers;

    Picture() {
        survey.AddFix({1.8e9, kLatitude, kLongitude, 0, 10, 20});
        view = {survey.Projection()->Forward({kLatitude, kLongitude}), 0.1, 600, 400};
        layers.grid = false;
    }
    void Draw(const std::vector<MapContact>& contacts = {}) {
        CMapImage().Render(image, view, survey, contacts, nullptr, layers);
    }
    QPoint At(const geo::GeoPoint& p) const {
        double x = 0, y = 0;
        view.ToScreen(survey.Projection()->Forward(p), x, y);
        return QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    // Pixels within a rectangle that pass a test.
    template <typename Test> int CountIf(const QRect& r, Test test) const {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                n += image.rect().contains(x, y) && test(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    int Count(const QRect& r, QRgb colour) const {
        return CountIf(r, [colour](QRgb c) { return c == colour; });
    }
    // Light pixels: white and the edges of white text.
    int Light(const QRect& r) const {
        return CountIf(r, [](QRgb c) { return qGray(c) > 150; });
    }
};

TEST(MapImage, ContactsWithTheirNumbersTheScaleBarAndTheNorthArrow) {
    Picture p;
    const geo::GeoPoint at = maptest::Direct(kLatitude, kLongitude, 45, 12);
    p.Draw({{7, at}});
    const QPoint c = p.At(at);
    // The ring, its ticks either side, the number above and to the right.
    EXPECT_GT(p.Count(QRect(c.x() - 7, c.y() - 7, 15, 15), CMapImage::kContact), 20);
    EXPECT_GT(p.Count(QRect(c.x() - 9, c.y() - 1, 3, 3), CMapImage::kContact), 0);
    EXPECT_GT(p.Count(QRect(c.x() + 7, c.y() - 1, 3, 3), CMapImage::kContact), 0);
    EXPECT_GT(p.Count(QRect(c.x() + 9, c.y() - 20, 10, 13), CMapImage::kContact), 0);
    EXPECT_EQ(p.Count(QRect(c.x() - 20, c.y() - 20, 10, 13), CMapImage::kContact), 0);

    // Scale bar: a fifth of 600 px at 0.1 m is 12 m, so 10 m: 100 px from x = 12, white.
    const QRgb white = qRgb(255, 255, 255);
    const int y = p.image.height() - 14;
    EXPECT_EQ(p.image.pixel(13, y), white);
    EXPECT_EQ(p.image.pixel(110, y), white);
    EXPECT_NE(p.image.pixel(118, y), white);
    // Its length above it, starting where the bar starts.
    EXPECT_GT(p.Light(QRect(12, y - 20, 30, 12)), 5);
    EXPECT_EQ(p.Light(QRect(2, y - 20, 8, 16)), 0);
    // The north arrow in the top right corner, its point up (true north is a degree and a bit
    // east of grid north here), "N" above it.
    EXPECT_GT(p.Light(QRect(600 - 30, 44 - 16, 5, 10)), 5);
    EXPECT_EQ(p.Light(QRect(600 - 30, 44 + 12, 5, 6)), 0);
    EXPECT_GT(p.Light(QRect(600 - 36, 44 - 36, 16, 16)), 3);
    EXPECT_EQ(p.Light(QRect(0, 20, 60, 60)), 0);
}

TEST(MapImage, TheLatitudeGridIsDrawnAtItsLatitudes) {
    Picture p;
    p.view.metresPerPixel = 2.0; // 1200 x 800 m
    p.layers.grid = true;
    p.Draw();
    // A grid line through every latitude of the step, within a pixel on the left and right edges.
    const double step = CMapImage::GridStep(800.0 / 111'000, 400 / 60.0);
    const double latitude = std::ceil(kLatitude / step) * step;
    for (const double lon : {kLongitude - 0.009, kLongitude + 0.009}) {
        const QPoint at = p.At({latitude, lon});
        const auto drawn = [](QRgb c) { return c != CMapImage::kWater; };
        EXPECT_GT(p.CountIf(QRect(at.x() - 6, at.y() - 1, 12, 3), drawn), 2) << lon;
        // Nothing a few pixels off it.
        EXPECT_EQ(p.CountIf(QRect(at.x() - 6, at.y() + 5, 12, 3), drawn), 0) << lon;
    }
}

} // namespace
