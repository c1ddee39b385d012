#include "map/MapSurvey.h"

#include <algorithm>
#include <cmath>

CMapSurvey::CMapSurvey(double cellSize, std::size_t rawTileBudget)
    : mosaic_(std::make_unique<CSideScanMosaic>(cellSize, rawTileBudget)), rawTileBudget_(rawTileBudget) {}

bool CMapSurvey::EnsureProjection(const geo::GeoPoint& p) {
    if (!projection_) {
        projection_ = CMapProjection::ForFirstPosition(p);
    }
    return projection_.has_value();
}

void CMapSurvey::AddTrackPoint(double time, const geo::GeoPoint& p, bool breakBefore) {
    const MapPoint xy = projection_->Forward(p);
    if (!std::isfinite(xy.x) || !std::isfinite(xy.y)) {
        return;
    }
    track_.Add({time, p, xy, breakBefore || track_.Points().empty()});
}

void CMapSurvey::AddFix(const geo::NavFix& fix) {
    const geo::GeoPoint p{fix.latitude, fix.longitude};
    const auto verdict = fixFilter_.Offer(fix.time, p);
    if (verdict == CJumpFilter::Verdict::LeftOut || !EnsureProjection(p)) {
        return;
    }
    AddTrackPoint(fix.time, p, verdict == CJumpFilter::Verdict::KeptAfterBreak);
    vehicle_ = fix;
    if (std::isfinite(fix.time)) {
        lastFixTime_ = fix.time;
    }
}

bool CMapSurvey::AddLine(const geo::LineFacts& line, const std::uint8_t* samples) {
    if (!line.nav) {
        return false;
    }
    const geo::GeoPoint p{line.nav->latitude, line.nav->longitude};
    const auto verdict = lineFilter_.Offer(line.time, p);
    if (verdict == CJumpFilter::Verdict::LeftOut || !EnsureProjection(p)) {
        return false;
    }
    const bool broke = verdict == CJumpFilter::Verdict::KeptAfterBreak;
    // A line long after the last fix (or before it: a recording played again) speaks for the track.
    const bool noFixes =
        !vehicle_ || !std::isfinite(line.time) || std::fabs(line.time - lastFixTime_) > kFixQuiet;
    if (noFixes) {
        AddTrackPoint(line.time, p, broke);
        vehicle_ = *line.nav;
    }
    const auto fp = FootprintOf(*projection_, line, layback_);
    if (!fp) {
        return false;
    }
    if (broke) {
        mosaic_->Break();
        swathBreak_ = true;
    }
    mosaic_->AddLine(*fp, line, samples);
    ++linesLaid_;
    if (swathBreak_ || swath_.empty() ||
        std::hypot(fp->nadir.x - lastNadir_.x, fp->nadir.y - lastNadir_.y) >= kSwathStep) {
        swath_.push_back({fp->portEnd, fp->starboardEnd, swathBreak_});
        lastNadir_ = fp->nadir;
        swathBreak_ = false;
        head_.reset();
    } else {
        // The newest line closes the outline until the nadir has moved a step on.
        head_ = SwathEdge{fp->portEnd, fp->starboardEnd, false};
    }
    return true;
}

void CMapSurvey::Clear() {
    projection_.reset();
    fixFilter_.Clear();
    lineFilter_.Clear();
    track_.Clear();
    swath_.clear();
    head_.reset();
    mosaic_->Clear();
    vehicle_.reset();
    lastFixTime_ = -1e300;
    swathBreak_ = true;
    area_.clear();
    linesLaid_ = 0;
}

void CMapSurvey::SetCellSize(double metres) {
    metres = std::clamp(metres, CSideScanMosaic::kMinCellSize, CSideScanMosaic::kMaxCellSize);
    if (metres == mosaic_->CellSize()) {
        return;
    }
    mosaic_ = std::make_unique<CSideScanMosaic>(metres, rawTileBudget_);
}

std::vector<MapPoint> CMapSurvey::ShareArea() const {
    if (area_.size() >= 3) {
        return area_;
    }
    const auto& points = track_.Points();
    if (points.empty()) {
        return {};
    }
    double minX = points[0].xy.x, maxX = minX, minY = points[0].xy.y, maxY = minY;
    for (const TrackPoint& p : points) {
        minX = std::min(minX, p.xy.x);
        maxX = std::max(maxX, p.xy.x);
        minY = std::min(minY, p.xy.y);
        maxY = std::max(maxY, p.xy.y);
    }
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

double CMapSurvey::CoveredShare() const {
    return mosaic_->Coverage().Share(ShareArea());
}

std::vector<std::vector<MapPoint>> CMapSurvey::SwathOutlines() const {
    std::vector<SwathEdge> edges = swath_;
    if (head_) {
        edges.push_back(*head_);
    }
    std::vector<std::vector<MapPoint>> outlines;
    std::size_t from = 0;
    while (from < edges.size()) {
        std::size_t to = from + 1;
        while (to < edges.size() && !edges[to].breakBefore) {
            ++to;
        }
        if (to - from >= 2) {
            std::vector<MapPoint> ring;
            for (std::size_t k = from; k < to; ++k) {
                ring.push_back(edges[k].port);
            }
            for (std::size_t k = to; k-- > from;) {
                ring.push_back(edges[k].starboard);
            }
            outlines.push_back(std::move(ring));
        }
        from = to;
    }
    return outlines;
}
