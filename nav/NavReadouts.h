#pragma once
// The twelve values of the data table as text, from one navigation block: names, order and
// formats. Angular rates and the east and north rates are multiplied by the displays' radians-to-
// degrees factor; the rest are shown as stored. Formatting never converts to an integer, so any
// value, NaN and infinity included, gives a text of bounded length.

#include <QString>
#include <array>
#include <cstdint>

class CNavReadouts {
public:
    static constexpr int kCount = 12;

    // In window order: left column, right column, row by row.
    static const std::array<QString, kCount>& Names();
    static std::array<QString, kCount> Texts(const std::uint8_t* navBlock);
};
