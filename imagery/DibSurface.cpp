#include "imagery/DibSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::uint32_t Round4(int value) {
    return (static_cast<std::uint32_t>(std::max(value, 0)) + 3u) & ~3u;
}

} // namespace

bool CDibSurface::SetUp(int orientation) {
    orientation_ = orientation;
    colors_ = GreyRamp();
    setUp_ = true;
    return true;
}

bool CDibSurface::Allocate(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool linesAreRows = orientation_ == 0 || orientation_ == 1;
    const std::uint32_t stride = Round4(linesAreRows ? width : height);
    const std::uint32_t rows = static_cast<std::uint32_t>(linesAreRows ? height : width);
    hasPixels_ = false;
    try {
        pixels_.assign(std::size_t{stride} * rows, 0);
    } catch (const std::bad_alloc&) {
        pixels_ = {};
        stride_ = rows_ = 0;
        bitmapWidth_ = bitmapHeight_ = 0;
        return false;
    }
    stride_ = stride;
    rows_ = rows;
    bitmapWidth_ = static_cast<std::int32_t>(stride);
    bitmapHeight_ = orientation_ == 0 ? -static_cast<std::int32_t>(rows) : static_cast<std::int32_t>(rows);
    hasPixels_ = true;
    return true;
}

void CDibSurface::Release() {
    pixels_ = {};
    stride_ = rows_ = 0;
    bitmapWidth_ = bitmapHeight_ = 0;
    setUp_ = false;
    hasPixels_ = false;
}

void CDibSurface::Scroll() {
    if (!HasRows())
        return;
    std::memmove(Row(1), Row(0), std::size_t{stride_} * (rows_ - 1));
    std::memset(Row(0), 0, stride_);
}

QImage CDibSurface::View() const {
    if (!HasRows())
        return {};
    QImage image(pixels_.data(), static_cast<int>(stride_), static_cast<int>(rows_),
                 static_cast<qsizetype>(stride_), QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(colors_.begin(), colors_.end()));
    return image;
}
