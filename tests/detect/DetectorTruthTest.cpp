// The detector over a short simulated survey, against the simulator's truth: the suite's version
// of the long measurement (bench_detect_truth).

#include "detect/TruthRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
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
    // Every kind of seabed, in its fixed order, and the track over each adds up to the track:
    // two minutes at the survey's 2 m/s, the same on both sides.
    const char* kinds[] = {"sand", "ripples", "gravel", "rock", "mud", "trawl scars"};
    ASSERT_EQ(f.seabeds.size(), std::size(kinds));
    for (int side = 0; side < 2; ++side) {
        double metres = 0;
        for (std::size_t k = 0; k < f.seabeds.size(); ++k) {
            EXPECT_EQ(f.seabeds[k].kind, kinds[k]);
            metres += f.seabeds[k].trackMetres[side];
        }
        EXPECT_NEAR(metres, f.total.trackMetres[side], 1e-6);
        EXPECT_NEAR(f.total.trackMetres[side], 2.0 * o.seconds, 0.1 * 2.0 * o.seconds);
    }
}

TEST(DetectorTruth, TheTableGivesEachSeabedsFiguresAndTheRecallWithTargetsBeneathTheVehicle) {
    detect::TruthFigures f;
    detect::SeabedFigures sand;
    sand.kind = "sand";
    sand.targets = 4;
    sand.found = 3;
    sand.trueProposals = 3;
    sand.falseProposals = 2; // over 500 m of track: one a side
    sand.trackMetres[0] = sand.trackMetres[1] = 500;
    sand.worstError = 0.5;
    sand.worstErrorShare = 0.25;
    f.seabeds = {sand};
    f.total = sand;
    f.total.kind = "all";
    f.pings = 100;
    f.medianError = 0.8;
    f.wrecks = 1;
    f.wreckProposals = 1;
    f.mostOnAWreck = 1;
    f.beneath = 2;
    f.beneathFound = 1;
    const std::string table = detect::FormatTruth(f);
    SCOPED_TRACE(table);
    EXPECT_NE(table.find("| sand | 4 | 3 | 75 % | 3 | 2 | 500 / 500 | 1.00 | 0.50 | 0.25 |\n"),
              std::string::npos);
    EXPECT_NE(table.find("| all | 4 | 3 | 75 % |"), std::string::npos);
    EXPECT_NE(table.find("100 pings; median position error 0.80 m"), std::string::npos);
    EXPECT_NE(table.find("1 proposals on 1 wrecks (at most 1 on one)"), std::string::npos);
    // Three of four found beside the vehicle and one of the two beneath it: four of six.
    EXPECT_NE(table.find("2 more beneath the vehicle"), std::string::npos);
    EXPECT_NE(table.find("recall 4 of 6 (66 %)"), std::string::npos);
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
