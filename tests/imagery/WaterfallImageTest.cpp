#include "imagery/WaterfallImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

using Line = std::vector<std::uint8_t>;

Line Constant(std::size_t n, std::uint8_t value) {
    return Line(n, value);
}

// Sample j = j * 256 / n: non-decreasing, so a group's peak is its last sample.
Line Ramp(std::size_t n) {
    Line line(n);
    for (std::size_t j = 0; j < n; ++j)
        line[j] = static_cast<std::uint8_t>(j * 256 / n);
    return line;
}

QRgb Grey(int v) {
    return qRgb(v, v, v);
}

// A host whose paint request copies the engine's frame, as the waterfall windows do.
class HostWindow : public QWidget {
public:
    CWaterfallImage* image = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (image)
            image->Paint(painter);
    }
};

class Waterfall : public ::testing::Test {
protected:
    HostWindow host;
    CWaterfallImage image;

    // A small engine whose redraws only come when a test asks for them.
    void Make(int width, int height, int orientation, std::uint32_t redrawInterval = 100'000,
              std::uint32_t historyLines = 16, std::uint32_t maxLineBytes = 20'000) {
        host.image = &image;
        host.resize(width, height);
        image.Create(&host, nullptr, maxLineBytes, historyLines, redrawInterval, orientation);
        ASSERT_EQ(image.Status(), CWaterfallImage::STATUS_OK);
    }
    bool Add(const Line& line) { return image.AddLine(line.data(), static_cast<std::uint32_t>(line.size())); }

    static Line RowOf(const CDibSurface& surface, std::uint32_t k) {
        return Line(surface.Row(k), surface.Row(k) + surface.Stride());
    }
    Line RawRow(std::uint32_t k) const { return RowOf(image.RawSurface(), k); }
    Line DisplayRow(std::uint32_t k) const { return RowOf(image.DisplaySurface(), k); }
    QRgb FramePixel(int x, int y) const { return image.Frame().pixel(x, y); }
};

TEST_F(Waterfall, CreateNeedsAHost) {
    image.Create(nullptr, nullptr, 100, 10, 2, 0);
    EXPECT_EQ(image.Status(), CWaterfallImage::STATUS_NO_HOST);
    EXPECT_FALSE(image.DisplaySurface().HasPixels());
    EXPECT_FALSE(image.RawSurface().HasPixels());
    const Line line = Constant(10, 1);
    EXPECT_FALSE(Add(line));
    EXPECT_EQ(image.Status(), CWaterfallImage::STATUS_HISTORY);
}

TEST_F(Waterfall, ZeroKeepsTheDefaults) {
    host.resize(40, 30);
    image.Create(&host, nullptr, 0, 3, 0, 0);
    EXPECT_EQ(image.Status(), CWaterfallImage::STATUS_OK);
    EXPECT_EQ(image.MaxLineBytes(), 1'500'000u);
    EXPECT_EQ(image.HistoryLines(), 3u);
    EXPECT_EQ(image.RedrawInterval(), 2u);
    EXPECT_EQ(image.History().SlotBytes(), 1'500'000u);

    CWaterfallImage other;
    other.Create(&host, nullptr, 100, 0, 5, 3);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const std::uint32_t screenHeight = screen ? screen->availableGeometry().height() : 1024;
    EXPECT_EQ(other.HistoryLines(), screenHeight);
    EXPECT_EQ(other.History().Slots(), screenHeight);
    EXPECT_EQ(other.RedrawInterval(), 5u);
    EXPECT_EQ(other.MaxLineBytes(), 100u);
}

TEST_F(Waterfall, SurfacesFollowTheOrientationTable) {
    struct Case {
        int orientation, width, height;
        std::uint32_t stride, rows;
        std::int32_t bitmapHeight;
    };
    const Case cases[] = {
        {0, 101, 50, 104, 50, -50}, {1, 101, 50, 104, 50, 50}, {2, 101, 50, 52, 101, 101},
        {3, 101, 50, 52, 101, 101}, {0, 100, 7, 100, 7, -7},   {3, 7, 100, 100, 7, 7},
    };
    for (const Case& c : cases) {
        CWaterfallImage engine;
        host.resize(c.width, c.height);
        engine.Create(&host, nullptr, 1000, 4, 2, c.orientation);
        for (const CDibSurface* surface : {&engine.RawSurface(), &engine.DisplaySurface()}) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << c.orientation << " " << c.width << "x" << c.height);
            EXPECT_EQ(surface->Stride(), c.stride);
            EXPECT_EQ(surface->Rows(), c.rows);
            EXPECT_EQ(surface->BitmapWidth(), static_cast<std::int32_t>(c.stride));
            EXPECT_EQ(surface->BitmapHeight(), c.bitmapHeight);
            ASSERT_EQ(surface->SizeBytes(), std::size_t{c.stride} * c.rows);
            EXPECT_TRUE(std::all_of(surface->Row(0), surface->Row(0) + surface->SizeBytes(),
                                    [](std::uint8_t v) { return v == 0; }));
            EXPECT_EQ(surface->Colors(), GreyRamp());
        }
    }
}

TEST_F(Waterfall, RefusedLinesLeaveThePictureAsItWas) {
    Make(8, 4, 0, 100'000, 4, 16);
    ASSERT_TRUE(Add(Constant(8, 40)));
    const Line before = RawRow(0);

    EXPECT_FALSE(image.AddLine(nullptr, 8));
    EXPECT_FALSE(image.AddLine(before.data(), 0));
    EXPECT_EQ(image.Status(), CWaterfallImage::STATUS_OK);

    EXPECT_EQ(RawRow(0), before);
    EXPECT_EQ(RawRow(1), Line(8, 0));
    EXPECT_EQ(image.History().Count(), 1u);
}

// A line longer than a history slot (a record of 2 x 500,000 samples in a window of 65,536-byte
// lines) is reduced to the slot's length by the window's scaling mode and drawn, not dropped.
TEST_F(Waterfall, LinesLongerThanASlotAreReducedByTheScalingMode) {
    // 32 samples in groups of four of one value each (peak: the group's largest), into 16-byte
    // slots and an 8-pixel row: every mode then gives each group's value, whatever its steps.
    const Line groups = {10, 200, 0, 255, 90, 7, 128, 33};
    Line even(32), mixed(32);
    for (std::size_t j = 0; j < 32; ++j) {
        even[j] = groups[j / 4];
        mixed[j] = static_cast<std::uint8_t>(j % 4 == 2 ? groups[j / 4] : groups[j / 4] / 3);
    }
    struct Case {
        const char* what;
        int mode;
        const Line* line;
        Line row;
    };
    const Case cases[] = {
        {"mean", CWaterfallImage::SCALING_MEAN, &even, groups},
        {"rms", CWaterfallImage::SCALING_RMS, &even, groups},
        {"peak", CWaterfallImage::SCALING_PEAK, &mixed, groups},
        {"unknown mode", 9, &even, Line(8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWaterfallImage engine;
        host.resize(8, 4);
        engine.Create(&host, nullptr, 16, 4, 100'000, 0);
        engine.SetScaling(c.mode);
        ASSERT_TRUE(engine.AddLine(c.line->data(), 32));
        EXPECT_EQ(engine.Status(), CWaterfallImage::STATUS_OK);
        const CLineHistory::Slot* stored = engine.History().GetRecent(0);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->length, 16u) << "kept at the slot's length";
        EXPECT_EQ(Line(engine.RawSurface().Row(0), engine.RawSurface().Row(0) + 8), c.row);
    }

    // The size that used to be dropped: one bright sample among a million survives the peak rule.
    CWaterfallImage engine;
    host.resize(800, 4);
    engine.Create(&host, nullptr, 65'536, 4, 100'000, 0);
    engine.SetScaling(CWaterfallImage::SCALING_PEAK);
    Line million(1'000'000, 0);
    million[777'777] = 200;
    ASSERT_TRUE(engine.AddLine(million.data(), static_cast<std::uint32_t>(million.size())));
    const CLineHistory::Slot* stored = engine.History().GetRecent(0);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->length, 65'536u);
    EXPECT_EQ(std::count(stored->data, stored->data + stored->length, 200), 1);
    EXPECT_EQ(stored->data[777'777ull * 65'536 / 1'000'000], 200) << "at its place along the line";
    const std::uint8_t* row = engine.RawSurface().Row(0);
    EXPECT_EQ(*std::max_element(row, row + engine.RawSurface().Stride()), 200);
}

TEST_F(Waterfall, NewestLineInRowZeroOlderOnesMoveOn) {
    Make(4, 3, 0);
    for (std::uint8_t v : {10, 20, 30, 40})
        ASSERT_TRUE(Add(Constant(4, v)));
    // Three rows: the first line has fallen off.
    EXPECT_EQ(RawRow(0), Constant(4, 40));
    EXPECT_EQ(RawRow(1), Constant(4, 30));
    EXPECT_EQ(RawRow(2), Constant(4, 20));
    EXPECT_EQ(DisplayRow(0), Constant(4, 20)); // contrast 0 halves
    EXPECT_EQ(DisplayRow(2), Constant(4, 10));
    EXPECT_EQ(image.History().Count(), 4u);
}

TEST_F(Waterfall, CopyStretchAndPeakOfPairs) {
    Make(8, 2, 0);
    const Line exact = {9, 1, 250, 3, 77, 5, 6, 255};
    ASSERT_TRUE(Add(exact));
    EXPECT_EQ(RawRow(0), exact);

    ASSERT_TRUE(Add({11, 22, 33, 44}));
    EXPECT_EQ(RawRow(0), (Line{11, 11, 22, 22, 33, 33, 44, 44}));

    image.SetScaling(CWaterfallImage::SCALING_PEAK);
    ASSERT_TRUE(Add({1, 2, 200, 100, 0, 0, 7, 7, 255, 0, 3, 4, 50, 60, 90, 80}));
    EXPECT_EQ(RawRow(0), (Line{2, 200, 0, 7, 255, 4, 60, 90}));
}

TEST_F(Waterfall, ReductionModesOfOneLine) {
    struct Case {
        int mode;
        Line expected;
    };
    // Pairs (10, 20), (0, 255), (100, 100), (3, 4).
    const Line line = {10, 20, 0, 255, 100, 100, 3, 4};
    const Case cases[] = {
        {CWaterfallImage::SCALING_MEAN, {15, 127, 100, 3}},
        {CWaterfallImage::SCALING_PEAK, {20, 255, 100, 4}},
        {CWaterfallImage::SCALING_RMS, {15, 180, 100, 3}}, // sqrt(250) = 15.8, sqrt(32512.5) = 180.3
        {3, {0, 0, 0, 0}},
        {-1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CWaterfallImage engine;
        host.resize(4, 2);
        engine.Create(&host, nullptr, 64, 4, 100, 0);
        engine.SetScaling(c.mode);
        ASSERT_TRUE(engine.AddLine(line.data(), 8));
        EXPECT_EQ(Line(engine.RawSurface().Row(0), engine.RawSurface().Row(0) + 4), c.expected)
            << "mode " << c.mode;
    }
}

TEST_F(Waterfall, UnknownModeStillCopiesAndStretchesShortLines) {
    Make(8, 2, 0);
    image.SetScaling(7);
    ASSERT_TRUE(Add({5, 6, 7, 8}));
    EXPECT_EQ(RawRow(0), (Line{5, 5, 6, 6, 7, 7, 8, 8}));
    ASSERT_TRUE(Add(Ramp(8)));
    EXPECT_EQ(RawRow(0), Ramp(8));
}

// Any ratio: output i covers samples ceil(i n / w) up to ceil((i + 1) n / w) - 1, so exactly w
// pixels come out and the row after the newest is not touched.
TEST_F(Waterfall, ReduceYieldsExactlyStridePixels) {
    struct Case {
        std::uint32_t n, stride;
    };
    const Case cases[] = {{9, 8},     {15, 8},      {17, 8},     {101, 100},   {299, 100},
                          {1000, 12}, {16000, 800}, {2000, 800}, {16000, 104}, {65536, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " samples into " << c.stride);
        const Line ramp = Ramp(c.n);
        for (int mode : {CWaterfallImage::SCALING_MEAN, CWaterfallImage::SCALING_PEAK}) {
            CWaterfallImage engine;
            host.resize(static_cast<int>(c.stride), 2);
            engine.Create(&host, nullptr, 70'000, 4, 100, 0);
            engine.SetScaling(mode);
            ASSERT_EQ(engine.RawSurface().Stride(), c.stride);
            ASSERT_TRUE(engine.AddLine(ramp.data(), c.n));
            ASSERT_TRUE(engine.AddLine(ramp.data(), c.n)); // the first copy is now in row 1
            const std::uint8_t* row = engine.RawSurface().Row(0);
            for (std::uint32_t i = 0; i < c.stride; ++i) {
                const std::uint64_t first = (std::uint64_t{i} * c.n + c.stride - 1) / c.stride;
                const std::uint64_t end = (std::uint64_t{i + 1} * c.n + c.stride - 1) / c.stride;
                std::uint64_t sum = 0;
                for (std::uint64_t j = first; j < end; ++j)
                    sum += ramp[j];
                const std::uint64_t expected =
                    mode == CWaterfallImage::SCALING_PEAK ? ramp[end - 1] : sum / (end - first);
                ASSERT_EQ(row[i], expected) << "mode " << mode << " pixel " << i;
            }
            EXPECT_EQ(Line(engine.RawSurface().Row(1), engine.RawSurface().Row(1) + c.stride),
                      Line(row, row + c.stride));
        }
    }
}

TEST_F(Waterfall, StretchTakesSampleFloorOfIOverRatio) {
    for (std::uint32_t n : {1u, 3u, 5u, 7u}) {
        CWaterfallImage engine;
        host.resize(12, 2);
        engine.Create(&host, nullptr, 64, 4, 100, 0);
        Line line(n);
        std::iota(line.begin(), line.end(), 1);
        ASSERT_TRUE(engine.AddLine(line.data(), n));
        for (std::uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(engine.RawSurface().Row(0)[i], line[i * n / 12]) << n << " samples, pixel " << i;
    }
}

TEST_F(Waterfall, PercentToLevels) {
    struct Case {
        unsigned percent;
        int brightness, contrast;
    };
    const Case cases[] = {{0, 0, 0}, {25, 63, 31}, {50, 127, 63}, {100, 255, 126}};
    Make(4, 2, 0);
    for (const Case& c : cases) {
        image.SetBrightness(c.percent, false);
        image.SetContrast(c.percent, false);
        EXPECT_EQ(image.Brightness(), c.brightness) << c.percent << " %";
        EXPECT_EQ(image.Contrast(), c.contrast) << c.percent << " %";
    }
}

TEST_F(Waterfall, BrightnessAndContrastMapping) {
    struct Case {
        unsigned brightness, contrast;
        std::uint8_t raw, shown;
    };
    const Case cases[] = {
        {0, 0, 200, 100},
        {0, 0, 255, 255},
        {0, 0, 254, 127},
        {0, 0, 0, 0},
        {100, 0, 0, 255},
        {100, 0, 200, 255},
        {50, 0, 100, 113},
        {50, 0, 128, 255}, // 127 + 128 reaches hi
        {0, 100, 125, 0},
        {0, 100, 126, 0},
        {0, 100, 127, 42},
        {0, 100, 128, 85},
        {0, 100, 129, 255},
        {0, 50, 62, 0},
        {0, 50, 63, 0},
        {0, 50, 191, 126},
        {0, 50, 192, 255},
        // The scale 127.5 / (hi - lo) held as a float lands just below the exact quotient, so
        // these products, whole numbers in exact arithmetic, fall to the integer below.
        {0, 50, 149, 84},
        {0, 12, 45, 16},
        {0, 54, 180, 119},
        {0, 4, 201, 101},
    };
    for (const Case& c : cases) {
        CWaterfallImage engine;
        host.resize(4, 2);
        engine.Create(&host, nullptr, 64, 4, 100, 0);
        engine.SetBrightness(c.brightness, false);
        engine.SetContrast(c.contrast, false);
        const Line line = Constant(4, c.raw);
        ASSERT_TRUE(engine.AddLine(line.data(), 4));
        EXPECT_EQ(engine.DisplaySurface().Row(0)[0], c.shown)
            << "raw " << int(c.raw) << " brightness " << c.brightness << " % contrast " << c.contrast << " %";
        EXPECT_EQ(engine.RawSurface().Row(0)[0], c.raw);
    }
}

TEST_F(Waterfall, RemapOnlyWhenAsked) {
    Make(4, 3, 0);
    ASSERT_TRUE(Add(Constant(4, 100)));
    image.SetBrightness(50, false);
    EXPECT_EQ(DisplayRow(0), Constant(4, 50)); // unchanged until a line or a redraw asks
    ASSERT_TRUE(Add(Constant(4, 100)));
    EXPECT_EQ(DisplayRow(0), Constant(4, 113));
    EXPECT_EQ(DisplayRow(1), Constant(4, 50));

    image.SetContrast(100, true);
    EXPECT_EQ(DisplayRow(0), Constant(4, 255));
    EXPECT_EQ(DisplayRow(1), Constant(4, 255));
    EXPECT_EQ(DisplayRow(2), Constant(4, 42)); // an empty row too: 0 + 127 is one above lo
    image.SetBrightness(0, true);
    image.SetContrast(0, true);
    EXPECT_EQ(DisplayRow(1), Constant(4, 50));
    EXPECT_EQ(RawRow(1), Constant(4, 100));
    EXPECT_EQ(image.History().Count(), 2u);
}

TEST_F(Waterfall, AutomaticRedrawPacing) {
    struct Case {
        std::uint32_t interval;
        std::vector<int> redrawnAt;
    };
    const Case cases[] = {{2, {3, 5, 7, 9, 11}}, {5, {6, 11}}, {1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
    for (const Case& c : cases) {
        CWaterfallImage engine;
        host.resize(4, 4);
        engine.Create(&host, nullptr, 64, 4, c.interval, 0);
        std::vector<int> redrawnAt;
        for (int line = 1; line <= 12; ++line) {
            const Line samples = Constant(4, static_cast<std::uint8_t>(20 * line));
            ASSERT_TRUE(engine.AddLine(samples.data(), 4));
            if (!engine.Frame().isNull() && engine.Frame().pixel(0, 0) == Grey(10 * line))
                redrawnAt.push_back(line);
        }
        EXPECT_EQ(redrawnAt, c.redrawnAt) << "interval " << c.interval;
    }
}

TEST_F(Waterfall, ResizeRebuildsOneLineFewerThanStored) {
    struct Case {
        int stored;
        int rowsShown;
    };
    // Five rows; 7 stored would give 6 but the picture holds 5.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}, {7, 5}};
    for (const Case& c : cases) {
        CWaterfallImage engine;
        host.resize(8, 5);
        engine.Create(&host, nullptr, 64, 16, 100, 0);
        for (int line = 1; line <= c.stored; ++line) {
            const Line samples = Constant(8, static_cast<std::uint8_t>(10 * line));
            ASSERT_TRUE(engine.AddLine(samples.data(), 8));
        }
        engine.Resize();
        const CDibSurface& raw = engine.RawSurface();
        for (int k = 0; k < 5; ++k) {
            const std::uint8_t expected =
                k < c.rowsShown ? static_cast<std::uint8_t>(10 * (c.stored - k)) : 0;
            EXPECT_EQ(Line(raw.Row(k), raw.Row(k) + 8), Constant(8, expected))
                << c.stored << " stored, row " << k;
            EXPECT_EQ(engine.DisplaySurface().Row(k)[0], expected / 2);
        }
        ASSERT_FALSE(engine.Frame().isNull());
        EXPECT_EQ(engine.Frame().pixel(0, 0), Grey(c.rowsShown > 0 ? 5 * c.stored : 0));
    }
}

TEST_F(Waterfall, ResizeUsesTheNewAreaAndTheCurrentMode) {
    Make(8, 4, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Add({10, 50, 20, 40, 30, 30, 0, 90, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(RawRow(0), (Line{30, 30, 30, 45, 1, 3, 5, 7}));

    image.SetScaling(CWaterfallImage::SCALING_PEAK);
    EXPECT_EQ(RawRow(0), (Line{30, 30, 30, 45, 1, 3, 5, 7})); // nothing already drawn changes
    host.resize(5, 6);
    image.Resize();
    EXPECT_EQ(image.RawSurface().Stride(), 8u);
    EXPECT_EQ(image.RawSurface().Rows(), 6u);
    EXPECT_EQ(RawRow(0), (Line{50, 40, 30, 90, 2, 4, 6, 8}));
    EXPECT_EQ(RawRow(1), (Line{50, 40, 30, 90, 2, 4, 6, 8}));
    EXPECT_EQ(RawRow(2), Line(8, 0));
    EXPECT_EQ(image.Frame().size(), QSize(5, 6));
}

// Old line: 100 everywhere (shown 50). Newest: sample 0 = 254 (127), last sample 255 (255), 200
// in between (100).
TEST_F(Waterfall, WhereTheNewestLineAndSampleZeroLand) {
    struct Case {
        int orientation, width, height;
        QPoint newestFirst, newestMiddle, newestLast, olderFirst, empty;
    };
    const Case cases[] = {
        {0, 60, 40, {0, 0}, {30, 0}, {59, 0}, {0, 1}, {0, 2}},
        {1, 60, 40, {0, 39}, {30, 39}, {59, 39}, {0, 38}, {0, 37}},
        {2, 40, 60, {0, 0}, {0, 30}, {0, 59}, {1, 0}, {2, 0}},
        {3, 40, 60, {39, 0}, {39, 30}, {39, 59}, {38, 0}, {37, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        CWaterfallImage engine;
        host.resize(c.width, c.height);
        engine.Create(&host, nullptr, 64, 4, 100, c.orientation);
        const std::uint32_t n = engine.DisplaySurface().Stride();
        ASSERT_EQ(n, 60u);
        Line older = Constant(n, 100), newest = Constant(n, 200);
        newest.front() = 254;
        newest.back() = 255;
        ASSERT_TRUE(engine.AddLine(older.data(), n));
        ASSERT_TRUE(engine.AddLine(newest.data(), n));
        engine.Redraw();
        const QImage& frame = engine.Frame();
        ASSERT_EQ(frame.size(), QSize(c.width, c.height));
        EXPECT_EQ(frame.pixel(c.newestFirst), Grey(127));
        EXPECT_EQ(frame.pixel(c.newestMiddle), Grey(100));
        EXPECT_EQ(frame.pixel(c.newestLast), Grey(255));
        EXPECT_EQ(frame.pixel(c.olderFirst), Grey(50));
        EXPECT_EQ(frame.pixel(c.empty), Grey(0));
    }
}

// The whole stride, up to three pixels more than the area, is squeezed onto it.
TEST_F(Waterfall, WholeStrideStretchedOntoTheArea) {
    struct Case {
        int orientation, width, height;
        QPoint sampleZero, lastSample;
    };
    const Case cases[] = {{0, 101, 3, {0, 0}, {100, 0}}, {3, 3, 101, {2, 0}, {2, 100}}};
    for (const Case& c : cases) {
        CWaterfallImage engine;
        host.resize(c.width, c.height);
        engine.Create(&host, nullptr, 256, 4, 100, c.orientation);
        ASSERT_EQ(engine.DisplaySurface().Stride(), 104u);
        Line line(104);
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = static_cast<std::uint8_t>(2 * i);
        ASSERT_TRUE(engine.AddLine(line.data(), 104));
        engine.Redraw();
        EXPECT_EQ(engine.Frame().pixel(c.sampleZero), Grey(0)) << "orientation " << c.orientation;
        EXPECT_EQ(engine.Frame().pixel(c.lastSample), Grey(103)) << "orientation " << c.orientation;
    }
}

TEST_F(Waterfall, RedrawRereadsTheAreaAndStretchesRows) {
    Make(8, 2, 0);
    ASSERT_TRUE(Add(Constant(8, 100)));
    ASSERT_TRUE(Add(Constant(8, 200)));
    host.resize(8, 4); // a drag under way: no Resize yet
    image.Redraw();
    ASSERT_EQ(image.Frame().size(), QSize(8, 4));
    EXPECT_EQ(FramePixel(0, 0), Grey(100));
    EXPECT_EQ(FramePixel(0, 1), Grey(100));
    EXPECT_EQ(FramePixel(0, 2), Grey(50));
    EXPECT_EQ(FramePixel(7, 3), Grey(50));
}

TEST_F(Waterfall, HostPaintCopiesTheFrame) {
    Make(12, 8, 3);
    ASSERT_TRUE(Add(Constant(8, 255)));
    image.SetPalette(PALETTE_RED);
    const QImage painted = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), image.Frame().size());
    EXPECT_EQ(painted, image.Frame());
    EXPECT_EQ(painted.pixel(11, 0), qRgb(255, 0, 0));
    EXPECT_EQ(painted.pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(Waterfall, PaletteGoesToTheDisplaySurfaceOnly) {
    Make(4, 2, 0);
    image.SetPalette(PALETTE_RED);
    image.SetPalette(PALETTE_BLUE);
    EXPECT_EQ(image.DisplaySurface().Colors()[255], qRgb(255, 0, 0)); // Blue ends at 254
    EXPECT_EQ(image.DisplaySurface().Colors()[0], qRgb(29, 62, 88));
    EXPECT_EQ(image.RawSurface().Colors(), GreyRamp());

    CWaterfallImage fresh;
    fresh.Create(&host, nullptr, 64, 4, 2, 0);
    fresh.SetPalette(PALETTE_SOIL);
    EXPECT_EQ(fresh.DisplaySurface().Colors()[255], qRgb(255, 255, 255));
}

TEST_F(Waterfall, PlaceholderBoundsTheDrawing) {
    host.resize(40, 30);
    QWidget placeholder(&host);
    placeholder.setGeometry(10, 5, 20, 12);
    image.Create(&host, &placeholder, 64, 4, 100, 0);
    EXPECT_EQ(image.DrawingArea(), QRect(10, 5, 20, 12));
    EXPECT_EQ(image.RawSurface().Stride(), 20u);
    EXPECT_EQ(image.RawSurface().Rows(), 12u);
    ASSERT_TRUE(Add(Constant(20, 255)));
    image.Redraw();
    ASSERT_EQ(image.Frame().size(), QSize(40, 30));
    EXPECT_EQ(FramePixel(10, 5), Grey(255));
    EXPECT_EQ(FramePixel(29, 5), Grey(255));
    EXPECT_EQ(FramePixel(9, 5), Grey(0));
    EXPECT_EQ(FramePixel(30, 5), Grey(0));
    EXPECT_EQ(FramePixel(10, 6), Grey(0));
}

TEST_F(Waterfall, NothingAfterRelease) {
    Make(4, 4, 0, 1);
    ASSERT_TRUE(Add(Constant(4, 10)));
    image.ReleaseResources();
    EXPECT_FALSE(image.DisplaySurface().HasPixels());
    EXPECT_EQ(image.History().Count(), 0u);
    EXPECT_FALSE(Add(Constant(4, 10)));
    image.Redraw();
    image.Resize();
    image.SetPalette(1);
    EXPECT_TRUE(image.Frame().isNull());
    EXPECT_TRUE(image.DrawingArea().isNull());
}

class TurnedWaterfall : public Waterfall, public ::testing::WithParamInterface<int> {};

TEST_P(TurnedWaterfall, EmptyAreaDrawsNothingAndFlagsTheTurnedBlit) {
    Make(0, 0, GetParam(), 1);
    EXPECT_FALSE(image.DisplaySurface().HasRows());
    EXPECT_TRUE(Add(Constant(4, 10))); // stored for a later resize
    host.resize(8, 8);
    image.Resize();
    EXPECT_EQ(image.RawSurface().Rows(), 8u);
    EXPECT_EQ(image.Status(), CWaterfallImage::STATUS_OK);
    host.resize(0, 8);
    image.Redraw();
    EXPECT_EQ(image.Status(), CWaterfallImage::STATUS_BLIT);
}

INSTANTIATE_TEST_SUITE_P(BothTurns, TurnedWaterfall, ::testing::Values(2, 3));

} // namespace
