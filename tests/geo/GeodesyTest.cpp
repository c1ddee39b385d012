#include "geo/Geodesy.h"
#include "geo/UtcTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// WGS84 radii of curvature, worked out here from the ellipsoid's definition: over 100 m a step
// along a meridian or a parallel is the arc length over the radius to well under a millimetre.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
constexpr double kPi = 3.14159265358979323846;

double MeridianRadius(double latDeg) {
    const double e2 = kF * (2 - kF);
    const double s = std::sin(latDeg * kPi / 180);
    return kA * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
}
double PrimeVerticalRadius(double latDeg) {
    const double e2 = kF * (2 - kF);
    const double s = std::sin(latDeg * kPi / 180);
    return kA / std::sqrt(1 - e2 * s * s);
}

TEST(Geodesy, ShortStepsMatchTheEllipsoidsRadiiOfCurvature) {
    const geo::GeoPoint start{59.0, 10.5};
    const geo::GeoPoint north = geo::Destination(start, 0.0, 100.0);
    EXPECT_NEAR(north.latitude - start.latitude, 100.0 / MeridianRadius(59.0) * 180 / kPi, 1e-8);
    EXPECT_NEAR(north.longitude, start.longitude, 1e-12);

    const geo::GeoPoint east = geo::Destination(start, 90.0, 100.0);
    EXPECT_NEAR(east.longitude - start.longitude,
                100.0 / (PrimeVerticalRadius(59.0) * std::cos(59.0 * kPi / 180)) * 180 / kPi, 1e-8);
    // A geodesic that starts due east bends toward the equator, by well under a millimetre here.
    EXPECT_LT(east.latitude, start.latitude);
    EXPECT_NEAR(east.latitude, start.latitude, 1e-7);

    const geo::GeoPoint west = geo::Destination(start, 270.0, 100.0);
    EXPECT_NEAR(start.longitude - west.longitude, east.longitude - start.longitude, 1e-10);
}

TEST(Geodesy, InverseUndoesDestination) {
    // The meridian arc of the first degree from the equator: 110,574.4 m on WGS84.
    EXPECT_NEAR(geo::Distance({0.0, 0.0}, {1.0, 0.0}), 110574.4, 0.1);

    const geo::GeoPoint a{59.2, 10.7};
    for (double azimuth : {0.0, 45.0, 135.0, 200.0, 315.0}) {
        const geo::GeoPoint b = geo::Destination(a, azimuth, 1234.5);
        const geo::GeodesicLine line = geo::Inverse(a, b);
        EXPECT_NEAR(line.distance, 1234.5, 1e-6) << azimuth;
        EXPECT_NEAR(line.azimuth, azimuth, 1e-7) << azimuth;
    }
}

TEST(Geodesy, AzimuthsComeIntoOneTurn) {
    const struct {
        double in, out;
    } cases[] = {{0, 0}, {359.5, 359.5}, {360, 0}, {-90, 270}, {725, 5}, {-720, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(geo::NormalizeAzimuth(c.in), c.out) << c.in;
    }
}

TEST(UtcTime, CountsSecondsSince1970) {
    // Expected values from the system's date tool (date -u -d ... +%s).
    EXPECT_DOUBLE_EQ(geo::UtcSeconds(2027, 2, 12, 34, 56.0), 1798893296.0);
    EXPECT_DOUBLE_EQ(geo::UtcSeconds(2024, 366, 23, 59, 59.0), 1735689599.0); // a leap year's last day
    EXPECT_DOUBLE_EQ(geo::UtcSeconds(2000, 61, 0, 0, 0.0), 951868800.0);      // 1 March of a leap century
    EXPECT_DOUBLE_EQ(geo::UtcSecondsFromDate(2000, 3, 1, 0, 0, 0.0), 951868800.0);
    EXPECT_DOUBLE_EQ(geo::UtcSecondsFromDate(2027, 1, 2, 12, 34, 56.25), 1798893296.25);
    EXPECT_TRUE(std::isnan(geo::UtcSeconds(0, 1, 0, 0, 0.0)));
    EXPECT_TRUE(std::isnan(geo::UtcSeconds(2027, 1, 0, 0, NAN)));
    EXPECT_TRUE(std::isnan(geo::UtcSecondsFromDate(2027, 13, 1, 0, 0, 0.0)));
}

} // namespace
