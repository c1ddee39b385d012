#include "platform/DialogUnits.h"

#include <QFontMetricsF>

#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {7, 6, 4, 11},            // 10.5 rounds up
        {5, 6, 4, 8},             // 7.5
        {-7, 6, 4, -11},          // -10.5 rounds away from zero
        {7, -6, 4, -11},          //
        {7, 6, -4, -11},          //
        {39, 13, 8, 63},          // 63.375 rounds down
        {331, 13, 8, 538},        // 537.875 rounds up
        {0, 13, 8, 0},            //
        {1 << 30, 4, 8, 1 << 29}, // the product needs 33 bits
        {5, 6, 0, -1},            // no denominator
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(DialogUnits, EachCoordinateIsConvertedOnItsOwn) {
    // x and width round separately, so the width of a control does not depend on its place.
    EXPECT_EQ(MapDialogRect(QRect(7, 213, 331, 203)), QRect(11, 346, 497, 330));
    EXPECT_EQ(MapDialogRect(QRect(8, 7, 41, 34)), QRect(12, 11, 62, 55));
    EXPECT_EQ(MapDialogSize(QSize(345, 454)), QSize(518, 738));
    EXPECT_EQ(DialogUnitsToPixelsX(4), 6);
    EXPECT_EQ(DialogUnitsToPixelsY(8), 13);
}

TEST(DialogUnits, WindowsFacesAreDrawnWithLiberationSans) {
    const QFont dialog = DialogFont();
    EXPECT_EQ(QFontInfo(dialog).family(), QStringLiteral("Liberation Sans"));
    // Texts laid out for MS Sans Serif 8 fit: its average letter is one base unit wide.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double average = QFontMetricsF(dialog).horizontalAdvance(letters) / letters.size();
    EXPECT_NEAR(average, kDialogBaseUnitX, 0.5);

    const QFont arial = MakeFont(QStringLiteral("Arial"), 12, true);
    EXPECT_EQ(arial.pixelSize(), 16);
    EXPECT_TRUE(arial.bold());
    EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));

    // Qt keeps substitutes in lower case.
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("MS Sans Serif"))
                    .contains(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive));
    RegisterFontSubstitutions(); // again: no second entry
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Arial"))
                  .filter(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive)
                  .size(),
              1);
}

TEST(DialogUnits, PixelHeightsAreCellsPointSizesAreEms) {
    // Liberation Sans (Arial's metrics): ascent 1854 and descent 434 in a 2048 em, so a cell
    // of h pixels holds an em of h * 2048 / 2288, taken down to a whole pixel.
    struct Case {
        const char* what;
        QFont font;
        int em;
    };
    const Case cases[] = {
        {"Arial, cell 14", MakePixelFont(QStringLiteral("Arial"), 14), 12},                 // 12.53
        {"Arial, cell 16", MakePixelFont(QStringLiteral("Arial"), 16), 14},                 // 14.32
        {"MS Sans Serif, cell 20", MakePixelFont(QStringLiteral("MS Sans Serif"), 20), 17}, // 17.90
        {"Arial, em 20", MakePixelFont(QStringLiteral("Arial"), -20), 20},
        {"Arial, cell 0", MakePixelFont(QStringLiteral("Arial"), 0), 1},
        {"Arial 12 pt", MakeFont(QStringLiteral("Arial"), 12), 16},
        {"Arial 9 pt", MakeFont(QStringLiteral("Arial"), 9), 12},
        {"Arial 8.8 pt", MakePointFont(QStringLiteral("Arial"), 88), 12}, // 11.73
        {"Arial 7.5 pt", MakePointFont(QStringLiteral("Arial"), 75), 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.font.pixelSize(), c.em) << c.what;
    // Whatever the hinting makes of it, the cell asked for holds the text.
    for (int cell = 8; cell <= 40; ++cell) {
        const QFontMetricsF metrics(MakePixelFont(QStringLiteral("Arial"), cell));
        EXPECT_LE(metrics.ascent() + metrics.descent(), cell) << cell;
        EXPECT_GE(MakePixelFont(QStringLiteral("Arial"), cell).pixelSize(), cell * 2048 / 2288 - 1) << cell;
    }
}

} // namespace
