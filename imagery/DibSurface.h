#pragma once
// An 8-bit indexed picture with a 256-entry colour table, laid out as the waterfall needs it:
// each row is one sonar line of stride pixels, row 0 the newest. Stride and row count follow the
// orientation of the picture on screen (see Allocate).

#include "imagery/Palettes.h"

#include <QImage>
#include <cstdint>
#include <vector>

class CDibSurface {
public:
    CDibSurface() = default;
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    // Records the orientation and starts the colour table as the grey ramp. The header is plain
    // data here and cannot fail; the bool keeps the set-up steps of the engine in one shape.
    bool SetUp(int orientation);
    // Remakes the pixels, zero-filled, for a drawing area of width x height:
    //   orientations 0, 1: stride round4(width),  rows height   (lines are image rows)
    //   orientations 2, 3: stride round4(height), rows width    (lines are image columns)
    // The colour table is kept. False (and no pixels) when the buffer cannot be made.
    bool Allocate(int width, int height);
    // Frees the pixels and forgets the set-up.
    void Release();

    bool IsSetUp() const { return setUp_; }
    bool HasPixels() const { return hasPixels_; }
    // Rows exist to write into: pixels were made and the area was not empty.
    bool HasRows() const { return hasPixels_ && stride_ > 0 && rows_ > 0; }

    // Moves every row one on (the oldest falls off) and clears row 0.
    void Scroll();

    std::uint8_t* Row(std::uint32_t k) { return pixels_.data() + std::size_t{k} * stride_; }
    const std::uint8_t* Row(std::uint32_t k) const { return pixels_.data() + std::size_t{k} * stride_; }
    std::uint8_t Pixel(std::uint32_t x, std::uint32_t k) const { return Row(k)[x]; }
    std::size_t SizeBytes() const { return pixels_.size(); }

    int Orientation() const { return orientation_; }
    std::uint32_t Stride() const { return stride_; }
    std::uint32_t Rows() const { return rows_; }
    // The bitmap's dimensions as an indexed bitmap header would carry them: a negative height
    // means row 0 is the top row (orientation 0), a positive one that row 0 is the bottom row.
    std::int32_t BitmapWidth() const { return bitmapWidth_; }
    std::int32_t BitmapHeight() const { return bitmapHeight_; }

    const ColorTable& Colors() const { return colors_; }
    ColorTable& Colors() { return colors_; }

    // A QImage over the pixels (no copy) with this colour table, row 0 first; valid until the
    // pixels are remade. For inspection and saving a picture, not for drawing.
    QImage View() const;

private:
    std::vector<std::uint8_t> pixels_;
    ColorTable colors_ = GreyRamp();
    int orientation_ = 0;
    std::uint32_t stride_ = 0;
    std::uint32_t rows_ = 0;
    std::int32_t bitmapWidth_ = 0;
    std::int32_t bitmapHeight_ = 0;
    bool setUp_ = false;
    bool hasPixels_ = false;
};
