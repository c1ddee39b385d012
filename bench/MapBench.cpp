// The map's costs at the side scan's physical limit (30 lines a second of 2 x 16,000 samples):
// one line into the mosaic, swath and coverage (BM_MosaicLine; its share of one core at 30 lines a
// second is reported as "core_at_30Hz"), and the whole picture redrawn at a full screen of
// 1920 x 1080 zoomed in on the mosaic and far out on its overview (BM_Redraw).
//
//     build/dev/bench/bench_map
//     build/dev/bench/bench_map --hour     an hour of survey at the limit: time taken, memory
//
// The machine is shared: compare ratios within one run.

#include "QtBenchmarks.h"

#include "geo/Geodesy.h"
#include "map/MapImage.h"
#include "map/MapSurvey.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSamples = 16000; // per side
constexpr double kRange = 200.0;          // m: 80 samples a metre
constexpr double kRate = 30.0;            // lines a second
constexpr double kSpeed = 2.0;            // m/s

// Speckle about a mid grey, different in every line, as little compressible as real seabed.
void Speckle(std::vector<std::uint8_t>& line, std::uint64_t seed) {
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& v : line) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v = static_cast<std::uint8_t>(60 + (x & 0x7F));
    }
}

// A lawnmower of 800 m lines 300 m apart heading 300 and 120 degrees, from 59.41 N 10.52 E.
geo::LineFacts LineAt(std::uint64_t k) {
    const double t = k / kRate;
    const double along = t * kSpeed;
    constexpr double lineLength = 800, spacing = 300;
    const auto leg = static_cast<std::uint64_t>(along / lineLength);
    const double into = std::fmod(along, lineLength);
    const double heading = leg % 2 ? 120.0 : 300.0;
    const geo::GeoPoint start = geo::Destination({59.41, 10.52}, 30.0, leg * spacing);
    const geo::GeoPoint legStart = leg % 2 ? geo::Destination(start, 300.0, lineLength) : start;
    const geo::GeoPoint p = geo::Destination(legStart, heading, into);
    geo::LineFacts line;
    line.time = 1.8e9 + t;
    line.range = kRange;
    line.samplesPerSide = kSamples;
    line.nav = geo::NavFix{line.time, p.latitude, p.longitude, heading, 20.0, 40.0};
    return line;
}

void BM_MosaicLine(benchmark::State& state) {
    CMapSurvey survey(0.25);
    std::vector<std::uint8_t> line(2 * kSamples);
    std::uint64_t k = 0;
    const double cpu0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        state.PauseTiming();
        const geo::LineFacts facts = LineAt(k);
        Speckle(line, k);
        state.ResumeTiming();
        survey.AddFix(*facts.nav);
        benchmark::DoNotOptimize(survey.AddLine(facts, line.data()));
        ++k;
    }
    const double perLine = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0) / static_cast<double>(k);
    state.counters["core_at_30Hz"] = perLine * kRate; // an upper bound: the paused set-up counts too
    state.counters["lines"] = static_cast<double>(k);
}
BENCHMARK(BM_MosaicLine)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_Redraw(benchmark::State& state) {
    static CMapSurvey* survey = [] {
        auto* s = new CMapSurvey(0.25);
        std::vector<std::uint8_t> line(2 * kSamples);
        for (std::uint64_t k = 0; k < 5 * 60 * 30; ++k) { // five minutes
            const geo::LineFacts facts = LineAt(k);
            Speckle(line, k);
            s->AddFix(*facts.nav);
            s->AddLine(facts, line.data());
        }
        return s;
    }();
    QImage image(1920, 1080, QImage::Format_RGB32);
    MapView view;
    view.width = 1920;
    view.height = 1080;
    view.metresPerPixel = state.range(0) / 100.0;
    const auto& v = *survey->Vehicle();
    view.centre = survey->Projection()->Forward({v.latitude, v.longitude});
    std::vector<MapContact> contacts;
    for (int k = 0; k < 200; ++k) {
        contacts.push_back({k + 1, geo::Destination({v.latitude, v.longitude}, k * 7.0, 10.0 + k)});
    }
    CMapImage picture;
    for (auto _ : state) {
        picture.Render(image, view, *survey, contacts, nullptr);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["m_per_px"] = view.metresPerPixel;
}
// 0.25 m a pixel: the mosaic at its cells; 4 m a pixel: the coarsest overview, the whole five minutes.
BENCHMARK(BM_Redraw)->Arg(25)->Arg(400)->Unit(benchmark::kMillisecond);

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// An hour at the limit through the survey, the picture redrawn at a full screen once a second
// of survey time around the vehicle, as an open window following it would.
int Hour() {
    const long before = ResidentKb();
    CMapSurvey survey(0.25);
    std::vector<std::uint8_t> line(2 * kSamples);
    QImage image(1920, 1080, QImage::Format_RGB32);
    CMapImage picture;
    MapView view{{}, 0.5, 1920, 1080};
    const double cpu0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double drawing = 0;
    const std::uint64_t lines = 3600 * 30;
    for (std::uint64_t k = 0; k < lines; ++k) {
        const geo::LineFacts facts = LineAt(k);
        Speckle(line, k);
        survey.AddFix(*facts.nav);
        survey.AddLine(facts, line.data());
        if (k % 30 == 29) {
            const double d0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            view.centre = survey.Projection()->Forward({facts.nav->latitude, facts.nav->longitude});
            picture.Render(image, view, survey, {}, nullptr);
            survey.Mosaic().Grid().Trim();
            drawing += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - d0;
        }
        if (k % (600 * 30) == 600 * 30 - 1) {
            std::printf("  %2.0f min: cpu %.1f s, of it redrawing %.1f s, mosaic %.1f MB\n", (k + 1) / 1800.0,
                        CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0, drawing, survey.Mosaic().MemoryBytes() / 1e6);
            std::fflush(stdout);
        }
    }
    const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    const CMosaicGrid& grid = survey.Mosaic().Grid();
    std::printf("one hour at 30 lines/s of 2 x %u samples, %.0f m range, 0.25 m cells\n", kSamples, kRange);
    std::printf("  cpu %.1f s (%.1f %% of the hour), of it redrawing once a second %.1f s\n", cpu, cpu / 36.0,
                drawing);
    std::printf("  mosaic tiles %zu, raw %zu, mosaic, overviews and coverage %.1f MB\n", grid.TileCount(),
                grid.RawTileCount(), survey.Mosaic().MemoryBytes() / 1e6);
    std::printf("  track points %zu, swath edges %zu, covered share of the track's extent %.1f %%\n",
                survey.Track().Points().size(), survey.Swath().size(), survey.CoveredShare() * 100);
    std::printf("  resident memory %.1f MB (%.1f MB before)\n", ResidentKb() / 1024.0, before / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--hour") == 0) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            return Hour();
        }
    }
    return RunQtBenchmarks(argc, argv);
}
