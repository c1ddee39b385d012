// The detector over a short simulated survey, against the simulator's truth: the suite's version
// of the long measurement (bench_detect_truth).

#include "detect/TruthRun.h"

#include <gtest/gtest.h>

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

} // namespace
