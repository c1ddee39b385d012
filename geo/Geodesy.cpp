#include "geo/Geodesy.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace geo {

GeoPoint Destination(const GeoPoint& from, double azimuth, double distance) {
    GeoPoint to;
    GeographicLib::Geodesic::WGS84().Direct(from.latitude, from.longitude, azimuth, distance, to.latitude,
                                            to.longitude);
    return to;
}

GeodesicLine Inverse(const GeoPoint& a, const GeoPoint& b) {
    GeodesicLine line;
    double azimuth2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude, line.distance,
                                             line.azimuth, azimuth2);
    line.azimuth = NormalizeAzimuth(line.azimuth);
    return line;
}

double NormalizeAzimuth(double degrees) {
    if (!std::isfinite(degrees)) {
        return degrees;
    }
    double a = std::fmod(degrees, 360.0);
    if (a < 0) {
        a += 360.0;
    }
    return a >= 360.0 ? 0.0 : a;
}

} // namespace geo
