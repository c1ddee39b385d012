// The heading tape: which degree lies where, across north and at any width, its marks and
// colours, and the heading window's handling of the record.

#include "NavTestSupport.h"
#include "controls/ColorLabel.h"
#include "nav/HeadingDial.h"
#include "nav/HeadingDlg.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using nav_test::CountOf;
using nav_test::NavRecord;
using nav_test::Pixel;

TEST(HeadingDial, TheCentreColumnIsTheHeadingAcrossNorth) {
    struct Case {
        int width, heading;
        int pixelsPerDegree; // whole part of (width + 60) / 45, at least 2
    };
    const Case cases[] = {{321, 0, 8},   {321, 1, 8},  {321, 359, 8}, {321, 57, 8},
                          {321, 360, 8}, {321, -1, 8}, {10, 0, 2},    {1000, 180, 23}};
    for (const Case& c : cases) {
        const CHeadingDial::Layout l = CHeadingDial::LayoutFor(c.width, c.heading);
        EXPECT_EQ(l.pixelsPerDegree, c.pixelsPerDegree) << c.width;
        const int expected = ((c.heading % 360) + 360) % 360;
        EXPECT_EQ(l.DegreeAt(l.halfSpan), expected) << c.heading;
        EXPECT_EQ(l.centreX, -30 + l.halfSpan * l.pixelsPerDegree);
        // Degrees increase to the right, through 359 to 0.
        EXPECT_EQ(l.DegreeAt(l.halfSpan - 1), (expected + 359) % 360) << c.heading;
        EXPECT_EQ(l.DegreeAt(l.halfSpan + 1), (expected + 1) % 360) << c.heading;
    }
    // Near north: 340 to 359 left of the centre line, 0, 1, 2 right of it.
    const CHeadingDial::Layout north = CHeadingDial::LayoutFor(321, 0);
    EXPECT_EQ(north.DegreeAt(north.halfSpan - 20), 340);
    EXPECT_EQ(north.DegreeAt(north.halfSpan + 2), 2);
}

TEST(HeadingDial, MarksLabelsAndTheCentreLine) {
    QImage tape(321, 55, QImage::Format_RGB32);
    CHeadingDial::Draw(tape, 40);
    const CHeadingDial::Layout l = CHeadingDial::LayoutFor(321, 40);
    // The blue centre line from top to bottom.
    EXPECT_EQ(Pixel(tape, l.centreX, 5), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(tape, l.centreX, 50), RGB(0, 0, 255));
    // Two pixels wide, all the way down.
    for (int y : {0, 5, 27, 54})
        EXPECT_EQ(CountOf(tape, QRect(0, y, tape.width(), 1), RGB(0, 0, 255)), 2) << y;
    auto columnOf = [&](int degree) { return -30 + (l.halfSpan + degree - 40) * l.pixelsPerDegree; };
    const int textTop = 55 / 2 - 12, textBottom = 55 / 2 + 12;
    auto red = [&](int degree) {
        return CountOf(tape, QRect(columnOf(degree) - 12, textTop, 24, textBottom - textTop), RGB(255, 0, 0));
    };
    // 45 carries a large red label; 30 (a multiple of 15) a black one.
    EXPECT_GT(red(45), 5);
    EXPECT_EQ(red(30), 0);
    // Every multiple of 5 has a label, also those that are not multiples of 10 or 15; a degree
    // between two labels has none.
    auto inked = [&](int degree, int halfWidth) {
        int n = 0;
        for (int y = textTop; y < textBottom; ++y)
            for (int x = columnOf(degree) - halfWidth; x < columnOf(degree) + halfWidth; ++x)
                n += Pixel(tape, x, y) != RGB(255, 255, 255) ? 1 : 0;
        return n;
    };
    EXPECT_GT(inked(35, 8), 5);
    EXPECT_GT(inked(55, 8), 5);
    EXPECT_EQ(inked(42, 2), 0);
    // Marks: the one at 50 (a multiple of 10) reaches further down than the one at 41.
    auto reach = [&](int degree) {
        int y = 0;
        while (y < 55 && Pixel(tape, columnOf(degree), y) == RGB(0, 0, 0))
            ++y;
        return y;
    };
    EXPECT_GT(reach(50), reach(55));
    EXPECT_GT(reach(55), reach(41));
    EXPECT_EQ(reach(41), 55 / 8 + 1);
}

TEST(HeadingDial, NumbersAtTheEndsAreWholeOrLeftOut) {
    // The window's tape (214 x 37 units): at any heading, the letter rows just inside the frame
    // are blank, where a number cut by the frame would leave its part.
    QImage tape(321, 60, QImage::Format_RGB32);
    const int textTop = 60 / 2 - 8, textBottom = 60 / 2 + 8;
    for (int heading = 0; heading < 360; heading += 3) {
        CHeadingDial::Draw(tape, heading);
        for (const int x : {1, 2, tape.width() - 3, tape.width() - 2})
            EXPECT_EQ(CountOf(tape, QRect(x, textTop, 1, textBottom - textTop), RGB(255, 255, 255)),
                      textBottom - textTop)
                << "heading " << heading << ", column " << x;
        // Numbers still fill the tape between its ends.
        int inked = 0;
        for (int y = textTop; y < textBottom; ++y)
            for (int x = 3; x < tape.width() - 3; ++x)
                inked +=
                    Pixel(tape, x, y) != RGB(255, 255, 255) && Pixel(tape, x, y) != RGB(0, 0, 255) ? 1 : 0;
        EXPECT_GT(inked, 200) << "heading " << heading;
    }
}

TEST(HeadingDial, MarksStayInStepAcrossNorth) {
    // Heading 355 on a 321-pixel tape: north lies 5 columns right of the centre line. After 359
    // comes 0, never a mark for 360, so every mark past north keeps its own length.
    QImage tape(321, 55, QImage::Format_RGB32);
    CHeadingDial::Draw(tape, 355);
    const CHeadingDial::Layout l = CHeadingDial::LayoutFor(321, 355);
    auto reach = [&](int degree) {
        const int offset = (degree - 355 + 540) % 360 - 180; // columns right of the centre line
        const int x = -30 + (l.halfSpan + offset) * l.pixelsPerDegree;
        int y = 0;
        while (y < 55 && Pixel(tape, x, y) == RGB(0, 0, 0))
            ++y;
        return y;
    };
    const int shortMark = 55 / 8 + 1, middleMark = 55 / 5 + 1;
    const int longMark = reach(350);
    EXPECT_GT(longMark, middleMark);
    struct Case {
        int degree, length;
    };
    const Case cases[] = {{359, shortMark}, {0, longMark},  {1, shortMark},  {4, shortMark},
                          {5, middleMark},  {10, longMark}, {11, shortMark}, {15, middleMark}};
    for (const Case& c : cases)
        EXPECT_EQ(reach(c.degree), c.length) << c.degree;
}

TEST(HeadingDlg, TapeDegreesFromTheRadiansField) {
    EXPECT_EQ(CHeadingDlg::TapeDegrees(1.0f), 57);
    EXPECT_EQ(CHeadingDlg::TapeDegrees(0.0f), 0);
    EXPECT_EQ(CHeadingDlg::TapeDegrees(-0.01f), -1); // floor, then brought into a turn by the tape
    EXPECT_EQ(CHeadingDlg::TapeDegrees(6.28f), 359);
    // No heading to show: the tape stays; far beyond a turn: within one turn.
    EXPECT_FALSE(CHeadingDlg::TapeDegrees(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(CHeadingDlg::TapeDegrees(std::numeric_limits<float>::infinity()));
    for (float huge : {1.0e30f, -1.0e9f, 3.0e38f}) {
        const auto d = CHeadingDlg::TapeDegrees(huge);
        ASSERT_TRUE(d) << huge;
        EXPECT_LT(std::abs(*d), 360) << huge;
    }
}

TEST(HeadingDlg, RateLabelShowsTheUnitUntilTheFirstRecordThenTheBareValue) {
    CHeadingDlg window;
    ASSERT_TRUE(window.Create());
    window.ShowWindow(SW_SHOW);
    EXPECT_EQ(window.RateLabel()->GetWindowText(), QStringLiteral("0 deg/s"));
    EXPECT_EQ(window.RateLabel()->GetBkColor(), RGB(0, 0, 0));
    EXPECT_EQ(window.RateLabel()->GetTextColor(), RGB(0, 235, 55));
    EXPECT_EQ(window.Dial()->Style(), 2);
    NavRecord r;
    r.Set<float>(navfields::kHeading, 1.0f).Set<float>(navfields::kHeadingRate, 0.0262f);
    window.UpdateNav(r.Nav());
    EXPECT_EQ(window.Dial()->Heading(), 57);
    EXPECT_EQ(window.RateLabel()->GetWindowText(), QStringLiteral("0.03"));
    // A NaN heading leaves the tape where it was.
    r.Set<float>(navfields::kHeading, std::numeric_limits<float>::quiet_NaN());
    window.UpdateNav(r.Nav());
    EXPECT_EQ(window.Dial()->Heading(), 57);
    // Hidden, a record redraws nothing.
    window.ShowWindow(SW_HIDE);
    const std::uint64_t before = window.Dial()->Redraws();
    r.Set<float>(navfields::kHeading, 2.0f);
    window.UpdateNav(r.Nav());
    EXPECT_EQ(window.Dial()->Redraws(), before);
    EXPECT_EQ(window.Dial()->Heading(), 114);
}

} // namespace
