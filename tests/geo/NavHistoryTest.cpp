#include "geo/NavHistory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

geo::NavFix Fix(double time, double lat, double lon, double heading = 90.0, double altitude = 10.0,
                double depth = 50.0) {
    return geo::NavFix{time, lat, lon, heading, altitude, depth};
}

TEST(NavHistory, InterpolatesBetweenTheTwoFixesThatBracketATime) {
    geo::NavHistory history;
    ASSERT_TRUE(history.Add(Fix(100.0, 59.0, 10.0, 80.0, 10.0, 50.0)));
    ASSERT_TRUE(history.Add(Fix(101.0, 59.001, 10.002, 100.0, 14.0, 52.0)));
    const auto f = history.At(100.25);
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->time, 100.25);
    EXPECT_NEAR(f->latitude, 59.00025, 1e-12);
    EXPECT_NEAR(f->longitude, 10.0005, 1e-12);
    EXPECT_NEAR(f->heading, 85.0, 1e-9);
    EXPECT_NEAR(f->altitude, 11.0, 1e-12);
    EXPECT_NEAR(f->depth, 50.5, 1e-12);
    // On a fix's own time, that fix.
    EXPECT_DOUBLE_EQ(history.At(101.0)->latitude, 59.001);
}

TEST(NavHistory, HeadingAndLongitudeTurnTheShortWayRound) {
    geo::NavHistory history;
    history.Add(Fix(0.0, 0.0, 179.9, 350.0));
    history.Add(Fix(2.0, 0.0, -179.9, 20.0));
    const auto f = history.At(0.5);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->heading, 357.5, 1e-9);
    EXPECT_NEAR(f->longitude, 179.95, 1e-9);
    const auto g = history.At(1.5);
    EXPECT_NEAR(g->heading, 12.5, 1e-9);
    EXPECT_NEAR(g->longitude, -179.95, 1e-9);
}

TEST(NavHistory, NearestFixOnlyWithinItsToleranceAcrossGapsAndAtTheEnds) {
    geo::NavHistory history;
    history.Add(Fix(100.0, 59.0, 10.0));
    history.Add(Fix(130.0, 59.1, 10.0)); // a 30 s gap: no interpolation across it
    const struct {
        double time;
        bool found;
        double latitude;
    } cases[] = {
        {98.5, true, 59.0},  // before the first fix, within 2 s
        {97.5, false, 0},    // too long before
        {101.9, true, 59.0}, // in the gap, near the first
        {115.0, false, 0},   // in the gap, near neither
        {128.5, true, 59.1}, // near the second
        {131.5, true, 59.1}, // after the last, within 2 s
        {132.5, false, 0},
    };
    for (const auto& c : cases) {
        const auto f = history.At(c.time);
        ASSERT_EQ(f.has_value(), c.found) << c.time;
        if (c.found) {
            EXPECT_DOUBLE_EQ(f->latitude, c.latitude) << c.time;
        }
    }
    EXPECT_FALSE(geo::NavHistory().At(100.0));
    EXPECT_FALSE(history.At(NAN));
}

TEST(NavHistory, RefusesUnusableFixesAndRestartsWhenTimeGoesBack) {
    geo::NavHistory history;
    EXPECT_FALSE(history.Add(Fix(NAN, 59.0, 10.0)));
    EXPECT_FALSE(history.Add(Fix(1.0, NAN, 10.0)));
    EXPECT_FALSE(history.Add(Fix(1.0, 95.0, 10.0)));
    EXPECT_FALSE(history.Add(Fix(1.0, 59.0, INFINITY)));
    EXPECT_FALSE(history.Add(Fix(1.0, 59.0, 10.0, NAN)));
    EXPECT_FALSE(history.Add(Fix(1.0, 59.0, 10.0, 90.0, NAN)));
    EXPECT_EQ(history.Count(), 0u);

    history.Add(Fix(10.0, 59.0, 10.0));
    history.Add(Fix(11.0, 59.1, 10.0));
    history.Add(Fix(11.0, 59.2, 10.0)); // the same time again replaces the newest
    EXPECT_EQ(history.Count(), 2u);
    EXPECT_DOUBLE_EQ(history.Newest()->latitude, 59.2);

    history.Add(Fix(5.0, 58.0, 10.0)); // earlier than the newest: a new recording
    EXPECT_EQ(history.Count(), 1u);
    EXPECT_FALSE(history.At(11.0));
    EXPECT_DOUBLE_EQ(history.At(5.0)->latitude, 58.0);
}

TEST(NavHistory, TheRingKeepsTheNewestFixes) {
    geo::NavHistory history(4);
    for (int i = 0; i < 10; ++i) {
        history.Add(Fix(i, 59.0 + i * 0.001, 10.0));
    }
    EXPECT_EQ(history.Count(), 4u);
    EXPECT_DOUBLE_EQ(history.Get(0).time, 6.0);
    EXPECT_DOUBLE_EQ(history.Newest()->time, 9.0);
    EXPECT_NEAR(history.At(8.5)->latitude, 59.0085, 1e-12);
    EXPECT_FALSE(history.At(3.0));
}

} // namespace
