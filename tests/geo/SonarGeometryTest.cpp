#include "geo/SonarGeometry.h"
#include "geo/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

geo::LineFacts Line(double range, std::uint32_t samples, double heading = 30.0, double altitude = 15.0) {
    geo::LineFacts line;
    line.time = 1798893296.0;
    line.range = range;
    line.samplesPerSide = samples;
    line.nav = geo::NavFix{line.time, 59.1, 10.6, heading, altitude, 80.0};
    return line;
}

TEST(SonarGeometry, LineIndicesRunFromPortsFarEdgeThroughNadirToStarboardsFarEdge) {
    const struct {
        std::uint32_t index;
        geo::Side side;
        std::uint32_t fromNadir;
    } cases[] = {
        {0, geo::Side::Port, 999},       // the left edge: port's far range
        {999, geo::Side::Port, 0},       // just left of the middle: port's nadir
        {1000, geo::Side::Starboard, 0}, // just right of the middle: starboard's nadir
        {1999, geo::Side::Starboard, 999},
    };
    for (const auto& c : cases) {
        const auto ref = geo::SampleOfLineIndex(1000, c.index);
        ASSERT_TRUE(ref) << c.index;
        EXPECT_EQ(ref->side, c.side) << c.index;
        EXPECT_EQ(ref->fromNadir, c.fromNadir) << c.index;
        EXPECT_EQ(geo::LineIndexOfSample(1000, c.side, c.fromNadir), c.index);
    }
    EXPECT_FALSE(geo::SampleOfLineIndex(1000, 2000));
    EXPECT_FALSE(geo::SampleOfLineIndex(0, 0));
}

TEST(SonarGeometry, SlantAndGroundRanges) {
    const geo::LineFacts line = Line(100.0, 1000);
    EXPECT_DOUBLE_EQ(line.SlantPerSample(), 0.1);
    EXPECT_DOUBLE_EQ(geo::SlantRangeOfSample(line, 0), 0.05);
    EXPECT_DOUBLE_EQ(geo::SlantRangeOfSample(line, 499.5), 50.0);
    EXPECT_DOUBLE_EQ(geo::SlantRangeOfSample(Line(0.0, 1000), 10), 0.0);
    // 16,000 samples 18.75 us apart (two-way) reach 225 m at 1500 m/s.
    EXPECT_DOUBLE_EQ(geo::RangeFromInterval(16000, 18.75e-6), 225.0);
    EXPECT_DOUBLE_EQ(geo::RangeFromInterval(16000, 0.0), 0.0);

    const struct {
        double slant, altitude, ground;
    } cases[] = {{50, 30, 40}, {13, 5, 12}, {30, 30, 0}, {20, 30, 0}, {25, 0, 25}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(geo::GroundRange(c.slant, c.altitude), c.ground) << c.slant << " " << c.altitude;
    }
    EXPECT_TRUE(std::isnan(geo::GroundRange(NAN, 10)));
    EXPECT_TRUE(std::isnan(geo::GroundRange(50, INFINITY)));
    EXPECT_TRUE(std::isnan(geo::GroundRange(50, -1)));
}

TEST(SonarGeometry, SamplesLieAbeamOfTheTowfishOnTheirOwnSide) {
    const geo::LineFacts line = Line(100.0, 1000, 30.0, 30.0);
    const geo::GeoPoint vehicle{line.nav->latitude, line.nav->longitude};
    // Sample 499.5 from nadir has a slant range of 50 m, so its ground range is 40 m at 30 m up.
    const struct {
        geo::Side side;
        double azimuth;
    } sides[] = {{geo::Side::Port, 300.0}, {geo::Side::Starboard, 120.0}};
    for (const auto& s : sides) {
        const auto p = geo::SamplePosition(line, s.side, 499.5);
        ASSERT_TRUE(p);
        const geo::GeodesicLine way = geo::Inverse(vehicle, *p);
        EXPECT_NEAR(way.distance, 40.0, 1e-6);
        EXPECT_NEAR(way.azimuth, s.azimuth, 1e-6);
    }
    // Inside the nadir gap the sample lies under the towfish.
    const auto gap = geo::SamplePosition(line, geo::Side::Port, 100);
    ASSERT_TRUE(gap);
    EXPECT_NEAR(geo::Distance(vehicle, *gap), 0.0, 1e-9);

    // A layback of 25 m puts the towfish behind the vehicle, on the reciprocal of the heading.
    const auto laid = geo::SeabedPosition(line, geo::Side::Starboard, 0.0, 25.0);
    ASSERT_TRUE(laid);
    const geo::GeodesicLine back = geo::Inverse(vehicle, *laid);
    EXPECT_NEAR(back.distance, 25.0, 1e-6);
    EXPECT_NEAR(back.azimuth, 210.0, 1e-6);
    // Abeam of that towfish, 40 m to starboard: sqrt(25^2 + 40^2) from the vehicle.
    const auto both = geo::SeabedPosition(line, geo::Side::Starboard, 40.0, 25.0);
    ASSERT_TRUE(both);
    EXPECT_NEAR(geo::Distance(vehicle, *both), std::sqrt(25.0 * 25.0 + 40.0 * 40.0), 1e-3);
}

TEST(SonarGeometry, NoPositionWithoutUsableNavigation) {
    geo::LineFacts line = Line(100.0, 1000);
    line.nav.reset();
    EXPECT_FALSE(geo::SamplePosition(line, geo::Side::Port, 600));
    for (double bad : {double(NAN), double(INFINITY), 91.0}) {
        line = Line(100.0, 1000);
        line.nav->latitude = bad;
        EXPECT_FALSE(geo::SamplePosition(line, geo::Side::Port, 600)) << bad;
    }
    line = Line(100.0, 1000);
    line.nav->heading = NAN;
    EXPECT_FALSE(geo::SamplePosition(line, geo::Side::Port, 600));
    line = Line(100.0, 1000);
    line.nav->altitude = NAN;
    EXPECT_FALSE(geo::SamplePosition(line, geo::Side::Port, 600));
}

TEST(SonarGeometry, HeightFromShadowLength) {
    // 20 m up, a shadow 10 m long ending 100 m out (slant): 2 m high.
    EXPECT_DOUBLE_EQ(geo::ShadowHeight(20.0, 10.0, 100.0), 2.0);
    EXPECT_DOUBLE_EQ(geo::ShadowHeight(20.0, 0.0, 100.0), 0.0);

    // Against the flat-seabed geometry it stands for: a 1.5 m object 60 m out (ground) seen from
    // 20 m up; its shadow runs out to where the grazing ray meets the seabed.
    const double altitude = 20.0;
    const double height = 1.5;
    const double ground = 60.0;
    const double groundEnd = ground * altitude / (altitude - height);
    const double slantBase = std::hypot(ground, altitude);
    const double slantEnd = std::hypot(groundEnd, altitude);
    EXPECT_NEAR(geo::ShadowHeight(altitude, slantEnd - slantBase, slantEnd), height, 0.2 * height);

    for (const auto& bad : {std::array<double, 3>{0, 10, 100},
                            {20, -1, 100},
                            {20, 10, 0},
                            {20, 110, 100},
                            {NAN, 10, 100},
                            {20, NAN, 100}}) {
        EXPECT_TRUE(std::isnan(geo::ShadowHeight(bad[0], bad[1], bad[2])))
            << bad[0] << " " << bad[1] << " " << bad[2];
    }
}

} // namespace
