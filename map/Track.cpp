#include "map/Track.h"

#include <ogr_geometry.h>

#include <memory>

void CTrack::Add(const TrackPoint& point) {
    points_.push_back(point);
    if (point.time - points_[fullFrom_].time < kFullDetail + kChunk) {
        return;
    }
    std::size_t end = fullFrom_;
    while (end < points_.size() && points_[end].time < point.time - kFullDetail) {
        ++end;
    }
    SimplifyUpTo(end);
}

void CTrack::SimplifyUpTo(std::size_t end) {
    std::vector<TrackPoint> kept(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(fullFrom_));
    // Each stretch on its own, its first and last points always kept (Douglas-Peucker through GEOS).
    std::size_t from = fullFrom_;
    while (from < end) {
        std::size_t to = from + 1;
        while (to < end && !points_[to].breakBefore) {
            ++to;
        }
        OGRLineString line;
        for (std::size_t k = from; k < to; ++k) {
            line.addPoint(points_[k].xy.x, points_[k].xy.y, points_[k].time);
        }
        std::unique_ptr<OGRGeometry> simple(to - from > 2 ? line.Simplify(kTolerance) : nullptr);
        const auto* simpleLine = simple ? simple->toLineString() : nullptr;
        if (simpleLine && simpleLine->getNumPoints() >= 2) {
            // The simplified line keeps a subset of the points, in order: find each by its time.
            std::size_t k = from;
            for (int p = 0; p < simpleLine->getNumPoints(); ++p) {
                const double t = simpleLine->getZ(p);
                while (k < to && points_[k].time != t) {
                    ++k;
                }
                if (k < to) {
                    kept.push_back(points_[k]);
                }
            }
        } else {
            kept.insert(kept.end(), points_.begin() + static_cast<std::ptrdiff_t>(from),
                        points_.begin() + static_cast<std::ptrdiff_t>(to));
        }
        from = to;
    }
    fullFrom_ = kept.size();
    kept.insert(kept.end(), points_.begin() + static_cast<std::ptrdiff_t>(end), points_.end());
    points_ = std::move(kept);
}

void CTrack::Clear() {
    points_.clear();
    fullFrom_ = 0;
}
