#include "imagery/Palettes.h"

#include <algorithm>
#include <cmath>

namespace {

// A slope as the float it was stored as; float division is correctly rounded, so this is the
// nearest float to num / den.
constexpr float Slope(int num, int den) {
    return static_cast<float>(num) / static_cast<float>(den);
}

// base + step * slope in double precision, truncated toward zero.
int Ramp(int base, int step, float slope) {
    const double value = base + step * static_cast<double>(slope);
    return std::clamp(static_cast<int>(std::trunc(value)), 0, 255);
}

int Fall(int base, int step, float slope) {
    const double value = base - step * static_cast<double>(slope);
    return std::clamp(static_cast<int>(std::trunc(value)), 0, 255);
}

// Two ramps that meet in the middle: entries 0..126 from the first, 127..254 from the second.
struct Channel {
    int lowBase;
    int lowSign; // +1 rises, -1 falls
    float lowSlope;
    int highBase;
    int highSign;
    float highSlope;
};

int ChannelValue(const Channel& c, int entry) {
    if (entry < 127)
        return c.lowSign > 0 ? Ramp(c.lowBase, entry, c.lowSlope) : Fall(c.lowBase, entry, c.lowSlope);
    const int j = entry - 127;
    return c.highSign > 0 ? Ramp(c.highBase, j, c.highSlope) : Fall(c.highBase, j, c.highSlope);
}

void LoadTwoRamps(const Channel& red, const Channel& green, const Channel& blue, ColorTable& table) {
    for (int i = 0; i <= 254; ++i)
        table[i] = qRgb(ChannelValue(red, i), ChannelValue(green, i), ChannelValue(blue, i));
}

} // namespace

ColorTable GreyRamp() {
    ColorTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

void LoadPalette(int index, ColorTable& table) {
    switch (index) {
    case PALETTE_INVERSE_GREY:
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(255 - i, 255 - i, 255 - i);
        break;
    case PALETTE_RED:
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, 0, 0);
        break;
    case PALETTE_GREEN:
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(0, i, 0);
        break;
    case PALETTE_BLUE:
        LoadTwoRamps({29, -1, Slope(29, 126), 0, +1, Slope(255, 127)},
                     {62, +1, Slope(62, 126), 124, +1, Slope(131, 127)},
                     {88, +1, Slope(107, 126), 195, +1, Slope(60, 127)}, table);
        break;
    case PALETTE_RUST:
        LoadTwoRamps({0, +1, Slope(161, 126), 161, +1, Slope(94, 127)},
                     {0, +1, Slope(45, 126), 45, +1, Slope(210, 127)},
                     {0, +1, Slope(4, 126), 4, -1, Slope(4, 127)}, table);
        break;
    case PALETTE_SOIL:
        LoadTwoRamps({90, +1, Slope(102, 126), 192, +1, Slope(63, 127)},
                     {65, +1, Slope(97, 126), 162, +1, Slope(41, 127)},
                     {44, +1, Slope(56, 126), 100, +1, Slope(101, 127)}, table);
        break;
    case PALETTE_MOSS:
        for (int i = 0; i < 256; ++i)
            table[i] =
                qRgb(Ramp(0, i, Slope(242, 254)), Ramp(0, i, Slope(232, 254)), Ramp(0, i, Slope(135, 254)));
        break;
    default: // Greyscale, and any index outside the menu
        table = GreyRamp();
        break;
    }
}
