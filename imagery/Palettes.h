#pragma once
// The eight colour tables of the waterfall pictures. Slopes are the single-precision values of
// their fractions, products are formed in double precision and truncated; the float slopes decide
// entries such as Blue 126 = (0, 124, 194), where the exact fractions would give 195.

#include <QRgb>
#include <array>

using ColorTable = std::array<QRgb, 256>;

enum PaletteIndex {
    PALETTE_GREYSCALE = 0,
    PALETTE_INVERSE_GREY = 1,
    PALETTE_RED = 2,
    PALETTE_GREEN = 3,
    PALETTE_BLUE = 4,
    PALETTE_RUST = 5,
    PALETTE_SOIL = 6,
    PALETTE_MOSS = 7,
};
constexpr int kPaletteCount = 8;

// Writes table `index` into `table`; an index outside 0..7 loads Greyscale. Blue, Rust and Soil
// end at entry 254 and leave entry 255 as it was.
void LoadPalette(int index, ColorTable& table);

// The starting table of every surface: entry i = (i, i, i).
ColorTable GreyRamp();
