#include "sim/SurveyTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace vesksim;

constexpr double kDeg = 180.0 / std::numbers::pi;

// The track as the simulator flies it: the area chosen for a seed, with its placed features.
struct Survey {
    explicit Survey(std::uint64_t seed)
        : plan(PlanFor(seed)), sea(seed, MakeLandmarks(plan)), track(sea, plan) {}
    static SurveyPlan PlanFor(std::uint64_t seed) {
        SurveyPlan p;
        ChooseSurveyArea(CSeafloor(seed), p);
        return p;
    }
    SurveyPlan plan;
    CSeafloor sea;
    CSurveyTrack track;
};

TEST(SurveyTrackTest, EveryLineDivesPastTwoHundredMetresAndClimbsBack) {
    for (std::uint64_t seed : {1u, 7u}) {
        Survey s(seed);
        // Along the first two lines: shallow, then past 200 m, then shallow again.
        const double start = s.track.At(0).depth;
        double deepest = 0;
        double deepAt = -1, shallowAfter = -1;
        for (double t = 0; t < 900; t += 1.0) {
            const double depth = s.track.At(t).depth;
            if (depth > deepest) {
                deepest = depth;
            }
            if (depth > 200 && deepAt < 0)
                deepAt = t;
            if (deepAt >= 0 && shallowAfter < 0 && depth < start + 30)
                shallowAfter = t;
        }
        EXPECT_LT(start, 150.0) << seed;
        // Past the 300 m a depth view of the window's first size shows, so it pages down and up.
        EXPECT_GT(deepest, 320.0) << seed;
        EXPECT_GT(deepAt, 0.0) << seed;
        EXPECT_GT(shallowAfter, deepAt) << seed;
    }
}

TEST(SurveyTrackTest, AltitudeWandersSmoothlyBetweenSevenAndTwentyFiveMetres) {
    Survey s(1);
    double low = 1e9, high = -1e9;
    double previous = s.track.At(0).altitude;
    for (double t = 0.1; t < 1200; t += 0.1) {
        const double altitude = s.track.At(t).altitude;
        low = std::min(low, altitude);
        high = std::max(high, altitude);
        // No jumps from one navigation record to the next (the seabed's relief is a few dm).
        ASSERT_LT(std::abs(altitude - previous), 0.5) << t;
        previous = altitude;
    }
    EXPECT_GT(low, 6.0);
    EXPECT_LT(high, 25.0);
    EXPECT_LT(low, 10.0);
    EXPECT_GT(high, 20.0);
}

TEST(SurveyTrackTest, TurnsPassThroughNorthBothWays) {
    Survey s(1);
    int clockwise = 0, anticlockwise = 0;
    double previous = s.track.At(0).heading;
    for (double t = 0.1; t < 1200; t += 0.1) {
        const double heading = s.track.At(t).heading;
        if (previous > 350 && heading < 10)
            ++clockwise;
        if (previous < 10 && heading > 350)
            ++anticlockwise;
        previous = heading;
    }
    EXPECT_GE(clockwise, 1);
    EXPECT_GE(anticlockwise, 1);
}

TEST(SurveyTrackTest, FirstLineCrossesAWholeDegreeOfLatitude) {
    Survey s(1);
    const double start = s.track.At(0).latitude * kDeg;
    const double later = s.track.At(120).latitude * kDeg;
    EXPECT_NE(std::floor(start), std::floor(later));
    EXPECT_NEAR(start, 59.0, 0.01);
}

TEST(SurveyTrackTest, AttitudeHasTheOddLargerSwing) {
    Survey s(1);
    double maxRoll = 0, maxRollRate = 0;
    int quiet = 0, samples = 0;
    for (double t = 0; t < 600; t += 0.1) {
        const VehicleState v = s.track.At(t);
        maxRoll = std::max(maxRoll, std::abs(v.roll));
        maxRollRate = std::max(maxRollRate, std::abs(v.rollRate));
        ++samples;
        if (std::abs(v.roll) < 3.5)
            ++quiet;
    }
    EXPECT_GT(maxRoll, 6.0);
    EXPECT_LT(maxRoll, 12.0);
    EXPECT_GT(maxRollRate, 2.0);
    // Mostly a few degrees.
    EXPECT_GT(quiet, samples * 8 / 10);
}

TEST(SurveyTrackTest, HeadingSwingsAFewDegreesAboutTheCourseOverTheGround) {
    Survey s(1);
    double sum = 0, sum2 = 0, widest = 0;
    int n = 0;
    for (double t = 0; t < 900; t += 0.5) {
        const VehicleState a = s.track.At(t);
        const VehicleState b = s.track.At(t + 0.1);
        // The course from where the vehicle goes, not from its rates.
        const double course = std::atan2(b.east - a.east, b.north - a.north) * kDeg;
        const double off = std::remainder(a.heading - course, 360.0);
        sum += off;
        sum2 += off * off;
        widest = std::max(widest, std::abs(off));
        ++n;
    }
    const double spread = std::sqrt(sum2 / n - (sum / n) * (sum / n));
    EXPECT_GT(spread, 0.8);
    EXPECT_LT(widest, 4.0);
}

TEST(SurveyTrackTest, SameTimeSameState) {
    Survey a(3), b(3);
    for (double t : {0.0, 55.5, 432.1}) {
        const VehicleState x = a.track.At(t), y = b.track.At(t);
        EXPECT_EQ(x.depth, y.depth);
        EXPECT_EQ(x.latitude, y.latitude);
        EXPECT_EQ(x.roll, y.roll);
    }
}

} // namespace
