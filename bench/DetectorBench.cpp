// Cost of the detector at the physical limit: 30 side-scan pings a second of 2 x 16,000 samples.
// Its budget is 5 % of one core, 1.67 ms a line: the share of a core is 3 % per millisecond a line. The lines
// come from the simulator's high-frequency side scan at 200 m over the first line's wreck and boulders, made
// before the timing starts; the time per line is what the detector's thread spends on it (the user-interface
// thread only copies the line into a slot, BM_SubmitCopy).

#include "detect/DetectorWorker.h"
#include "detect/SideScanDetector.h"
#include "sim/Payloads.h"
#include "sim/Seafloor.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

using namespace vesksim;

constexpr std::uint32_t kSamples = 16000;
constexpr double kRate = 30;
constexpr int kLines = 300;

struct Lines {
    Lines() {
        SurveyPlan plan;
        ChooseSurveyArea(CSeafloor(7), plan);
        const CSeafloor sea(7, MakeLandmarks(plan));
        const CSurveyTrack track(sea, plan);
        CSideScanModel hf(sea, track, 7, HighFrequencySpec(), kSamples);
        hf.SetRange(200);
        std::vector<std::uint8_t> payload(hf.PayloadSize());
        const std::size_t second = sidescan::kSecondBase + 2 * std::size_t{kSamples};
        for (int i = 0; i < kLines; ++i) {
            const double t = 20 + i / kRate;
            const VehicleState v = track.At(t);
            hf.Ping(static_cast<std::uint64_t>(i), v, payload.data());
            std::vector<std::uint8_t> line(2 * std::size_t{kSamples});
            for (std::uint32_t k = 0; k < kSamples; ++k) {
                line[kSamples - 1 - k] = static_cast<std::uint8_t>(std::min(
                    Get<std::uint16_t>(payload.data(), sidescan::kSamples + 2 * std::size_t{k}) >> 4, 255));
                line[kSamples + k] = static_cast<std::uint8_t>(std::min(
                    Get<std::uint16_t>(payload.data(), second + sidescan::kSamples + 2 * std::size_t{k}) >> 4,
                    255));
            }
            lines.push_back(std::move(line));
            geo::LineFacts f;
            f.time = 1.7e9 + t;
            f.range = 200;
            f.samplesPerSide = kSamples;
            constexpr double kDeg = 180 / std::numbers::pi;
            f.nav =
                geo::NavFix{f.time, v.latitude * kDeg, v.longitude * kDeg, v.heading, v.altitude, v.depth};
            facts.push_back(f);
        }
    }
    std::vector<std::vector<std::uint8_t>> lines;
    std::vector<geo::LineFacts> facts;
};

const Lines& TheLines() {
    static const Lines lines;
    return lines;
}

void BM_DetectorLine(benchmark::State& state) {
    const Lines& l = TheLines();
    detect::CSideScanDetector detector;
    std::vector<detect::Detection> out;
    std::size_t i = 0;
    for (auto _ : state) {
        detector.AddLine(l.facts[i % kLines], std::span<const std::uint8_t>(l.lines[i % kLines]), out);
        out.clear();
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * kSamples);
}
BENCHMARK(BM_DetectorLine)->Unit(benchmark::kMillisecond);

void BM_SubmitCopy(benchmark::State& state) {
    const Lines& l = TheLines();
    detect::CDetectorWorker worker;
    std::size_t i = 0;
    for (auto _ : state) {
        if (!worker.Submit(0, l.lines[i % kLines].data(), 2 * kSamples, l.facts[i % kLines])) {
            state.PauseTiming();
            worker.Drain();
            state.ResumeTiming();
        }
        ++i;
    }
    worker.Drain();
}
BENCHMARK(BM_SubmitCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
