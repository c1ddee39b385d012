#include "controls/ShadeImage.h"

#include <QPainter>
#include <algorithm>

void ShadeImage::Create(int width, int height) {
    Clear();
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    stride_ = (width + 3) & ~3;
    bits_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
}

void ShadeImage::Clear() {
    width_ = height_ = stride_ = 0;
    bits_.clear();
    palette_.fill(qRgb(0, 0, 0));
}

void ShadeImage::SetPaletteEntry(int index, QRgb colour) {
    if (index >= 0 && index < 256)
        palette_[static_cast<std::size_t>(index)] = qRgb(qRed(colour), qGreen(colour), qBlue(colour));
}

void ShadeImage::BlendPalette(QRgb colour, int percent) {
    const int p = std::clamp(percent, 0, 100);
    const auto mix = [p](int channel, int target) { return (channel * (100 - p) + target * p) / 100; };
    for (QRgb& entry : palette_)
        entry = qRgb(mix(qRed(entry), qRed(colour)), mix(qGreen(entry), qGreen(colour)),
                     mix(qBlue(entry), qBlue(colour)));
}

void ShadeImage::SetPixel(int x, int y, std::uint8_t index) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    StoredRow(height_ - 1 - y)[x] = index;
}

std::uint8_t ShadeImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return StoredRow(height_ - 1 - y)[x];
}

void ShadeImage::Fill(std::uint8_t index) {
    std::fill(bits_.begin(), bits_.end(), index);
}

QImage ShadeImage::ToQImage() const {
    if (!HasPixels())
        return {};
    QImage image(width_, height_, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(palette_.begin(), palette_.end()));
    for (int y = 0; y < height_; ++y)
        std::copy_n(StoredRow(height_ - 1 - y), width_, image.scanLine(y));
    return image;
}

void ShadeImage::Draw(QPainter& painter, QPoint topLeft) const {
    if (HasPixels())
        painter.drawImage(topLeft, ToQImage());
}
