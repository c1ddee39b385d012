#include "imagery/Palettes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

struct Entry {
    int palette;
    int index;
    int r, g, b;
};

// The entries that show the rounding: a slope held as a float lands either side of a whole number.
TEST(Palettes, TellingEntries) {
    const Entry entries[] = {
        {PALETTE_BLUE, 0, 29, 62, 88},      {PALETTE_BLUE, 126, 0, 124, 194},
        {PALETTE_BLUE, 127, 0, 124, 195},   {PALETTE_BLUE, 254, 254, 254, 255},
        {PALETTE_RUST, 126, 161, 45, 4},    {PALETTE_RUST, 254, 255, 255, 0},
        {PALETTE_SOIL, 0, 90, 65, 44},      {PALETTE_SOIL, 126, 192, 161, 100},
        {PALETTE_SOIL, 127, 192, 162, 100}, {PALETTE_SOIL, 254, 255, 202, 200},
        {PALETTE_MOSS, 127, 121, 115, 67},  {PALETTE_MOSS, 254, 242, 231, 134},
        {PALETTE_MOSS, 255, 242, 232, 135},
    };
    for (const Entry& e : entries) {
        ColorTable table = GreyRamp();
        LoadPalette(e.palette, table);
        EXPECT_EQ(table[e.index], qRgb(e.r, e.g, e.b)) << "palette " << e.palette << " entry " << e.index;
    }
}

// Each channel of the two-ramp tables: base + sign * i * slope below 127, base + sign * j * slope
// from 127 on (j = i - 127), with the slopes as the stored floats read back as doubles.
struct Ramp {
    double lowBase, lowSlope, highBase, highSlope;
};
struct TwoRampPalette {
    int palette;
    Ramp red, green, blue;
};

int Expected(const Ramp& ramp, int i) {
    const double v = i < 127 ? ramp.lowBase + i * ramp.lowSlope : ramp.highBase + (i - 127) * ramp.highSlope;
    return static_cast<int>(v); // truncation toward zero
}

TEST(Palettes, TwoRampTablesFollowTheirStoredSlopes) {
    const TwoRampPalette palettes[] = {
        {PALETTE_BLUE,
         {29, -0.230158731341362, 0, 2.007874011993408},
         {62, 0.4920634925365448, 124, 1.0314960479736328},
         {88, 0.8492063283920288, 195, 0.4724409580230713}},
        {PALETTE_RUST,
         {0, 1.2777777910232544, 161, 0.7401574850082397},
         {0, 0.3571428656578064, 45, 1.6535433530807495},
         {0, 0.0317460335791111, 4, -0.031496062874794006}},
        {PALETTE_SOIL,
         {90, 0.8095238208770752, 192, 0.4960629940032959},
         {65, 0.7698412537574768, 162, 0.32283464074134827},
         {44, 0.4444444477558136, 100, 0.7952755689620972}},
    };
    for (const TwoRampPalette& p : palettes) {
        ColorTable table{};
        table.fill(qRgb(1, 2, 3));
        LoadPalette(p.palette, table);
        for (int i : {0, 1, 37, 100, 125, 126, 127, 128, 200, 253, 254})
            EXPECT_EQ(table[i], qRgb(Expected(p.red, i), Expected(p.green, i), Expected(p.blue, i)))
                << "palette " << p.palette << " entry " << i;
        EXPECT_EQ(table[255], qRgb(1, 2, 3)) << "palette " << p.palette << " must leave entry 255";
    }
}

TEST(Palettes, SingleRuleTables) {
    const int palettes[] = {
        PALETTE_GREYSCALE, PALETTE_INVERSE_GREY, PALETTE_RED, PALETTE_GREEN, PALETTE_MOSS, 8, -1};
    for (int palette : palettes) {
        ColorTable table{};
        table.fill(qRgb(1, 2, 3));
        LoadPalette(palette, table);
        for (int i = 0; i < 256; ++i) {
            QRgb expected = qRgb(i, i, i);
            if (palette == PALETTE_INVERSE_GREY)
                expected = qRgb(255 - i, 255 - i, 255 - i);
            else if (palette == PALETTE_RED)
                expected = qRgb(i, 0, 0);
            else if (palette == PALETTE_GREEN)
                expected = qRgb(0, i, 0);
            else if (palette == PALETTE_MOSS)
                expected = qRgb(int(i * 0.9527559280395508), int(i * 0.913385808467865),
                                int(i * 0.5314960479736328));
            ASSERT_EQ(table[i], expected) << "palette " << palette << " entry " << i;
        }
    }
}

} // namespace
