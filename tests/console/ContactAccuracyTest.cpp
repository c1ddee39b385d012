#include "ContactAccuracy.h"
#include "ConsoleTestSupport.h"
#include "app/ConsoleTemplates.h"
#include "imagery/WaterfallDlg.h"
#include "sim/SimulatedXtf.h"

namespace {

using namespace console_test;

// 30 s of the simulator's survey pass four lone boulders and a piece of debris.
constexpr std::uint32_t kPings = 300;

class ContactAccuracyTest : public ConsoleTest {};

TEST_F(ContactAccuracyTest, AContactOnASimulatedTargetLiesWithinAMetreOrOnePercentOfItsSlantRangeOfTheTruth) {
    vesksim::SimulatedXtfOptions options;
    options.path = folder_ + "survey.xtf";
    options.targetsOut = folder_ + "truth.csv";
    options.pings = kPings;
    std::string why;
    ASSERT_TRUE(vesksim::WriteSimulatedXtf(options, &why)) << why;

    StartConsole();
    Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    contact_accuracy::CLineRecorder recorder;
    Console().Displays().AddSonarLineSink(&recorder);
    Console().OpenPlaybackFile(0, QString::fromStdString(options.path), 10);
    Click(Console().GetDlgItem(IDC_RECORD)); // "Play"
    ASSERT_TRUE(WaitFor([&] { return recorder.lines.size() >= kPings; }, 30000));

    const auto truth = contact_accuracy::ReadTruth(options.targetsOut);
    ASSERT_FALSE(truth.empty());
    CWaterfallDlg* hf = Console().Displays().HighFrequency();
    std::vector<double> errors;
    for (const auto& target : truth) {
        const auto r = contact_accuracy::MeasureTarget(recorder.lines, target);
        if (!r.measured || r.rangeShare < 0.1 || r.rangeShare > 0.9 ||
            !contact_accuracy::IsCompactAndAlone(target, truth))
            continue;
        SCOPED_TRACE(target.id);
        EXPECT_LE(r.positionError, r.allowed) << target.kind << " at " << r.slantRange << " m";
        errors.push_back(r.positionError);
        // The waterfall's own pick of that sample, which a double-click makes the contact's
        // place, is the place measured: lines are numbered from 1 as the window received them.
        const auto pick = hf->PickOf(r.line + 1, r.lineIndex);
        ASSERT_TRUE(pick.has_value());
        ASSERT_TRUE(pick->position.has_value());
        EXPECT_LT(geo::Distance(*pick->position, r.position), 0.001);
        std::printf(
            "target %d (%s): %.3f m off at %.1f m slant; height %.2f m from its shadow, truly %.2f m\n",
            target.id, target.kind.c_str(), r.positionError, r.slantRange, r.height, target.height);
    }
    EXPECT_GE(errors.size(), 3u);
    std::printf("median %.3f m\n", contact_accuracy::Median(errors));
}

} // namespace
