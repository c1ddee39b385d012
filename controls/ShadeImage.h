#pragma once
// An 8-bit palette image laid out as a device-independent bitmap: rows of Width() bytes padded to
// a multiple of 4, the bottom row stored first, and a 256-entry palette. The shaded button keeps
// its faces in these and recolours a face by changing its palette alone.

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

class ShadeImage {
public:
    // Replaces size, pixels (all index 0) and palette (all black). A non-positive size leaves
    // the image empty.
    void Create(int width, int height);
    void Clear();

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    bool HasPixels() const { return !bits_.empty(); }

    void SetPaletteEntry(int index, QRgb colour);
    QRgb PaletteEntry(int index) const { return palette_[static_cast<std::size_t>(index & 0xFF)]; }
    // Moves every palette entry toward colour: channel = (channel x (100 - p) + colour x p) / 100.
    // percent is clamped to 0..100.
    void BlendPalette(QRgb colour, int percent);

    // y counts from the top; positions outside the image are ignored.
    void SetPixel(int x, int y, std::uint8_t index);
    std::uint8_t Pixel(int x, int y) const; // 0 outside
    void Fill(std::uint8_t index);
    // Stored row j, counted from the bottom of the picture (row 0 is the bottom row).
    std::uint8_t* StoredRow(int j) { return bits_.data() + static_cast<std::size_t>(j) * stride_; }
    const std::uint8_t* StoredRow(int j) const {
        return bits_.data() + static_cast<std::size_t>(j) * stride_;
    }
    const std::vector<std::uint8_t>& Bits() const { return bits_; }

    void CopyFrom(const ShadeImage& other) { *this = other; }

    // The picture top row first, as Qt draws it; null when empty.
    QImage ToQImage() const;
    // One-to-one at topLeft, no scaling.
    void Draw(QPainter& painter, QPoint topLeft) const;

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint8_t> bits_;
    std::array<QRgb, 256> palette_{};
};
