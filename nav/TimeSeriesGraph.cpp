#include "nav/TimeSeriesGraph.h"

#include "platform/DialogUnits.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// Far enough outside the 721 rows to be clipped, small enough for any pixel arithmetic.
constexpr float kRowLimit = 1000.0f;

int MaximisedWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? std::max(1, screen->availableGeometry().width()) : 1920;
}

} // namespace

CTimeSeriesGraph::CTimeSeriesGraph() : font_(MakePointFont(QStringLiteral("Arial"), 88)) {}

CTimeSeriesGraph::~CTimeSeriesGraph() = default;

bool CTimeSeriesGraph::Create(QWidget* host, QWidget* placeholder, std::uint32_t historyLength) {
    if (host == nullptr)
        return false;
    host_ = host;
    placeholder_ = placeholder != nullptr ? placeholder : host;
    RefreshPlacement();
    picture_ =
        QImage(std::max(1, placement_.width()), std::max(1, placement_.height()), QImage::Format_RGB32);
    const std::uint32_t n = historyLength != 0 ? historyLength : static_cast<std::uint32_t>(MaximisedWidth());
    if (n != capacity_) {
        // A new length keeps the newest samples that fit.
        for (History& h : histories_) {
            std::vector<float> ring(n);
            const std::size_t keep = std::min<std::size_t>(h.count, n);
            for (std::size_t i = 0; i < keep; ++i)
                ring[i] = h.At(h.count - keep + i);
            h.ring = std::move(ring);
            h.head = 0;
            h.count = keep;
        }
        capacity_ = n;
    }
    for (auto& buffer : points_)
        buffer.assign(capacity_, QPoint(0, 0));
    RedrawIfDue();
    return true;
}

void CTimeSeriesGraph::Resize(int left, int top, int right, int bottom) {
    placement_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QSize size(std::max(1, right - left), std::max(1, bottom - top));
    if (picture_.size() != size)
        picture_ = QImage(size, QImage::Format_RGB32);
    Redraw();
}

void CTimeSeriesGraph::ReleaseResources() {
    canvas_ = QImage();
    picture_ = QImage();
    for (auto& buffer : points_)
        std::vector<QPoint>().swap(buffer);
}

void CTimeSeriesGraph::AddSample(float value, int series) {
    if (series < 1 || series > kSeries || capacity_ == 0)
        return;
    fresh_ = false;
    History& h = histories_[series - 1];
    if (h.count == h.ring.size()) {
        h.ring[h.head] = value;
        h.head = (h.head + 1) % h.ring.size();
    } else {
        h.ring[(h.head + h.count) % h.ring.size()] = value;
        ++h.count;
    }
}

void CTimeSeriesGraph::SetSeriesColour(COLORREF colour, int series) {
    if (series >= 1 && series <= kSeries)
        colours_[series - 1] = colour;
    RedrawIfDue();
}

void CTimeSeriesGraph::SetBackgroundColour(COLORREF colour) {
    background_ = colour;
    RedrawIfDue();
}

void CTimeSeriesGraph::SetAxesColour(COLORREF colour) {
    axes_ = colour;
    RedrawIfDue();
}

void CTimeSeriesGraph::SetTextColour(COLORREF colour) {
    text_ = colour;
    RedrawIfDue();
}

void CTimeSeriesGraph::SetScale(int scale) {
    scale_ = scale;
    RedrawIfDue();
}

void CTimeSeriesGraph::SetRedrawInterval(std::uint32_t k) {
    interval_ = k;
    counter_ = 0;
}

void CTimeSeriesGraph::RedrawIfDue() {
    if (counter_ >= interval_) {
        Redraw();
        counter_ = 0;
    } else {
        ++counter_;
        fresh_ = false; // whatever asked for the redraw may have changed the state
    }
}

int CTimeSeriesGraph::RowOf(float value) {
    if (std::isnan(value))
        return kNoRow;
    const int v = static_cast<int>(std::clamp(value, -kRowLimit, kRowLimit)); // toward zero
    if (v == 0)
        return kZeroRow;
    return v > 0 ? 359 - 2 * v : 362 - 2 * v;
}

std::size_t CTimeSeriesGraph::SampleCount(int series) const {
    return series >= 1 && series <= kSeries ? histories_[series - 1].count : 0;
}

float CTimeSeriesGraph::Sample(int series, std::size_t i) const {
    if (series < 1 || series > kSeries || i >= histories_[series - 1].count)
        return 0.0f;
    return histories_[series - 1].At(i);
}

COLORREF CTimeSeriesGraph::SeriesColour(int series) const {
    return series >= 1 && series <= kSeries ? colours_[series - 1] : 0;
}

void CTimeSeriesGraph::RefreshPlacement() {
    if (placeholder_ == nullptr || host_ == nullptr)
        return;
    if (placeholder_ == host_) {
        placement_ = QRect(QPoint(0, 0), host_->size());
        return;
    }
    const QPoint topLeft =
        placeholder_->mapTo(host_->window(), QPoint(0, 0)) - host_->mapTo(host_->window(), QPoint(0, 0));
    placement_ = QRect(topLeft, placeholder_->size());
}

void CTimeSeriesGraph::Redraw() {
    if (!HasResources() || picture_.isNull())
        return;
    if (host_ != nullptr && !host_->isVisible()) {
        stale_ = true;
        return;
    }
    RenderCanvas();
    Compose();
    stale_ = false;
    fresh_ = true;
    ++redraws_;
    if (host_ != nullptr)
        host_->update(placement_);
}

void CTimeSeriesGraph::BandRows(int& first, int& last) const {
    // The band of +S .. -S: rows (180 - S) x 2 on, S x 4 + 2 rows high, within the canvas.
    const double s = std::clamp(static_cast<double>(scale_), -1.0e6, 1.0e6);
    const double top = (180.0 - s) * 2.0;
    const double height = s * 4.0 + 2.0;
    first = static_cast<int>(std::clamp(top, 0.0, static_cast<double>(kCanvasRows)));
    last = static_cast<int>(std::clamp(top + height, 0.0, static_cast<double>(kCanvasRows))) - 1;
}

void CTimeSeriesGraph::RenderCanvas() {
    const int w = picture_.width();
    if (canvas_.width() != w || canvas_.height() != kCanvasRows)
        canvas_ = QImage(w, kCanvasRows, QImage::Format_RGB32);
    // Only the rows the picture shows are drawn: the rest of the canvas is never looked at.
    int first = 0, last = -1;
    BandRows(first, last);
    if (last < first)
        return;
    const QRgb background = ToQColor(background_).rgb();
    for (int y = first; y <= last; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(canvas_.scanLine(y)), w, background);
    QPainter p(&canvas_);
    p.setClipRect(0, first, w, last - first + 1);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, 4, kCanvasRows, ToQColor(axes_)); // the 8-pixel axis centred on x = 0
    for (int s = 0; s < kSeries; ++s) {
        if (!shown[s])
            continue;
        const History& h = histories_[s];
        std::vector<QPoint>& pts = points_[s];
        const std::size_t count = std::min(h.count, pts.size());
        if (count == 0)
            continue;
        // Newest at W - 4, each older one 4 pixels further left; the oldest visible is at x >= -4.
        // Points further left are clipped anyway, so the line starts with the first of them.
        const std::size_t visible = std::min<std::size_t>(count, static_cast<std::size_t>(w / kStep + 2));
        const std::size_t first = count - visible;
        int x = w;
        for (std::size_t i = count; i-- > first;) {
            x -= kStep;
            pts[i] = QPoint(x, RowOf(h.At(i)));
        }
        // The 2-pixel pen as two 1-pixel lines a pixel apart: the same look, a fraction of the cost.
        const QColor colour = ToQColor(colours_[s]);
        p.setPen(QPen(colour, 0));
        // A sample without a row (NaN) breaks the line; the rest is drawn in runs.
        std::size_t runStart = first;
        for (std::size_t i = first; i <= count; ++i) {
            if (i == count || pts[i].y() == kNoRow) {
                const std::size_t length = i - runStart;
                if (length >= 2) {
                    p.drawPolyline(pts.data() + runStart, static_cast<int>(length));
                    p.translate(0, -1);
                    p.drawPolyline(pts.data() + runStart, static_cast<int>(length));
                    p.translate(0, 1);
                } else if (length == 1) {
                    p.drawPoint(pts[runStart]);
                    p.drawPoint(pts[runStart] - QPoint(0, 1));
                }
                runStart = i + 1;
            }
        }
    }
}

void CTimeSeriesGraph::Compose() {
    RefreshPlacement();
    const int w = picture_.width();
    const int h = picture_.height();
    // The band stretched onto the picture, one canvas row per picture row by nearest row (the
    // columns are one to one). Where a scale beyond the canvas leaves it: background.
    const double s = std::clamp(static_cast<double>(scale_), -1.0e6, 1.0e6);
    const double bandTop = (180.0 - s) * 2.0;
    const double bandHeight = s * 4.0 + 2.0;
    const QRgb background = ToQColor(background_).rgb();
    const int columns = std::min(w, canvas_.width());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        const double source = bandHeight > 0 ? bandTop + (y + 0.5) * bandHeight / h : -1.0;
        if (source >= 0 && source < kCanvasRows && columns > 0) {
            std::copy_n(reinterpret_cast<const QRgb*>(canvas_.constScanLine(static_cast<int>(source))),
                        columns, row);
            std::fill(row + columns, row + w, background);
        } else {
            std::fill_n(row, w, background);
        }
    }
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor axes = ToQColor(axes_);
    p.setPen(QPen(axes, 0));
    p.drawLine(0, h / 2, w, h / 2);
    const int m = h / 2 + 1;
    const int q = m / 2;
    const int y1 = m - q;
    const int y2 = m + q;
    p.drawLine(0, y1, 8, y1);
    p.drawLine(0, y2, 8, y2);
    p.setFont(font_);
    auto label = [&](int y, const QString& text) {
        const QStaticText& laidOut = texts_.Get(text, font_);
        const QSizeF size = laidOut.size();
        p.fillRect(QRectF(13, y - 7, size.width(), size.height()), ToQColor(background_));
        p.setPen(ToQColor(text_));
        p.drawStaticText(QPointF(13, y - 7), laidOut);
    };
    const double half = static_cast<double>(scale_) * 0.5;
    label(y1, QString::asprintf("%.1f", half));
    label(y2, QString::asprintf("-%.1f", half));
}
