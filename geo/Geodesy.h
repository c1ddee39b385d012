#pragma once
// Geodesics on the WGS84 ellipsoid, through GeographicLib.

#include "geo/GeoPoint.h"

namespace geo {

// The point reached from `from` after `distance` metres along the initial azimuth (degrees
// clockwise from north). Longitudes come back within [-180, 180).
GeoPoint Destination(const GeoPoint& from, double azimuth, double distance);

struct GeodesicLine {
    double distance = 0; // m
    double azimuth = 0;  // degrees at the first point, clockwise from north
};

// The shortest way from a to b.
GeodesicLine Inverse(const GeoPoint& a, const GeoPoint& b);

inline double Distance(const GeoPoint& a, const GeoPoint& b) {
    return Inverse(a, b).distance;
}

// An azimuth brought into [0, 360).
double NormalizeAzimuth(double degrees);

} // namespace geo
