// The waterfall engine at its two working sizes: a 16,000-sample side-scan line into an 800 x 600
// picture (newest row at the top) and a 2,000-sample profiler line into a 600 x 800 picture
// (newest column at the right). Baseline: the memmove that scrolls both surfaces one row, the
// least any line must cost. Targets: AddLine within 1.5 x the baseline, and 1,000 lines a second
// with a redraw every second line in at most half a core (core_share <= 0.5).
//
// The side-scan window itself with 0 and 200 contacts on screen: a line of 2 x 16,000 samples a
// iteration and a paint of the window every second line (as often as it redraws its picture),
// the marks found and drawn at every paint, new contacts coming in at the top as old ones leave
// at the foot (marks_shown: those on screen, counted every tenth line). Target: the marks add at
// most 10 % to the window's cost. A fixed number of iterations, so that callgrind's instruction
// counts of the two compare: valgrind --tool=callgrind --toggle-collect='*OneTimedLine*'. On a
// shared machine the two runs' times drift apart by several percent; the ratio of the medians of
// runs taken in turn is steadier:
//     --benchmark_filter=WithContacts --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include "QtBenchmarks.h"
#include "contacts/ContactMarks.h"
#include "contacts/ContactStore.h"
#include "imagery/WaterfallDlg.h"
#include "imagery/WaterfallImage.h"
#include "settings/ConfigFile.h"

#include <QTemporaryDir>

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

// Counts the window's paints, to show that every iteration paints.
struct PaintCounter : IWaterfallOverlay {
    std::int64_t paints = 0;
    void PaintOverlay(QPainter&, const IWaterfallView&) override { ++paints; }
    bool OnGesture(const WaterfallGesture&, IWaterfallView&) override { return false; }
};

// The window's part of one line: the line, and every second line a paint as the screen shows it.
// Not inlined, so that callgrind can count exactly this (--toggle-collect=*OneTimedLine*).
[[gnu::noinline]] void OneTimedLine(CWaterfallDlg& window, const std::vector<std::uint8_t>& line,
                                    const geo::LineFacts& facts, bool paint, QImage& screen) {
    window.Update(line.data(), std::uint32_t(line.size()), facts);
    if (paint)
        window.render(&screen);
}

void BM_WindowLineAndPaintWithContacts(benchmark::State& state) {
    QTemporaryDir dir;
    CConfigFile settings(dir.path().toStdString() + "/");
    settings.Load();
    CWaterfallDlg window(settings);
    window.SetKind(CWaterfallDlg::KIND_HIGH_FREQUENCY);
    window.Create(nullptr);
    window.resize(800, 600);
    window.show();
    const auto lines = MakeLines(2 * kSideScan.samples);
    double time = 1714558500.0;
    std::size_t i = 0;
    const auto facts = [&] {
        geo::LineFacts f;
        f.time = time;
        f.range = 150;
        f.samplesPerSide = kSideScan.samples;
        f.nav = geo::NavFix{time, 59.9, 10.7 + (time - 1714558500.0) * 1e-5, 90, 20, 40};
        time += 1.0 / 30;
        return f;
    };
    CContactList list;
    CContactStore store(list, dir.path().toStdString() + "/contacts/");
    store.SetFlushScheduler([](std::function<void()>) {});
    CContactMarks marks(list, store);
    window.AddOverlay(&marks);
    PaintCounter counter;
    window.AddOverlay(&counter);
    // Contacts marked as the operator marks them, on the newest line as it comes in, one every
    // rows / wanted lines across the picture: once the first have scrolled to the foot, the
    // wanted number is on screen at every paint, the oldest leaving as new ones come, and the
    // list grows with the ones gone by. Marked outside the timing, as a double-click marks them,
    // less the chips (PNG files are no part of a paint); their marks' first drawing is timed.
    const QRect picture = window.PictureRect();
    const int rows = picture.height();
    const auto wanted = std::size_t(state.range(0));
    std::size_t marked = 0;
    std::uint32_t seed = 7;
    const auto markDue = [&] {
        for (; wanted > 0 && marked < (i + 1) * wanted / std::size_t(rows); ++marked) {
            seed = seed * 1664525u + 1013904223u;
            const auto pick =
                window.PickAt(QPointF(picture.left() + 10 + (seed >> 8) % std::uint32_t(picture.width() - 20),
                                      picture.top() + 0.5));
            if (!pick)
                continue;
            Contact c;
            c.time = pick->facts.time;
            c.side = pick->sample.side;
            c.source = ContactSource::HighFrequency;
            c.lineSerial = pick->serial;
            c.sample = pick->lineIndex;
            list.Add(c);
        }
    };
    // The window painted as the screen would show it, into a frame made once.
    QImage screen(window.size(), QImage::Format_RGB32);
    // The picture filled and the first contacts down to its foot.
    for (; i < std::size_t(rows) + 100; ++i) {
        window.Update(lines[i % lines.size()].data(), 2 * kSideScan.samples, facts());
        markDue();
    }
    window.render(&screen);
    std::int64_t shown = 0, looked = 0;
    for (auto _ : state) {
        // Painted as often as the side-scan window redraws its picture: every second line.
        OneTimedLine(window, lines[i % lines.size()], facts(), i % 2 == 0, screen);
        ++i;
        state.PauseTiming();
        markDue();
        if (i % 10 == 0) {
            for (const Contact& c : list.Entries())
                shown += marks.MarkPoint(c, window).has_value();
            ++looked;
        }
        state.ResumeTiming();
    }
    window.RemoveOverlay(&counter);
    window.RemoveOverlay(&marks);
    state.counters["paints_per_line"] = double(counter.paints) / double(state.iterations());
    state.counters["marks_shown"] = looked > 0 ? double(shown) / double(looked) : 0;
    state.counters["contacts"] = double(list.Count());
}
BENCHMARK(BM_WindowLineAndPaintWithContacts)
    ->Arg(0)
    ->Arg(200)
    ->Iterations(3000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_ScrollMemmove, side_scan, kSideScan);
BENCHMARK_CAPTURE(BM_AddLine, side_scan, kSideScan);
BENCHMARK_CAPTURE(BM_Redraw, side_scan, kSideScan);
BENCHMARK_CAPTURE(BM_ThousandLinesRedrawEvery2, side_scan, kSideScan)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollMemmove, profiler, kProfiler);
BENCHMARK_CAPTURE(BM_AddLine, profiler, kProfiler);
BENCHMARK_CAPTURE(BM_Redraw, profiler, kProfiler);
BENCHMARK_CAPTURE(BM_ThousandLinesRedrawEvery2, profiler, kProfiler)->Unit(benchmark::kMillisecond);

// Prints AddLine against the memmove baseline of the same run once all benchmarks are done.
void PrintRatios(const CpuTimeReporter& times) {
    CpuTimeReporter::PrintRatio("side-scan window with 200 contacts / without",
                                times.Ns("BM_WindowLineAndPaintWithContacts/200/iterations:3000"),
                                times.Ns("BM_WindowLineAndPaintWithContacts/0/iterations:3000"), 1.10);
    for (const char* which : {"side_scan", "profiler"})
        CpuTimeReporter::PrintRatio((std::string(which) + " AddLine / scroll memmove").c_str(),
                                    times.Ns(std::string("BM_AddLine/") + which),
                                    times.Ns(std::string("BM_ScrollMemmove/") + which), 1.5);
}

} // namespace

int main(int argc, char** argv) {
    CpuTimeReporter reporter;
    const int status = RunQtBenchmarks(argc, argv, &reporter);
    PrintRatios(reporter);
    return status;
}
