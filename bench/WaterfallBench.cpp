// The waterfall engine at its two working sizes: a 16,000-sample side-scan line into an 800 x 600
// picture (newest row at the top) and a 2,000-sample profiler line into a 600 x 800 picture
// (newest column at the right). Baseline: the memmove that scrolls both surfaces one row, the
// least any line must cost. Targets: AddLine within 1.5 x the baseline, and 1,000 lines a second
// with a redraw every second line in at most half a core (core_share <= 0.5).

#include "QtBenchmarks.h"
#include "imagery/WaterfallImage.h"

#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Setup {
    int width, height, orientation;
    std::uint32_t samples, maxLineBytes, historyLines;
};
// As the side-scan and profiler windows create their engines.
const Setup kSideScan{800, 600, 0, 16'000, 65'536, 100};
const Setup kProfiler{600, 800, 3, 2'000, 30'000, 50};
constexpr std::uint32_t kNoAutomaticRedraw = 0xFFFFFFFFu;

// A few dozen different lines with some texture, so no run is helped by constant data.
std::vector<std::vector<std::uint8_t>> MakeLines(std::uint32_t samples) {
    std::vector<std::vector<std::uint8_t>> lines(64, std::vector<std::uint8_t>(samples));
    std::uint32_t seed = 12345;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::uint32_t j = 0; j < samples; ++j) {
            seed = seed * 1664525u + 1013904223u;
            lines[l][j] = static_cast<std::uint8_t>((j * 200 / samples + (seed >> 26) + l) & 0xFF);
        }
    return lines;
}

struct Engine {
    QWidget host;
    CWaterfallImage image;
    std::vector<std::vector<std::uint8_t>> lines;
    std::size_t next = 0;

    Engine(const Setup& s, std::uint32_t redrawInterval) : lines(MakeLines(s.samples)) {
        host.resize(s.width, s.height);
        image.Create(&host, nullptr, s.maxLineBytes, s.historyLines, redrawInterval, s.orientation);
    }
    bool AddOne() {
        const auto& line = lines[next++ % lines.size()];
        return image.AddLine(line.data(), static_cast<std::uint32_t>(line.size()));
    }
};

void BM_ScrollMemmove(benchmark::State& state, const Setup& s) {
    Engine probe(s, kNoAutomaticRedraw); // for the surface sizes only
    const std::uint32_t stride = probe.image.RawSurface().Stride(), rows = probe.image.RawSurface().Rows();
    std::vector<std::uint8_t> raw(std::size_t{stride} * rows, 1), display(std::size_t{stride} * rows, 2);
    const std::size_t moved = std::size_t{stride} * (rows - 1);
    for (auto _ : state) {
        std::memmove(raw.data() + stride, raw.data(), moved);
        std::memmove(display.data() + stride, display.data(), moved);
        benchmark::DoNotOptimize(raw.data());
        benchmark::DoNotOptimize(display.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * moved));
}

void BM_AddLine(benchmark::State& state, const Setup& s) {
    Engine engine(s, kNoAutomaticRedraw);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.AddOne());
}

void BM_Redraw(benchmark::State& state, const Setup& s) {
    Engine engine(s, kNoAutomaticRedraw);
    for (std::uint32_t i = 0; i < engine.image.RawSurface().Rows(); ++i)
        engine.AddOne();
    for (auto _ : state) {
        engine.image.Redraw();
        benchmark::DoNotOptimize(engine.image.Frame().constBits());
    }
}

// 1,000 lines with a redraw every second line, as the side-scan window runs it: the CPU time of
// one iteration is the share of a core that 1,000 lines a second take.
void BM_ThousandLinesRedrawEvery2(benchmark::State& state, const Setup& s) {
    Engine engine(s, 2);
    const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(engine.AddOne());
    state.counters["core_share"] =
        (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_ScrollMemmove, side_scan, kSideScan);
BENCHMARK_CAPTURE(BM_AddLine, side_scan, kSideScan);
BENCHMARK_CAPTURE(BM_Redraw, side_scan, kSideScan);
BENCHMARK_CAPTURE(BM_ThousandLinesRedrawEvery2, side_scan, kSideScan)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollMemmove, profiler, kProfiler);
BENCHMARK_CAPTURE(BM_AddLine, profiler, kProfiler);
BENCHMARK_CAPTURE(BM_Redraw, profiler, kProfiler);
BENCHMARK_CAPTURE(BM_ThousandLinesRedrawEvery2, profiler, kProfiler)->Unit(benchmark::kMillisecond);

// Prints AddLine against the memmove baseline of the same run once all benchmarks are done.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuNs_[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() * (run.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        for (const char* which : {"side_scan", "profiler"}) {
            const auto line = cpuNs_.find(std::string("BM_AddLine/") + which);
            const auto base = cpuNs_.find(std::string("BM_ScrollMemmove/") + which);
            if (line != cpuNs_.end() && base != cpuNs_.end() && base->second > 0)
                std::printf("%-10s AddLine / scroll memmove = %.2f (target <= 1.5)\n", which,
                            line->second / base->second);
        }
    }

private:
    std::map<std::string, double> cpuNs_;
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    const int status = RunQtBenchmarks(argc, argv, &reporter);
    reporter.PrintRatios();
    return status;
}
