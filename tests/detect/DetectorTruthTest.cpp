// The detector over a short simulated survey, against the simulator's truth: the suite's version
// of the long measurement (bench_detect_truth).

#include "detect/TruthRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(DetectorTruth, FindsThePlacedTargetsOfTheFirstLineWithFewFalseProposals) {
    detect::TruthRunOptions o;
    o.seed = 1;
    o.seconds = 120;
    const detect::TruthFigures f = detect::RunTruth(o);
    SCOPED_TRACE(detect::FormatTruth(f));
    ASSERT_GE(f.total.targets, 10);
    // The first line has the wreck to starboard and the boulder pair to port.
    EXPECT_GT(f.countedBySide[0], 0);
    EXPECT_GT(f.countedBySide[1], 0);
    EXPECT_EQ(f.countedBySide[0] + f.countedBySide[1], f.total.targets);
    EXPECT_GE(f.total.found, 0.65 * f.total.targets);
    // Every true proposal within its limit, max(2 m, 2 % of the slant range).
    EXPECT_LE(f.total.worstErrorShare, 1.0);
    // The wreck, hull, superstructure and mast, is one proposal.
    EXPECT_EQ(f.wrecks, 1);
    EXPECT_EQ(f.mostOnAWreck, 1);
    // The first two minutes cross rock outcrop, the detector's hardest ground (see the long
    // run's figures per seabed): the false proposals there are the short run's only ones.
    EXPECT_LE(f.total.FalsePer500m(), 1.5);
    int elsewhere = 0;
    for (const auto& s : f.seabeds) {
        elsewhere += s.kind == "rock" ? 0 : s.falseProposals;
    }
    EXPECT_EQ(elsewhere, 0);
}

TEST(DetectorTruth, APlaceIsPassedAbeamOnTheNearestPingToTheSideItLiesOn) {
    // A straight track of 100 pings a metre apart from the origin; each place lies a known
    // distance along it and out to one side, in plain compass terms.
    struct Case {
        double heading; // degrees
        double north, east;
        std::size_t ping;
        double along, across; // ahead, and to starboard
    };
    const double d = 50 / std::numbers::sqrt2; // 50 m north of the origin, seen along north-east
    for (const Case c : {
             Case{0, 40.3, 25, 40, 0.3, 25},     // east of a northbound track: starboard
             Case{0, 40.6, -25, 41, -0.4, -25},  // west of it, nearer the next ping: port
             Case{90, 25, 40.3, 40, 0.3, -25},   // north of an eastbound track: port
             Case{180, -60.2, -25, 60, 0.2, 25}, // west of a southbound track: starboard
             Case{45, 50, 0, 35, d - 35, -d},    // north-west of a north-eastbound track: port
         }) {
        SCOPED_TRACE(c.heading);
        SCOPED_TRACE(c.east);
        std::vector<detect::TrackPlace> track;
        const double h = c.heading * std::numbers::pi / 180;
        for (int k = 0; k < 100; ++k) {
            track.push_back({k * std::cos(h), k * std::sin(h), h, 10});
        }
        const detect::Passing p = detect::PassingOf(track, c.north, c.east);
        EXPECT_EQ(p.ping, c.ping);
        EXPECT_NEAR(p.along, c.along, 1e-9);
        EXPECT_NEAR(p.across, c.across, 1e-9);
    }
}

} // namespace
