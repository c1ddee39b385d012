#include "imagery/WaterfallViewport.h"

#include <algorithm>
#include <cmath>

namespace {

int UsableZoom(int zoom) {
    return zoom == 2 || zoom == 4 ? zoom : 1;
}

} // namespace

void CWaterfallViewport::SetZoom(int zoom, double first) {
    zoom_ = UsableZoom(zoom);
    const double last = 1.0 - 1.0 / zoom_;
    first_ = std::isfinite(first) ? std::clamp(first, 0.0, last) : 0.0;
}

std::uint32_t CWaterfallViewport::VisibleLines() const {
    const int along = AlongPixels();
    return along > 0 ? static_cast<std::uint32_t>((along + zoom_ - 1) / zoom_) : 0;
}

std::optional<CWaterfallViewport::Cell> CWaterfallViewport::At(const QPointF& point) const {
    if (area_.isEmpty() || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    // The pixel's centre, from the area's corner.
    const double x = std::floor(point.x()) + 0.5 - area_.left();
    const double y = std::floor(point.y()) + 0.5 - area_.top();
    if (x < 0 || y < 0 || x >= area_.width() || y >= area_.height())
        return std::nullopt;
    const double along = orientation_ == 3 ? area_.width() - x : y;
    const double across = orientation_ == 3 ? y : x;
    const auto behind = static_cast<std::uint64_t>(along / zoom_);
    if (behind >= top_)
        return std::nullopt;
    return Cell{top_ - behind, first_ + across / (AcrossPixels() * static_cast<double>(zoom_))};
}

std::optional<QPointF> CWaterfallViewport::PointOf(std::uint64_t serial, double share) const {
    if (area_.isEmpty() || serial == 0 || serial > top_ || !std::isfinite(share))
        return std::nullopt;
    const double along = (static_cast<double>(top_ - serial) + 0.5) * zoom_;
    const double across = (share - first_) * AcrossPixels() * zoom_;
    if (along >= AlongPixels() || across < 0 || across >= AcrossPixels())
        return std::nullopt;
    if (orientation_ == 3)
        return QPointF(area_.left() + area_.width() - along, area_.top() + across);
    return QPointF(area_.left() + across, area_.top() + along);
}

CWaterfallViewport::ZoomAbout CWaterfallViewport::ZoomedAbout(const QPointF& point, int zoom,
                                                              std::uint64_t newest) const {
    ZoomAbout result;
    result.zoom = UsableZoom(zoom);
    result.top = top_;
    result.first = first_;
    const std::optional<Cell> cell = At(point);
    if (!cell)
        return result;
    const double x = std::floor(point.x()) + 0.5 - area_.left();
    const double y = std::floor(point.y()) + 0.5 - area_.top();
    const double along = orientation_ == 3 ? area_.width() - x : y;
    const double across = orientation_ == 3 ? y : x;
    const double last = 1.0 - 1.0 / result.zoom;
    result.first =
        std::clamp(cell->share - across / (AcrossPixels() * static_cast<double>(result.zoom)), 0.0, last);
    const auto behind = static_cast<std::uint64_t>(along / result.zoom);
    result.top = std::clamp<std::uint64_t>(cell->serial + behind, 1, std::max<std::uint64_t>(newest, 1));
    return result;
}
