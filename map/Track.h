#pragma once
// The vehicle's track on the map: every kept position of the last kFullDetail seconds as it came,
// older stretches simplified (within kTolerance of the positions they stand for) a chunk at a time,
// so an all-day survey keeps a track of bounded size. A point may start a new stretch (after a
// break in the navigation): nothing joins it to the point before.

#include "geo/GeoPoint.h"
#include "map/MapProjection.h"

#include <cstddef>
#include <vector>

struct TrackPoint {
    double time = 0;
    geo::GeoPoint geo;
    MapPoint xy;
    bool breakBefore = false;
};

class CTrack {
public:
    static constexpr double kFullDetail = 2 * 3600.0; // s
    static constexpr double kChunk = 600.0;           // s simplified at a time
    static constexpr double kTolerance = 0.5;         // m

    void Add(const TrackPoint& point);
    void Clear();

    const std::vector<TrackPoint>& Points() const { return points_; }
    // Points before this index are the simplified ones.
    std::size_t FullDetailFrom() const { return fullFrom_; }

private:
    void SimplifyUpTo(std::size_t end);

    std::vector<TrackPoint> points_;
    std::size_t fullFrom_ = 0;
};
