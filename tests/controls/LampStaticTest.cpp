#include "controls/LampStatic.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);

// A background no lamp pixel can be mistaken for: every pixel differs.
QImage Background(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(3 + 7 * x, 5 + 9 * y, 77));
    return image;
}

// Checks the image shows the sheet cell (column, row) with its top-left at `at` (clipped to the
// image), and the background everywhere else.
void ExpectLampAt(const QImage& drawn, const QImage& background, unsigned column, int row, QPoint at) {
    const QImage sheet = LoadBitmapResource(IDB_LAMPS);
    int lampPixels = 0, seeThrough = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int cx = x - at.x(), cy = y - at.y();
            QRgb want = background.pixel(x, y);
            if (cx >= 0 && cy >= 0 && cx < 16 && cy < 16) {
                const QRgb sprite = sheet.pixel(static_cast<int>(column) * 16 + cx, row + cy);
                if (sprite != kMagenta)
                    want = sprite, ++lampPixels;
                else
                    ++seeThrough;
            }
            ASSERT_EQ(drawn.pixel(x, y), want) << "pixel " << x << "," << y;
        }
    // Both kinds must occur, or the comparison above proves nothing.
    EXPECT_GT(lampPixels, 0);
    EXPECT_GT(seeThrough, 0);
}

} // namespace

TEST(LampStatic, StartsAsADarkRedRoundLamp) {
    CLampStatic lamp;
    EXPECT_EQ(lamp.ColourRow(), 0);
    EXPECT_EQ(lamp.Column(), 1u);
    EXPECT_EQ(lamp.RowOffset(), 0);
    EXPECT_EQ(lamp.BlinkFlag(), 0);
    EXPECT_EQ(lamp.BlinkPhase(), 0);
    EXPECT_EQ(lamp.FlashCounter(), 0);
    EXPECT_EQ(lamp.ShownColumn(), 1u);
    lamp.resize(16, 16);
    QImage drawn = Background({16, 16});
    lamp.RenderOnto(drawn);
    ExpectLampAt(drawn, Background({16, 16}), CLampStatic::DARK, CLampStatic::RED, {0, 0});
}

TEST(LampStatic, DrawsTheChosenSheetCellOverTheBackground) {
    struct Case {
        int colourRow;
        unsigned column;
        int offset;
    };
    const Case cases[] = {
        {CLampStatic::RED, CLampStatic::LIT, CLampStatic::ROUND},
        {CLampStatic::GREEN, CLampStatic::DARK, CLampStatic::ROUND},
        {CLampStatic::YELLOW, CLampStatic::LIT, CLampStatic::SQUARE},
        {CLampStatic::BLUE, CLampStatic::GREY, CLampStatic::SQUARE},
        {CLampStatic::BLUE, CLampStatic::LIT, CLampStatic::ROUND},
    };
    for (const Case& c : cases) {
        CLampStatic lamp;
        lamp.resize(16, 16);
        lamp.SetLamp(c.colourRow, c.column, c.offset);
        EXPECT_EQ(lamp.ColourRow(), c.colourRow);
        EXPECT_EQ(lamp.Column(), c.column);
        EXPECT_EQ(lamp.RowOffset(), c.offset);
        QImage drawn = Background({16, 16});
        lamp.RenderOnto(drawn);
        SCOPED_TRACE(testing::Message()
                     << "row " << c.colourRow << " column " << c.column << " offset " << c.offset);
        ExpectLampAt(drawn, Background({16, 16}), c.column, c.colourRow + c.offset, {0, 0});
    }
}

TEST(LampStatic, CentresInLargeControlsAndSitsTopLeftInSmallOnes) {
    struct Case {
        QSize client;
        QPoint at;
    };
    const Case cases[] = {
        {{16, 16}, {0, 0}},  {{24, 20}, {4, 2}}, {{25, 17}, {4, 0}},
        {{33, 40}, {8, 12}}, {{15, 30}, {0, 0}}, // too narrow: not centred either way
        {{30, 15}, {0, 0}},                      // too low
        {{18, 14}, {0, 0}},                      // the report lamps of the console
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLampStatic::LampRect(c.client), QRect(c.at, QSize(16, 16)))
            << c.client.width() << "x" << c.client.height();
        CLampStatic lamp;
        lamp.resize(c.client);
        lamp.SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
        QImage drawn = Background(c.client);
        lamp.RenderOnto(drawn);
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height());
        ExpectLampAt(drawn, Background(c.client), CLampStatic::LIT, CLampStatic::GREEN, c.at);
    }
}

TEST(LampStatic, BlinkAlternatesLitAndDarkAndStopLeavesItDark) {
    CLampStatic lamp;
    lamp.resize(16, 16);
    lamp.SetLamp(CLampStatic::RED, CLampStatic::LIT);
    lamp.StartBlink(50);
    EXPECT_EQ(lamp.BlinkFlag(), 1);
    EXPECT_TRUE(lamp.IsBlinkRunning());
    const unsigned shown[] = {CLampStatic::LIT, CLampStatic::DARK, CLampStatic::LIT, CLampStatic::DARK};
    for (const unsigned expected : shown) {
        lamp.OnTimer(CLampStatic::TIMER_BLINK);
        EXPECT_EQ(lamp.ShownColumn(), expected);
        EXPECT_EQ(lamp.BlinkPhase(), expected == CLampStatic::LIT ? 1 : 0);
    }
    lamp.OnTimer(CLampStatic::TIMER_BLINK); // lit again, phase 1
    lamp.StopBlink();
    EXPECT_FALSE(lamp.IsBlinkRunning());
    EXPECT_EQ(lamp.ShownColumn(), CLampStatic::DARK);
    EXPECT_EQ(lamp.BlinkPhase(), 0);
    EXPECT_EQ(lamp.BlinkFlag(), 1) << "the flag stays set";
    EXPECT_EQ(lamp.Column(), CLampStatic::LIT) << "the stored column is the owner's";
    QImage drawn = Background({16, 16});
    lamp.RenderOnto(drawn);
    ExpectLampAt(drawn, Background({16, 16}), CLampStatic::DARK, CLampStatic::RED, {0, 0});
}

TEST(LampStatic, BlinkRunsOnItsOwnTimer) {
    CLampStatic lamp;
    lamp.resize(16, 16);
    lamp.show();
    lamp.SetLamp(CLampStatic::GREEN, CLampStatic::DARK);
    lamp.StartBlink(10);
    int changes = 0;
    unsigned last = lamp.ShownColumn();
    QElapsedTimer clock;
    clock.start();
    while (changes < 3 && clock.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (lamp.ShownColumn() != last)
            ++changes, last = lamp.ShownColumn();
    }
    EXPECT_GE(changes, 3);
    lamp.StopBlink();
}

TEST(LampStatic, FlashShowsLitDarkLitDarkLitThenStops) {
    CLampStatic lamp;
    lamp.resize(16, 16);
    lamp.SetLamp(CLampStatic::RED, CLampStatic::DARK);
    lamp.Flash();
    EXPECT_TRUE(lamp.IsFlashRunning());
    struct Tick {
        unsigned shown;
        int counterAfter;
        bool running;
    };
    const Tick ticks[] = {{CLampStatic::LIT, 1, true},
                          {CLampStatic::DARK, 2, true},
                          {CLampStatic::LIT, 3, true},
                          {CLampStatic::DARK, 4, true},
                          {CLampStatic::LIT, 0, false}};
    for (const Tick& t : ticks) {
        lamp.OnTimer(CLampStatic::TIMER_FLASH);
        EXPECT_EQ(lamp.ShownColumn(), t.shown);
        EXPECT_EQ(lamp.FlashCounter(), t.counterAfter);
        EXPECT_EQ(lamp.IsFlashRunning(), t.running);
    }
    // A second flash runs the same sequence from the start.
    lamp.Flash();
    lamp.OnTimer(CLampStatic::TIMER_FLASH);
    EXPECT_EQ(lamp.FlashCounter(), 1);
}

TEST(LampStatic, StopBlinkWithoutStartBlinkChangesNothing) {
    CLampStatic lamp;
    lamp.resize(16, 16);
    lamp.SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
    lamp.Flash();
    lamp.OnTimer(CLampStatic::TIMER_FLASH);
    lamp.StopBlink();
    EXPECT_EQ(lamp.ShownColumn(), CLampStatic::LIT);
    EXPECT_EQ(lamp.BlinkPhase(), 0);
    EXPECT_EQ(lamp.FlashCounter(), 1);
    EXPECT_TRUE(lamp.IsFlashRunning()) << "StopBlink must not touch the flash";
    EXPECT_FALSE(lamp.IsBlinkRunning());
}

TEST(LampStatic, ACellOutsideTheSheetDrawsNothing) {
    CLampStatic lamp;
    lamp.resize(16, 16);
    lamp.SetLamp(200, CLampStatic::LIT);
    QImage drawn = Background({16, 16});
    lamp.RenderOnto(drawn);
    EXPECT_EQ(drawn, Background({16, 16}));
    lamp.SetLamp(CLampStatic::RED, 7);
    lamp.RenderOnto(drawn);
    EXPECT_EQ(drawn, Background({16, 16}));
}

TEST(LampStatic, BlinkRunsAtTheCallersIntervalAndFlashAt555Ms) {
    for (const unsigned interval : {50u, 120u, 1000u}) {
        CLampStatic lamp;
        lamp.StartBlink(interval);
        EXPECT_EQ(lamp.TimerInterval(CLampStatic::TIMER_BLINK), interval);
        EXPECT_EQ(lamp.TimerInterval(CLampStatic::TIMER_FLASH), 0u);
    }
    CLampStatic lamp;
    lamp.Flash();
    EXPECT_EQ(lamp.TimerInterval(CLampStatic::TIMER_FLASH), 555u);
    EXPECT_EQ(lamp.TimerInterval(CLampStatic::TIMER_BLINK), 0u);
}
