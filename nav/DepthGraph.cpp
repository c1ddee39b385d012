#include "nav/DepthGraph.h"

#include "platform/DialogUnits.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// A height in pixels is the character cell's, so the letters fit the rows given to them.
QFont ThinArial(int pixelHeight) {
    QFont font = MakePixelFont(QStringLiteral("Arial"), pixelHeight);
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    font.setWeight(QFont::Thin);
    return font;
}

// Altitudes only reach a label; still never a double beyond what a float holds.
float ToFloat(double value) {
    return std::isnan(value)
               ? static_cast<float>(value)
               : static_cast<float>(std::clamp(value, -CDepthGraph::kDepthLimit, CDepthGraph::kDepthLimit));
}

} // namespace

CDepthGraph::CDepthGraph() : scaleFont_(ThinArial(14)), labelFont_(ThinArial(16)) {}

CDepthGraph::~CDepthGraph() = default;

bool CDepthGraph::Create(QWidget* host, int left, int top, int right, int bottom) {
    if (host == nullptr)
        return false;
    host_ = host;
    placement_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const int w = right - left;
    const int h = bottom - top;
    picture_ = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    vesselX_ = static_cast<int>(std::floor(w - 120.0));
    top_ = 0;
    bottom_ = h;
    trail_.reserve(kHistory);
    created_ = true;
    Redraw();
    return true;
}

void CDepthGraph::Resize(int left, int top, int right, int bottom) {
    placement_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const int w = right - left;
    const int h = bottom - top;
    vesselX_ = static_cast<int>(std::floor(w - 120.0));
    bottom_ = top_ + h;
    if (created_ && picture_.size() != QSize(std::max(1, w), std::max(1, h)))
        picture_ = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    Redraw();
}

void CDepthGraph::ReleaseResources() {
    picture_ = QImage();
    std::vector<QPoint>().swap(trail_);
    created_ = false;
}

float CDepthGraph::History(std::size_t i) const {
    if (i >= count_)
        return 0.0f;
    return ring_[(newest_ + kHistory - i) % kHistory];
}

void CDepthGraph::AddSample(double depth, double altitude) {
    if (std::isnan(depth))
        return;
    depth = std::clamp(depth, -kDepthLimit, kDepthLimit);
    newest_ = (newest_ + 1) % kHistory;
    ring_[newest_] = static_cast<float>(depth);
    count_ = std::min(count_ + 1, kHistory);
    depth_ = static_cast<float>(depth);
    altitude_ = ToFloat(altitude);
    Page(depth);
    Redraw();
}

void CDepthGraph::Page(double depth) {
    const int h = placement_.height();
    if (bottom_ < depth) {
        top_ = static_cast<int>(depth); // toward zero
        bottom_ = top_ + h;
    } else if (top_ > depth) {
        const int d = static_cast<int>(depth);
        if (d - h < 0) {
            top_ = 0;
            bottom_ = h;
        } else {
            bottom_ = d;
            top_ = d - h;
        }
    }
}

void CDepthGraph::SetBackgroundColour(COLORREF colour) {
    background_ = colour;
    Redraw();
}
void CDepthGraph::SetDepthAxisColour(COLORREF colour) {
    axis_ = colour;
    Redraw();
}
void CDepthGraph::SetHistoryLineColour(COLORREF colour) {
    historyLine_ = colour;
    Redraw();
}
void CDepthGraph::SetCrossLinesColour(COLORREF colour) {
    crossLines_ = colour;
    Redraw();
}
void CDepthGraph::SetTextColour(COLORREF colour) {
    text_ = colour;
    Redraw();
}
void CDepthGraph::SetVesselColour(COLORREF colour) {
    if (colour != 0)
        vessel_ = colour;
    vesselFill_ = vessel_;
    Redraw();
}

void CDepthGraph::Redraw() {
    if (!created_ || picture_.isNull())
        return;
    if (host_ != nullptr && !host_->isVisible()) {
        stale_ = true;
        return;
    }
    const int w = picture_.width();
    const int h = placement_.height();
    picture_.fill(ToQColor(background_));
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Depth scale.
    p.setFont(scaleFont_);
    const QPen cross(ToQColor(crossLines_), 0, Qt::DotLine);
    const QPen tick(ToQColor(axis_), 0);
    bool seabed = false;
    for (int i = 0; i < h; ++i) {
        const long long d = static_cast<long long>(top_) + i;
        if (d % 25 == 0) {
            p.setPen(cross);
            p.drawLine(15, i, placement_.right() + 1, i);
            p.setPen(tick);
            p.drawLine(0, i, 10, i);
            const QStaticText& label = texts_.Get(QString::number(d), scaleFont_);
            p.fillRect(QRectF(QPointF(15, i - 5), label.size()), ToQColor(background_));
            p.setPen(ToQColor(text_));
            p.drawStaticText(QPointF(15, i - 5), label);
        }
        if (static_cast<double>(d) >= kMaxDepth) {
            p.fillRect(0, i, w, h, ToQColor(seabed_));
            seabed = true;
            break;
        }
    }
    if (!seabed) {
        p.setPen(QPen(ToQColor(axis_), 5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(0, 0, 0, h);
    }

    // Vessel: a hull 36 pixels long pointing right, tail fins at the left end. At the surface
    // and just before a page down its row would put part of it and a label outside the
    // picture, so the hull stays within the picture and the labels go where there is room.
    constexpr int kHullHalf = 9;
    const int depthRow = static_cast<int>(static_cast<double>(depth_) - top_);
    const int y = std::clamp(depthRow, kHullHalf, std::max(kHullHalf, h - 1 - kHullHalf));
    const int x0 = vesselX_;
    const QPoint hull[10] = {{x0, y},          {x0, y + 9},  {x0 + 3, y + 9},  {x0 + 6, y + 3},
                             {x0 + 30, y + 6}, {x0 + 36, y}, {x0 + 30, y - 6}, {x0 + 6, y - 3},
                             {x0 + 3, y - 9},  {x0, y - 9}};
    p.setPen(QPen(ToQColor(vesselOutline_), 0));
    p.setBrush(ToQColor(vesselFill_));
    p.drawPolygon(hull, 10);
    p.setBrush(Qt::NoBrush);
    p.setFont(labelFont_);
    const QString depthText = QString::asprintf("Depth = %.1f m", static_cast<double>(depth_));
    const QString altitudeText = QString::asprintf("Alt.    = %.1f m", static_cast<double>(altitude_));
    const QFontMetrics metrics(labelFont_, &picture_);
    const int lineHeight = metrics.height();
    int depthTop = y - 26;
    int altitudeTop = y + kHullHalf;
    if (depthTop < 0) { // no room above the hull: both below it
        depthTop = altitudeTop;
        altitudeTop += lineHeight;
    } else if (altitudeTop + lineHeight > h) { // none below it: both above
        altitudeTop = depthTop;
        depthTop -= lineHeight;
    }
    auto label = [&](int ly, const QString& text) {
        // Never past the right or bottom edge while the picture is large enough for the text.
        const int lx = std::max(0, std::min(x0, w - metrics.horizontalAdvance(text)));
        ly = std::max(0, std::min(ly, h - lineHeight));
        const QStaticText& laidOut = labels_.Get(text, labelFont_);
        p.fillRect(QRectF(QPointF(lx, ly), laidOut.size()), ToQColor(background_));
        p.setPen(ToQColor(text_));
        p.drawStaticText(QPointF(lx, ly), laidOut);
    };
    label(depthTop, depthText);
    label(altitudeTop, altitudeText);

    // Trail, newest at the vessel's tail.
    trail_.clear();
    if (count_ >= 2) {
        for (std::size_t i = 0; i < count_; ++i) {
            const float sample = History(i);
            int ty = 0;
            if (top_ > sample)
                ty = 0;
            else if (bottom_ < sample)
                ty = h + 1;
            else
                ty = static_cast<int>(std::floor(sample)) - top_;
            trail_.push_back(QPoint(vesselX_ - 2 * static_cast<int>(i), ty));
        }
        // The 2-pixel line as two 1-pixel lines a pixel apart: the same look at a fraction of the cost.
        // Only the part left of the picture's edge costs nothing to leave out: the first point at
        // x < 0 ends what is drawn.
        std::size_t drawn = trail_.size();
        for (std::size_t i = 0; i < trail_.size(); ++i)
            if (trail_[i].x() < 0) {
                drawn = i + 1;
                break;
            }
        p.setPen(QPen(ToQColor(historyLine_), 0));
        p.drawPolyline(trail_.data(), static_cast<int>(drawn));
        p.translate(0, 1);
        p.drawPolyline(trail_.data(), static_cast<int>(drawn));
        p.translate(0, -1);
    }
    p.end();
    stale_ = false;
    ++redraws_;
    if (host_ != nullptr)
        host_->update(placement_);
}
