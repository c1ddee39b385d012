#pragma once
// Where a side-scan line lies on the map's plane: its nadir (the towfish's place) and the far ends
// of its ground range to port and starboard, projected once per line. Over a side scan's range the
// geodesic abeam is straight on the UTM plane to far below a mosaic cell, so each sample's place
// is a step along the line from nadir in projected metres rather than a geodesic of its own.

#include "geo/SonarGeometry.h"
#include "map/MapProjection.h"

#include <optional>

struct LineFootprint {
    MapPoint nadir;
    MapPoint portEnd;
    MapPoint starboardEnd;
    double groundRange = 0; // m from nadir to either end

    // The place `ground` metres from nadir to `side`.
    MapPoint At(geo::Side side, double ground) const {
        const MapPoint& end = side == geo::Side::Port ? portEnd : starboardEnd;
        const double t = groundRange > 0 ? ground / groundRange : 0.0;
        return {nadir.x + (end.x - nadir.x) * t, nadir.y + (end.y - nadir.y) * t};
    }
};

// Nothing when the line has no usable position, heading, altitude or range, or a ground range of
// zero (the whole line inside the nadir gap).
std::optional<LineFootprint> FootprintOf(const CMapProjection& projection, const geo::LineFacts& line,
                                         double layback = 0.0);
