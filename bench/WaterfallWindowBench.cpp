// The side-scan waterfall window at the physical limit (30 pings a second of 2 x 16,000 samples):
// one second of lines, each painted as the window paints it, without the read-out, with it while
// the mouse rests, and with it under a mouse that moves to a new sample for every line. Target:
// the moving read-out within 10 % of the window without it. Then the memory of the three
// windows' long histories after ten minutes of lines at that rate (target: at most 300 MB).
//
// BM_MouseMove is the read-out's own cost for one move of the mouse (its pick, text and the paint
// of its strip), so 30 of them over readout_off is the same ratio, less exposed to the noise of a
// shared machine.
//
// Run from the build folder: build/dev/bench/bench_waterfall_window. The machine is shared, so
// compare the ratios printed at the end, which come from one run.

#include "QtBenchmarks.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "settings/ConfigFile.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kSamplesPerSide = 16'000;
constexpr int kPingsPerSecond = 30;
constexpr std::uint32_t kTenMinutes = 10 * 60 * kPingsPerSecond;

struct Settings {
    QTemporaryDir dir;
    CConfigFile file{dir.path().toStdString() + "/"};
};

// The high-frequency side-scan window, 800 x 640, shown, with its settings file beside it.
struct ShownWindow {
    ShownWindow() {
        settings.file.Record().hfWaterfall = WaterfallSettings{0, 0, 800, 640, 0, 0, 0};
        settings.file.Save();
        window.emplace(settings.file);
        window->Create(nullptr);
        window->ShowWindow(SW_SHOW);
    }
    Settings settings;
    std::optional<CWaterfallDlg> window;
};

std::vector<std::vector<std::uint8_t>> MakeLines(std::uint32_t samples) {
    std::vector<std::vector<std::uint8_t>> lines(16, std::vector<std::uint8_t>(samples));
    std::uint32_t seed = 99;
    for (auto& line : lines)
        for (auto& v : line) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<std::uint8_t>(60 + (seed >> 27));
        }
    return lines;
}

geo::LineFacts Facts(std::uint64_t i) {
    geo::LineFacts f;
    f.time = 1.7e9 + i / static_cast<double>(kPingsPerSecond);
    f.range = 150;
    f.samplesPerSide = kSamplesPerSide;
    f.nav = geo::NavFix{f.time, 60.1, 5.2, 45, 15, 80};
    return f;
}

enum class Readout { Off, Resting, Moving };

void BM_SecondOfLines(benchmark::State& state, Readout readout) {
    ShownWindow shown;
    CWaterfallDlg& window = *shown.window;
    window.SetReadoutShown(readout != Readout::Off);
    QCoreApplication::processEvents();
    const auto lines = MakeLines(2 * kSamplesPerSide);
    const QRect area = window.PictureArea();
    std::uint64_t n = 0;
    const auto mouseTo = [&](std::uint64_t k) {
        const QPointF at(area.left() + 7 + (k * 37) % (area.width() - 14), area.top() + 5 + (k * 11) % 200);
        QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
    };
    if (readout == Readout::Resting)
        mouseTo(0);
    for (auto _ : state) {
        for (int i = 0; i < kPingsPerSecond; ++i, ++n) {
            const auto& line = lines[n % lines.size()];
            window.Update(line.data(), static_cast<std::uint32_t>(line.size()), Facts(n));
            if (readout == Readout::Moving)
                mouseTo(n);
            QCoreApplication::processEvents();
        }
    }
    benchmark::DoNotOptimize(window.ReadoutText().size());
    window.ReleaseImage();
}

// One mouse move over a full picture and the paint it causes, lines standing still: what the
// read-out adds to each line when the mouse moves with every line.
void BM_MouseMove(benchmark::State& state) {
    ShownWindow shown;
    CWaterfallDlg& window = *shown.window;
    const auto lines = MakeLines(2 * kSamplesPerSide);
    for (std::uint64_t n = 0; n < 700; ++n)
        window.Update(lines[n % lines.size()].data(), 2 * kSamplesPerSide, Facts(n));
    QCoreApplication::processEvents();
    const QRect area = window.PictureArea();
    std::uint64_t k = 0;
    for (auto _ : state) {
        const QPointF at(area.left() + 7 + (k * 37) % (area.width() - 14), area.top() + 5 + (k * 11) % 200);
        ++k;
        QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        QCoreApplication::processEvents();
    }
    window.ReleaseImage();
}
BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Ten minutes and a half at the physical limit into the three windows; what the process holds
// more afterwards, and what the long histories hold by their own count.
void BM_HistoryMemory(benchmark::State& state) {
    for (auto _ : state) {
        Settings settings;
        const long before = ResidentBytes();
        CWaterfallDlg hf(settings.file), lf(settings.file);
        lf.SetKind(CWaterfallDlg::KIND_LOW_FREQUENCY);
        CSbpDisplayDlg sbp(settings.file);
        hf.Create(nullptr);
        lf.Create(nullptr);
        sbp.Create(nullptr);
        const auto side = MakeLines(2 * kSamplesPerSide);
        const auto profiler = MakeLines(30'000);
        const std::uint32_t lines = kTenMinutes + kTenMinutes / 20;
        for (std::uint32_t i = 0; i < lines; ++i) {
            const auto& s = side[i % side.size()];
            const auto& p = profiler[i % profiler.size()];
            hf.Update(s.data(), static_cast<std::uint32_t>(s.size()), Facts(i));
            lf.Update(s.data(), static_cast<std::uint32_t>(s.size()), Facts(i));
            sbp.Update(p.data(), static_cast<std::uint32_t>(p.size()), Facts(i));
        }
        const long after = ResidentBytes();
        state.counters["process_MB"] = (after - before) / 1e6;
        state.counters["histories_MB"] =
            (hf.Scrollback().MemoryBytes() + lf.Scrollback().MemoryBytes() + sbp.Scrollback().MemoryBytes()) /
            1e6;
        state.counters["minutes_kept"] = hf.Scrollback().Count() / (60.0 * kPingsPerSecond);
        hf.ReleaseImage();
        lf.ReleaseImage();
        sbp.ReleaseImage();
    }
}

BENCHMARK_CAPTURE(BM_SecondOfLines, readout_off, Readout::Off)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SecondOfLines, readout_resting, Readout::Resting)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SecondOfLines, readout_moving, Readout::Moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kSecond);

void PrintRatios(const CpuTimeReporter& times) {
    const double off = times.Ns("BM_SecondOfLines/readout_off");
    CpuTimeReporter::PrintRatio("readout_resting  / readout_off",
                                times.Ns("BM_SecondOfLines/readout_resting"), off, 1.10);
    CpuTimeReporter::PrintRatio("readout_moving   / readout_off", times.Ns("BM_SecondOfLines/readout_moving"),
                                off, 1.10);
    // The same from the read-out's own cost, steadier on a shared machine than the difference of
    // two whole seconds of lines.
    const double move = times.Ns("BM_MouseMove");
    if (move > 0)
        CpuTimeReporter::PrintRatio("(readout_off + 30 moves) / readout_off", off + kPingsPerSecond * move,
                                    off, 1.10);
}

} // namespace

int main(int argc, char** argv) {
    CpuTimeReporter reporter;
    const int status = RunQtBenchmarks(argc, argv, &reporter);
    PrintRatios(reporter);
    return status;
}
