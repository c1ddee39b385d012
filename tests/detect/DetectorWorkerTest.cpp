#include "detect/DetectorWorker.h"

#include "SyntheticSurvey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using detect::CDetectorWorker;
using detecttest::CSurvey;
using detecttest::Object;

TEST(DetectorWorker, ProposesOnItsThreadWhatTheDetectorFindsOnEachChannel) {
    std::atomic<int> told{0};
    CDetectorWorker worker([&told] { ++told; });
    CSurvey survey;
    Object o, later;
    o.side = geo::Side::Port;
    later.side = geo::Side::Port;
    later.first = 300;
    later.last = 310;
    // The first is proposed while lines still come, the second at the end.
    survey.objects = {o, later};
    for (int p = 0; p < 400; ++p) {
        const auto line = survey.Line(p);
        // The same picture on the low-frequency side scan, from ping 0 as well.
        for (int channel : {0, 1}) {
            while (!worker.Submit(channel, line.data(), static_cast<std::uint32_t>(line.size()),
                                  survey.Facts(p))) {
                worker.Drain(); // a slow machine: wait rather than drop, so the count is exact
            }
        }
    }
    worker.Restart(); // the end of the file: what is held is proposed
    worker.Drain();
    const auto proposals = worker.Take();
    ASSERT_EQ(proposals.size(), 4u) << "each object once on each channel";
    EXPECT_EQ(std::count_if(proposals.begin(), proposals.end(), [](const auto& p) { return p.channel == 0; }),
              2);
    for (const auto& p : proposals) {
        EXPECT_EQ(p.detection.side, geo::Side::Port);
        EXPECT_NEAR(p.detection.groundRange, o.ground, 1.0);
    }
    EXPECT_GE(told.load(), 1);
    EXPECT_TRUE(worker.Take().empty()) << "taken once";
}

TEST(DetectorWorker, RestartProposesWhatIsOpenAndStartsAfresh) {
    CDetectorWorker worker;
    CSurvey survey;
    Object o;
    o.first = 60;
    o.last = 100000; // still in view
    o.height = 2.0;
    survey.objects.push_back(o);
    for (int p = 0; p < 80; ++p) {
        const auto line = survey.Line(p);
        while (!worker.Submit(0, line.data(), static_cast<std::uint32_t>(line.size()), survey.Facts(p))) {
            worker.Drain();
        }
    }
    worker.Drain();
    EXPECT_TRUE(worker.Take().empty());
    worker.Restart();
    worker.Drain();
    EXPECT_EQ(worker.Take().size(), 1u);
}

TEST(DetectorWorker, ALineBeyondTheSlotsIsDroppedAndCountedNeverQueued) {
    CDetectorWorker worker;
    CSurvey survey;
    const auto line = survey.Line(0);
    int accepted = 0;
    const int submitted = 4 * static_cast<int>(CDetectorWorker::kSlots);
    for (int p = 0; p < submitted; ++p) {
        accepted += worker.Submit(0, line.data(), static_cast<std::uint32_t>(line.size()), survey.Facts(p));
    }
    EXPECT_EQ(static_cast<std::uint64_t>(submitted - accepted), worker.Dropped());
    EXPECT_FALSE(worker.Submit(2, line.data(), 10, survey.Facts(0))) << "only the two side scans";
    worker.Drain();
}

} // namespace
