#pragma once
// Small helpers shared by the widget tests of the platform layer.

#include <QImage>
#include <cstdint>

namespace widget_test {

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

inline std::uint32_t RefAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

} // namespace widget_test
