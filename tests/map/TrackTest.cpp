#include "map/Track.h"
#include "map/JumpFilter.h"

#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Verdict = CJumpFilter::Verdict;

TEST(JumpFilter, LeavesOutPositionsThatAreNotUsableOrJump) {
    CJumpFilter filter;
    const geo::GeoPoint start{59.41, 10.52};
    const geo::GeoPoint far = maptest::Direct(59.41, 10.52, 45.0, 100'000.0);
    const struct {
        double time;
        geo::GeoPoint p;
        Verdict verdict;
    } steps[] = {
        {0.0, start, Verdict::KeptAfterBreak},
        {0.1, maptest::Direct(59.41, 10.52, 300.0, 0.2), Verdict::Kept},
        {0.5, far, Verdict::LeftOut}, // 100 km within a second
        {0.6, {NAN, 10.52}, Verdict::LeftOut},
        {0.7, {59.41, INFINITY}, Verdict::LeftOut},
        {0.8, {91.0, 10.52}, Verdict::LeftOut},
        {1.0, maptest::Direct(59.41, 10.52, 300.0, 2.0), Verdict::Kept},
        // 2 km in 10 s: 200 m/s, faster than any survey vehicle.
        {11.0, maptest::Direct(59.41, 10.52, 300.0, 2'700.0), Verdict::LeftOut},
        // 20 km after an hour without a fix: it went there.
        {3600.0, maptest::Direct(59.41, 10.52, 120.0, 20'000.0), Verdict::Kept},
    };
    std::size_t leftOut = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(filter.Offer(s.time, s.p), s.verdict) << s.time;
        leftOut += s.verdict == Verdict::LeftOut ? 1 : 0;
    }
    EXPECT_EQ(filter.LeftOut(), leftOut);
    filter.Clear();
    EXPECT_EQ(filter.LeftOut(), 0u);
    EXPECT_EQ(filter.Offer(0, far), Verdict::KeptAfterBreak);
}

TEST(JumpFilter, FiveAgreeingPositionsElsewhereStartTheTrackAgainThere) {
    CJumpFilter filter;
    filter.Offer(0, {59.41, 10.52});
    // A new recording 300 km away: the first four of its positions are left out, the fifth that
    // agrees with them starts again; a lone jump among them does not count as agreeing.
    double t = 1;
    for (int k = 0; k < 4; ++k, t += 0.1) {
        EXPECT_EQ(filter.Offer(t, maptest::Direct(62.0, 5.0, 0, k * 0.2)), Verdict::LeftOut) << k;
    }
    EXPECT_EQ(filter.Offer(t, maptest::Direct(62.0, 5.0, 0, 0.8)), Verdict::KeptAfterBreak);
    EXPECT_EQ(filter.Offer(t + 0.1, maptest::Direct(62.0, 5.0, 0, 1.0)), Verdict::Kept);
    EXPECT_EQ(filter.LeftOut(), 4u);

    CJumpFilter scattered;
    scattered.Offer(0, {59.41, 10.52});
    for (int k = 0; k < 10; ++k) {
        // Each 300 km from the one before.
        EXPECT_EQ(scattered.Offer(1 + k * 0.1, {k % 2 ? 62.0 : 65.0, 5.0}), Verdict::LeftOut) << k;
    }
}

TrackPoint At(double time, double x, double y, bool breakBefore = false) {
    return {time, {}, {x, y}, breakBefore};
}

TEST(Track, OlderThanFullDetailIsSimplifiedWithinItsTolerance) {
    CTrack track;
    // Three hours at 1 Hz: east at 1 m/s, with a 5 m dog-leg after 10 minutes and breaks at 20
    // minutes and a second after.
    const double hours = 3 * 3600;
    for (int t = 0; t <= hours; ++t) {
        double y = (t >= 600 && t < 660) ? 5.0 : 0.0;
        track.Add(At(t, t, y, t == 1200 || t == 1201));
    }
    const auto& points = track.Points();
    const std::size_t simplified = track.FullDetailFrom();
    ASSERT_GT(simplified, 0u);
    // The last two hours as they came; the older hour and more down to the corners.
    EXPECT_LE(points[simplified].time, hours - CTrack::kFullDetail + 1);
    EXPECT_GE(points[simplified].time, hours - CTrack::kFullDetail - CTrack::kChunk);
    EXPECT_EQ(points.size() - simplified, static_cast<std::size_t>(hours - points[simplified].time + 1));
    EXPECT_LT(simplified, 20u);
    bool dogLeg = false, brokeAt1200 = false, brokeAt1201 = false;
    for (std::size_t k = 0; k < simplified; ++k) {
        dogLeg |= points[k].xy.y == 5.0;
        brokeAt1200 |= points[k].breakBefore && points[k].time == 1200;
        brokeAt1201 |= points[k].breakBefore && points[k].time == 1201;
        if (k > 0) {
            EXPECT_LT(points[k - 1].time, points[k].time);
        }
    }
    EXPECT_TRUE(dogLeg);
    EXPECT_TRUE(brokeAt1200); // a stretch of one point
    EXPECT_TRUE(brokeAt1201);
    EXPECT_EQ(points.front().time, 0);
    EXPECT_EQ(points.back().time, hours);
    // Every dropped point lies within the tolerance of the simplified line: the straight stretches
    // lie on y = 0 or y = 5, so a kept point off them would show.
    for (std::size_t k = 0; k < simplified; ++k) {
        EXPECT_TRUE(points[k].xy.y == 0.0 || points[k].xy.y == 5.0);
    }
    track.Clear();
    EXPECT_TRUE(track.Points().empty());
}

} // namespace
