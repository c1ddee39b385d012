// Plays a recording at "Fastest" (a step every 10 ms) with every display window open, for a
// minute by default, and reports how the steps kept to their interval and the process's CPU
// share. Run by hand, not part of the test suite:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_playback_pacing [--xtf] [--seconds 60]
//
// Without --xtf the file is a recording of every stream made by the PLC simulator's logging
// (side scans, profiler and navigation through the record queue and router); with --xtf, a
// 16-bit simulated XTF survey straight into the high-frequency waterfall. When the file ends
// before the time is up it is started again; the gap of the restart is not counted as a step.

#include "PlaybackToolSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace playback_tool;

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool xtf = false;
    int seconds = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--xtf") == 0)
            xtf = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--xtf] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    QTemporaryDir work;
    ScriptedDialogs& dialogs = ScriptedDialogs::Install();

    const std::string path = xtf ? MakeXtfSurvey(work, "survey.xtf", 3000) : MakeRecording(work, 40);
    if (path.empty())
        return 1;

    PlaybackConsole playing(work, 0);
    CVedAruDlg& console = playing.Console();
    for (int id : kDisplayToggleIds)
        ClickButton(console.GetDlgItem(id));

    QElapsedTimer clock;
    std::vector<std::int64_t> gaps; // microseconds between consecutive steps of one run
    std::int64_t last = -1;
    console.SetPlaybackStepObserver([&] {
        const std::int64_t now = clock.nsecsElapsed() / 1000;
        if (last >= 0)
            gaps.push_back(now - last);
        last = now;
    });
    OpenAndPlay(console, dialogs, path);
    clock.start();
    const double cpuStart = CpuSeconds();
    int restarts = 0;
    // The event loop waits as the console's own does; a check every 100 ms restarts the file.
    QEventLoop loop;
    QTimer restart;
    QObject::connect(&restart, &QTimer::timeout, [&] {
        if (!console.IsPlaying() && !console.Playback().IsStopping()) {
            last = -1; // the restart is not a step interval
            ClickButton(console.GetDlgItem(IDC_RECORD));
            ++restarts;
        }
    });
    restart.start(100);
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    restart.stop();
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpuStart;
    ClickButton(console.GetDlgItem(IDC_STOP));
    console.SetPlaybackStepObserver({});
    console.EndConsole();

    if (gaps.empty()) {
        std::fprintf(stderr, "no steps\n");
        return 1;
    }
    std::vector<std::int64_t> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const auto late = std::count_if(gaps.begin(), gaps.end(), [](std::int64_t g) { return g > 20'000; });
    double sum = 0;
    for (std::int64_t g : gaps)
        sum += static_cast<double>(g);
    std::printf("file: %s\n", xtf ? "XTF, 16-bit, simulated survey" : "simulator recording, every stream");
    std::printf("played %.1f s, %zu step intervals, %d restarts of the file (each up to 100 ms)\n", wall,
                gaps.size(), restarts);
    std::printf("interval: mean %.2f ms, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                sum / gaps.size() / 1000, sorted[sorted.size() / 2] / 1000.0,
                sorted[sorted.size() * 99 / 100] / 1000.0, sorted.back() / 1000.0);
    std::printf("late by more than one interval (> 20 ms): %lld\n", static_cast<long long>(late));
    std::printf("CPU: %.1f s in %.1f s, %.1f %% of one core\n", cpu, wall, 100 * cpu / wall);
    return late == 0 ? 0 : 1;
}
