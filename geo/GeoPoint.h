#pragma once
// A place on WGS84 and a navigation fix of the vehicle, in the units everything under geo/ works
// in: degrees (latitude north, longitude east, heading clockwise from true north), metres, and
// seconds since 1970-01-01 UTC.

#include <cmath>

namespace geo {

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

struct NavFix {
    double time = 0;      // s since 1970 UTC
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double heading = 0;   // degrees, 0 to 360
    double altitude = 0;  // m above the seabed
    double depth = 0;     // m below the surface
};

// The exact factor: 180 / pi (a rounded pi puts a position 5 m off at 59 degrees north).
inline constexpr double kDegreesPerRadian = 57.295779513082320876798154814105;

// A position that can be used: finite, latitude within +/-90, longitude within +/-360.
inline bool IsUsablePosition(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 360.0;
}

} // namespace geo
