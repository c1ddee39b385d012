// The detector over a short simulated survey, against the simulator's truth: the suite's version
// of the long measurement (bench_detect_truth).

#include "detect/TruthRun.h"

#include <gtest/gtest.h>

namespace {

TEST(DetectorTruth, FindsThePlacedTargetsOfTheFirstLineWithFewFalseProposals) {
    detect::TruthRunOptions o;
    o.seed = 1;
    o.seconds = 60;
    const detect::TruthFigures f = detect::RunTruth(o);
    SCOPED_TRACE(detect::FormatTruth(f));
    ASSERT_GE(f.total.targets, 5);
    // The first line has the wreck to starboard and the boulder pair to port.
    EXPECT_GT(f.countedBySide[0], 0);
    EXPECT_GT(f.countedBySide[1], 0);
    EXPECT_EQ(f.countedBySide[0] + f.countedBySide[1], f.total.targets);
    EXPECT_GE(f.total.found, f.total.targets / 2);
    // Every true proposal within its limit, max(2 m, 2 % of the slant range).
    EXPECT_LE(f.total.worstErrorShare, 1.0);
    // The first minute crosses rock and sand waves, the detector's hardest ground (see the
    // long run's figures per seabed).
    EXPECT_LT(f.total.FalsePer500m(), 60.0);
}

} // namespace
