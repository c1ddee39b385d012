#pragma once
// Lines and places for the map's tests, worked out with GeographicLib's own geodesic and UTM
// conversion, never with the code under test.

#include "geo/SonarGeometry.h"
#include "map/MapProjection.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace maptest {

inline constexpr double kLatitude = 59.41;
inline constexpr double kLongitude = 10.52; // UTM zone 32 north

inline geo::LineFacts Line(double latitude, double longitude, double heading, double altitude = 15.0,
                           double range = 60.0, std::uint32_t samples = 480, double time = 1.8e9) {
    geo::LineFacts line;
    line.time = time;
    line.range = range;
    line.samplesPerSide = samples;
    line.nav = geo::NavFix{time, latitude, longitude, heading, altitude, 40.0};
    return line;
}

// A point `distance` metres from (latitude, longitude) along `azimuth`, on WGS84.
inline geo::GeoPoint Direct(double latitude, double longitude, double azimuth, double distance) {
    geo::GeoPoint p;
    GeographicLib::Geodesic::WGS84().Direct(latitude, longitude, azimuth, distance, p.latitude, p.longitude);
    return p;
}

// The point on UTM zone 32 north.
inline MapPoint Utm32(const geo::GeoPoint& p) {
    int zone = 0;
    bool north = false;
    MapPoint xy;
    GeographicLib::UTMUPS::Forward(p.latitude, p.longitude, zone, north, xy.x, xy.y, 32);
    return xy;
}

// A line's samples, all of one value.
inline std::vector<std::uint8_t> Flat(std::uint32_t samplesPerSide, std::uint8_t value) {
    return std::vector<std::uint8_t>(2 * std::size_t{samplesPerSide}, value);
}

} // namespace maptest
