// Cost of the simulator's sonar pings: one side-scan ping (both sides) at the sample counts and
// ranges the simulator uses, and one profiler ping. At 30 side-scan pings a second with
// 2 x 16,000 samples the simulator's budget is a fifth of one core, 6.7 ms a ping.

#include "sim/Seafloor.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace vesksim;

struct Survey {
    Survey() : plan(Plan()), seafloor(kSeed, MakeLandmarks(plan)), track(seafloor, plan) {}
    static SurveyPlan Plan() {
        SurveyPlan p;
        ChooseSurveyArea(CSeafloor(kSeed), p);
        return p;
    }
    static constexpr std::uint64_t kSeed = 7;
    SurveyPlan plan;
    CSeafloor seafloor;
    CSurveyTrack track;
};

// Arguments: 0 high / 1 low frequency, range in metres, samples per side. The pings walk along the
// first line past the placed wreck and boulders, at 15 pings a second.
void BM_SideScanPing(benchmark::State& state) {
    static const Survey survey;
    CSideScanModel model(survey.seafloor, survey.track, Survey::kSeed,
                         state.range(0) == 0 ? HighFrequencySpec() : LowFrequencySpec(),
                         static_cast<std::uint32_t>(state.range(2)));
    model.SetRange(static_cast<double>(state.range(1)));
    std::vector<std::uint8_t> payload(model.PayloadSize());
    std::uint64_t ping = 0;
    for (auto _ : state) {
        const double t = static_cast<double>(ping % 900) / 15.0;
        model.Ping(ping, survey.track.At(t), payload.data());
        benchmark::DoNotOptimize(payload.data());
        ++ping;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(2));
}
BENCHMARK(BM_SideScanPing)
    ->ArgNames({"lf", "range", "samples"})
    ->Args({0, 100, 8000})
    ->Args({1, 150, 12000})
    ->Args({0, 200, 16000})
    ->Args({1, 200, 16000})
    ->Unit(benchmark::kMillisecond);

void BM_SubBottomPing(benchmark::State& state) {
    static const Survey survey;
    CSubBottomModel model(survey.seafloor, survey.track, Survey::kSeed, 0);
    std::vector<std::uint8_t> payload(model.PayloadSize());
    std::uint64_t ping = 0;
    for (auto _ : state) {
        model.Ping(ping, survey.track.At(static_cast<double>(ping % 480) / 8.0), payload.data());
        benchmark::DoNotOptimize(payload.data());
        ++ping;
    }
}
BENCHMARK(BM_SubBottomPing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
