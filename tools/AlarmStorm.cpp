// A load run of the alarm window over the real link: a PLC simulator in this process sends its
// alarm tour at 1,000 messages a second (--rate) for 60 s (--seconds) while every stream is
// subscribed, the alarm window is shown and the high-frequency waterfall is open. Every 10 s and
// at the end it prints what an operator would notice:
//
//   clock     the console's clock label: how many times it changed, and the longest gap
//   loop      the longest gap of a 20 ms timer of this tool (the event loop's worst stall)
//   lines/s   waterfall lines that arrived, per second, for the three sonars
//   alarms    entries in the alarm window's history, and the messages that reached it
//   rss       resident memory, and its growth per history entry since the start
//
// It stops by itself. Run it by hand (not part of the suite):
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_alarm_storm [--seconds 60] [--rate 1000]

#include "SimulatedSession.h"
#include "app/ConsoleTemplates.h"
#include "app/DisplayManager.h"
#include "app/VedAruApp.h"
#include "app/VedAruDlg.h"
#include "imagery/LineHistory.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "monitor/AlarmDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

double RssMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int seconds = 60;
    double rate = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::min(3600, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--rate") == 0)
            rate = std::max(1.0, std::min(100000.0, std::atof(argv[i + 1])));
    }
    vesksim::SimOptions options;
    options.alarmInterval = 0;
    options.alarmStorm = rate;
    SimulatedSession session;
    if (!session.Start(options))
        return 1;
    CVedAruDlg& console = session.Console();
    session.SubscribeAll();
    ClickButton(console.GetDlgItem(IDC_VIEW)); // the alarm window, shown
    console.Displays().ShowDisplay(0);         // a waterfall, shown

    CDisplayManager& d = console.Displays();
    const CAlarmHistory& history = console.AlarmWindow()->History();
    // Lines that arrived, counted from each history's write position between samples (a sample
    // comes every 20 ms, far less than a history's length of lines apart).
    auto history_of = [&](int k) -> const CLineHistory& {
        if (k == 0)
            return d.HighFrequency()->Image().History();
        if (k == 1)
            return d.LowFrequency()->Image().History();
        return d.SubBottom()->Image().History();
    };
    std::uint64_t arrived[3] = {0, 0, 0};
    std::uint32_t lastWrite[3] = {history_of(0).WriteIndex(), history_of(1).WriteIndex(),
                                  history_of(2).WriteIndex()};
    auto countLines = [&] {
        for (int k = 0; k < 3; ++k) {
            const CLineHistory& h = history_of(k);
            const std::uint32_t ring = std::max<std::uint32_t>(1, h.Slots());
            arrived[k] += (h.WriteIndex() + ring - lastWrite[k]) % ring;
            lastWrite[k] = h.WriteIndex();
        }
    };
    auto lines = [&](int k) { return arrived[k]; };

    QElapsedTimer clock;
    clock.start();
    const double rss0 = RssMB();
    const std::size_t entries0 = history.Size();
    QString lastClockText = console.GetDlgItemText(IDC_CLOCK);
    qint64 lastClockChange = 0, lastTick = 0;
    qint64 worstClockGap = 0, worstLoopGap = 0, worstClockGapAll = 0, worstLoopGapAll = 0;
    int clockChanges = 0;
    const std::uint64_t lines0[3] = {0, 0, 0};
    std::uint64_t linesAt[3] = {0, 0, 0};
    qint64 intervalStart = 0;
    bool failed = false;

    std::printf("  t/s  clock(changes, worst gap ms)  loop worst ms   lines/s hf lf sbp   alarms  rss MB  "
                "bytes/entry\n");
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        countLines();
        worstLoopGap = std::max(worstLoopGap, now - lastTick);
        lastTick = now;
        const QString text = console.GetDlgItemText(IDC_CLOCK);
        if (text != lastClockText) {
            if (clockChanges > 0)
                worstClockGap = std::max(worstClockGap, now - lastClockChange);
            ++clockChanges;
            lastClockChange = now;
            lastClockText = text;
        }
        if (now - intervalStart >= 10'000 || now >= seconds * 1000LL) {
            const double span = static_cast<double>(now - intervalStart) / 1000.0;
            const double rss = RssMB();
            const std::size_t entries = history.Size() - entries0;
            std::printf("%5.0f  %7d %7lld %18lld %9.1f %5.1f %5.1f %9zu %7.1f %8.0f\n", now / 1000.0,
                        clockChanges, static_cast<long long>(worstClockGap),
                        static_cast<long long>(worstLoopGap), (lines(0) - linesAt[0]) / span,
                        (lines(1) - linesAt[1]) / span, (lines(2) - linesAt[2]) / span, history.Size(), rss,
                        entries > 0 ? (rss - rss0) * 1024.0 * 1024.0 / static_cast<double>(entries) : 0.0);
            std::fflush(stdout);
            for (int k = 0; k < 3; ++k)
                linesAt[k] = lines(k);
            worstClockGapAll = std::max(worstClockGapAll, worstClockGap);
            worstLoopGapAll = std::max(worstLoopGapAll, worstLoopGap);
            worstClockGap = 0;
            worstLoopGap = 0;
            intervalStart = now;
        }
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && now % 1000 < 20)
            std::fprintf(stderr, "a modal window is open: %s\n", qPrintable(modal->windowTitle()));
        if (now >= seconds * 1000LL) {
            failed = !console.IsConnected();
            sampler.stop();
        }
    });
    sampler.start(20);
    while (sampler.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);

    const double total = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf(
        "\n%.0f s at %.0f messages/s: clock changed %d times (worst gap %lld ms), event loop worst "
        "stall %lld ms; waterfall lines/s hf %.1f, lf %.1f, sbp %.1f; history %zu entries (+%zu); rss %.1f "
        "-> %.1f MB; link %s\n",
        total, rate, clockChanges, static_cast<long long>(worstClockGapAll),
        static_cast<long long>(worstLoopGapAll), (lines(0) - lines0[0]) / total,
        (lines(1) - lines0[1]) / total, (lines(2) - lines0[2]) / total, history.Size(),
        history.Size() - entries0, rss0, RssMB(), failed ? "LOST" : "kept");
    session.Stop();
    return failed ? 1 : 0;
}
