#include "imagery/WaterfallImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Percent is scaled by 0.01 held as a float, which is why 100 % contrast gives 126, not 127.
constexpr double kPercent = static_cast<double>(0.01f);
// Any larger brightness or contrast already saturates the mapping; the cap only keeps the
// conversion to int defined for absurd percentages.
constexpr double kLevelCap = 1 << 20;

int LevelFromPercent(unsigned percent, int span) {
    const double level = std::floor(percent * kPercent * span);
    return static_cast<int>(std::min(level, kLevelCap));
}

// Samples of the group starting at src, count > 0.
std::uint8_t GroupValue(const std::uint8_t* src, std::uint32_t count, int mode) {
    switch (mode) {
    case CWaterfallImage::SCALING_MEAN: {
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            sum += src[i];
        // Integer division truncates exactly as the double quotient does for these magnitudes.
        return static_cast<std::uint8_t>(sum / count);
    }
    case CWaterfallImage::SCALING_PEAK: {
        std::uint8_t peak = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            peak = std::max(peak, src[i]);
        return peak;
    }
    default: { // RMS
        std::uint64_t squares = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            squares += std::uint32_t{src[i]} * src[i];
        return static_cast<std::uint8_t>(std::sqrt(static_cast<double>(squares) / count));
    }
    }
}

// One line of n samples into a row of w pixels: copy, stretch or reduce. Both follow a running
// sum, so pixel i of a stretch is sample floor(i n / w) and every reduce gives exactly w pixels;
// the reduce takes each group's length in one step instead of testing the sum per sample.
} // namespace

void CWaterfallImage::ResampleLine(const std::uint8_t* src, std::uint32_t n, std::uint8_t* dst,
                                   std::uint32_t w, int mode) {
    if (n == 0 || w == 0)
        return;
    if (n == w) {
        std::memcpy(dst, src, n);
        return;
    }
    if (n < w) {
        std::uint64_t sum = 0;
        std::uint32_t pos = 0;
        for (std::uint32_t i = 0; i < w; ++i) {
            dst[i] = src[pos];
            sum += n;
            if (sum >= w) {
                ++pos;
                sum -= w;
            }
        }
        return;
    }
    if (mode < CWaterfallImage::SCALING_MEAN || mode > CWaterfallImage::SCALING_RMS)
        return;
    // Each sample adds w to the sum; a group closes when the sum reaches n, which then comes off.
    // The sum stays below w between groups, so a group is n / w samples or one more.
    const std::uint32_t shortGroup = n / w;
    std::uint64_t sum = 0;
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i < w; ++i) {
        const std::uint32_t count = sum + std::uint64_t{shortGroup} * w >= n ? shortGroup : shortGroup + 1;
        sum = sum + std::uint64_t{count} * w - n;
        dst[i] = GroupValue(src + j, std::min(count, n - j), mode);
        j += count;
    }
}

namespace {

// Nearest source index for an image coordinate, kept inside 0..limit-1.
std::uint32_t Nearest(double coord, std::uint32_t limit) {
    const double cell = std::floor(coord);
    if (cell <= 0)
        return 0;
    if (cell >= limit - 1.0)
        return limit - 1;
    return static_cast<std::uint32_t>(cell);
}

// The map from the picture as an upright bitmap (stride x rows, its top row first) onto the
// drawing area: the bitmap's upper-left, upper-right and lower-left corners go to p0, p1, p2.
QTransform BitmapToScreen(int orientation, const QRect& area, std::uint32_t stride, std::uint32_t rows) {
    const double left = area.left(), top = area.top();
    const double right = left + area.width(), bottom = top + area.height();
    QPointF p0{left, top}, p1{right, top}, p2{left, bottom};
    if (orientation == 2) {
        p0 = {right, top};
        p1 = {right, bottom};
        p2 = {left, top};
    } else if (orientation == 3) {
        p0 = {left, top};
        p1 = {left, bottom};
        p2 = {right, top};
    }
    const QPointF across = (p1 - p0) / stride, down = (p2 - p0) / rows;
    return QTransform(across.x(), across.y(), down.x(), down.y(), p0.x(), p0.y());
}

} // namespace

CWaterfallImage::CWaterfallImage() : historyLines_(DefaultHistoryLines()) {
    RebuildMap();
}

std::uint32_t CWaterfallImage::DefaultHistoryLines() {
    if (qGuiApp) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int height = screen->availableGeometry().height();
            if (height > 0)
                return static_cast<std::uint32_t>(height);
        }
    }
    return 1024;
}

int CWaterfallImage::BrightnessFromPercent(unsigned percent) {
    return LevelFromPercent(percent, 256);
}

int CWaterfallImage::ContrastFromPercent(unsigned percent) {
    return LevelFromPercent(percent, 127);
}

std::uint8_t CWaterfallImage::MapValue(int raw, int brightness, int contrast) {
    const int s = std::clamp(raw + brightness, 0, 255);
    const int lo = contrast, hi = 255 - contrast;
    if (s < lo)
        return 0;
    if (s >= hi)
        return 255;
    // Half the range on purpose: values below hi map to 0..127 and hi and above to 255. The
    // scale is held as a float, the product formed in double.
    const float scale = 127.5f / static_cast<float>(hi - lo);
    return static_cast<std::uint8_t>(std::floor((s - lo) * static_cast<double>(scale)));
}

void CWaterfallImage::Create(QWidget* host, QWidget* placeholder, std::uint32_t maxLineBytes,
                             std::uint32_t historyLines, std::uint32_t redrawInterval, int orientation) {
    if (!host) {
        status_ = STATUS_NO_HOST;
        return;
    }
    ReleaseResources();
    host_ = host;
    placeholder_ = placeholder;
    if (maxLineBytes != 0)
        maxLineBytes_ = maxLineBytes;
    if (historyLines != 0)
        historyLines_ = historyLines;
    if (redrawInterval != 0)
        redrawInterval_ = redrawInterval;
    orientation_ = orientation >= 0 && orientation <= 3 ? orientation : 0;

    const QRect area = DrawingArea();
    if (!raw_.SetUp(orientation_)) {
        status_ = STATUS_HEADER;
    } else if (!raw_.Allocate(area.width(), area.height())) {
        status_ = STATUS_PIXELS;
    } else if (!history_.SetUp(maxLineBytes_, historyLines_)) {
        status_ = STATUS_HISTORY;
        return;
    } else {
        try {
            reduced_.assign(maxLineBytes_, 0);
        } catch (const std::bad_alloc&) {
            history_.Release();
            status_ = STATUS_HISTORY;
            return;
        }
    }
    if (!display_.SetUp(orientation_))
        status_ = STATUS_HEADER;
    else if (!display_.Allocate(area.width(), area.height()))
        status_ = STATUS_PIXELS;
}

bool CWaterfallImage::AddLine(const std::uint8_t* data, std::uint32_t length) {
    if (!data || length == 0)
        return false;
    if (length > maxLineBytes_ && reduced_.size() == maxLineBytes_) {
        // Longer than a history slot: reduced to a slot's length by the window's scaling rule,
        // as every row is reduced to the picture's width. An unknown rule gives a dark line,
        // as it gives a dark row.
        std::fill(reduced_.begin(), reduced_.end(), std::uint8_t{0});
        ResampleLine(data, length, reduced_.data(), maxLineBytes_, scaling_);
        data = reduced_.data();
        length = maxLineBytes_;
    }
    const CLineHistory::Slot* line = history_.Push(data, length);
    if (!line) {
        status_ = STATUS_HISTORY;
        return false;
    }
    ++linesAdded_;
    raw_.Scroll();
    display_.Scroll();
    if (raw_.HasRows()) {
        ResampleInto(*line, raw_.Row(0));
        MapRow(0);
    }
    if (lineCounter_ == redrawInterval_) {
        Redraw();
        lineCounter_ = 0;
    }
    ++lineCounter_;
    return true;
}

void CWaterfallImage::ResampleInto(const CLineHistory::Slot& line, std::uint8_t* row) const {
    ResampleLine(line.data, line.length, row, raw_.Stride(), scaling_);
}

void CWaterfallImage::RebuildMap() {
    for (int v = 0; v < 256; ++v)
        map_[v] = MapValue(v, brightness_, contrast_);
}

void CWaterfallImage::MapRow(std::uint32_t k) {
    if (!display_.HasRows() || display_.Stride() != raw_.Stride() || k >= display_.Rows())
        return;
    const std::uint8_t* src = raw_.Row(k);
    std::uint8_t* dst = display_.Row(k);
    for (std::uint32_t x = 0; x < raw_.Stride(); ++x)
        dst[x] = map_[src[x]];
}

void CWaterfallImage::RemapAll() {
    if (!raw_.HasRows())
        return;
    const std::uint32_t rows = std::min(raw_.Rows(), display_.Rows());
    for (std::uint32_t k = 0; k < rows; ++k)
        MapRow(k);
}

QRect CWaterfallImage::DrawingArea() const {
    if (!host_)
        return {};
    if (placeholder_)
        return QRect(host_->mapFromGlobal(placeholder_->mapToGlobal(QPoint(0, 0))), placeholder_->size());
    return host_->rect();
}

void CWaterfallImage::Redraw() {
    if (RenderFrame())
        host_->update(DrawingArea());
}

bool CWaterfallImage::RenderFrame() {
    if (!host_ || !display_.HasRows())
        return false;
    const QRect area = DrawingArea();
    const QSize client = host_->size();
    if (frame_.size() != client) {
        frame_ = QImage(client, QImage::Format_RGB32);
        frame_.fill(Qt::black);
    }
    linesDrawn_ = linesAdded_;
    if (!Render(area)) {
        if (orientation_ >= 2)
            status_ = STATUS_BLIT;
        return false;
    }
    ++renders_;
    return true;
}

bool CWaterfallImage::Render(const QRect& area) {
    if (area.isEmpty() || frame_.isNull())
        return false;
    const std::uint32_t stride = display_.Stride(), rows = display_.Rows();
    bool invertible = false;
    const QTransform toBitmap = BitmapToScreen(orientation_, area, stride, rows).inverted(&invertible);
    if (!invertible)
        return false;
    const QRect visible = area & frame_.rect();
    if (visible.isEmpty())
        return true;

    // Orientation 0 is top-down, the others bottom-up: the bitmap's top row is then the oldest.
    const bool bottomUp = orientation_ != 0;
    auto bufferRow = [&](std::uint32_t bitmapRow) { return bottomUp ? rows - 1 - bitmapRow : bitmapRow; };
    const ColorTable& colors = display_.Colors();
    const auto width = static_cast<std::uint32_t>(visible.width());
    columnSource_.resize(width);
    auto frameRow = [&](int y) { return reinterpret_cast<QRgb*>(frame_.scanLine(y)) + visible.left(); };

    if (toBitmap.m12() == 0 && toBitmap.m21() == 0) {
        // Lines run across the screen: the frame column picks the sample, the frame row the line.
        for (std::uint32_t i = 0; i < width; ++i)
            columnSource_[i] = Nearest(
                toBitmap.m11() * (static_cast<double>(visible.left()) + i + 0.5) + toBitmap.dx(), stride);
        const QRgb* previous = nullptr;
        std::uint32_t previousRow = 0;
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const std::uint32_t row = bufferRow(Nearest(toBitmap.m22() * (y + 0.5) + toBitmap.dy(), rows));
            QRgb* dst = frameRow(y);
            if (previous && row == previousRow) {
                std::memcpy(dst, previous, width * sizeof(QRgb));
            } else {
                const std::uint8_t* src = display_.Row(row);
                for (std::uint32_t i = 0; i < width; ++i)
                    dst[i] = colors[src[columnSource_[i]]];
            }
            previous = dst;
            previousRow = row;
        }
        return true;
    }
    if (toBitmap.m11() == 0 && toBitmap.m22() == 0) {
        // Lines run down the screen: the frame column picks the line, the frame row the sample.
        for (std::uint32_t i = 0; i < width; ++i)
            columnSource_[i] =
                bufferRow(Nearest(
                    toBitmap.m12() * (static_cast<double>(visible.left()) + i + 0.5) + toBitmap.dy(), rows)) *
                stride;
        const std::uint8_t* pixels = display_.Row(0);
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const std::uint8_t* src = pixels + Nearest(toBitmap.m21() * (y + 0.5) + toBitmap.dx(), stride);
            QRgb* dst = frameRow(y);
            for (std::uint32_t i = 0; i < width; ++i)
                dst[i] = colors[src[columnSource_[i]]];
        }
        return true;
    }
    return false;
}

void CWaterfallImage::Paint(QPainter& painter) const {
    if (!frame_.isNull())
        painter.drawImage(QPoint(0, 0), frame_);
}

void CWaterfallImage::Resize() {
    if (!host_)
        return;
    const QRect area = DrawingArea();
    if (raw_.IsSetUp() && !raw_.Allocate(area.width(), area.height()))
        status_ = STATUS_PIXELS;
    if (display_.IsSetUp() && !display_.Allocate(area.width(), area.height()))
        status_ = STATUS_PIXELS;
    if (raw_.HasRows()) {
        // One line fewer than is stored goes back in: the oldest stored line stays out.
        const std::uint32_t n = history_.Count();
        for (std::uint32_t k = 0; k + 1 < n && k != raw_.Rows(); ++k)
            ResampleInto(*history_.GetRecent(k), raw_.Row(k));
    }
    RemapAll();
    Redraw();
}

void CWaterfallImage::SetRow(std::uint32_t k, const std::uint8_t* data, std::uint32_t length) {
    if (!data || length == 0 || !raw_.HasRows() || k >= raw_.Rows())
        return;
    ResampleLine(data, length, raw_.Row(k), raw_.Stride(), scaling_);
    MapRow(k);
}

void CWaterfallImage::Configure(int palette, int scaling) {
    SetPalette(palette);
    SetScaling(scaling);
}

void CWaterfallImage::SetPalette(int index) {
    LoadPalette(index, display_.Colors());
    Redraw();
}

void CWaterfallImage::SetBrightness(unsigned percent, bool redraw) {
    brightness_ = BrightnessFromPercent(percent);
    RebuildMap();
    if (redraw) {
        RemapAll();
        Redraw();
    }
}

void CWaterfallImage::SetContrast(unsigned percent, bool redraw) {
    contrast_ = ContrastFromPercent(percent);
    RebuildMap();
    if (redraw) {
        RemapAll();
        Redraw();
    }
}

void CWaterfallImage::ReleaseResources() {
    raw_.Release();
    display_.Release();
    history_.Release();
    reduced_ = {};
    frame_ = QImage();
    columnSource_ = {};
    host_ = nullptr;
    placeholder_ = nullptr;
}
