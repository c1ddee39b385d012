// The alarm window's cost per message against the length of its history: OnAlarmMessage adding
// an entry and adding-then-clearing one, with 0, 10,000 and 100,000 entries already there (each
// raised and cleared before, as after a long run), each
// alone and with the shown window's list laying out and painting afterwards (events processed);
// and "Show History" and "Cleanup" at 100,000 entries, which build every row again. The goal:
// adding at 100,000 within 3x of adding at 0.
//
// Before the timings, the heap bytes per entry of a 100,000-entry history (mallinfo2, with the
// window shown and laid out) are printed.

#include "monitor/AlarmDlg.h"
#include "platform/ListCtrl.h"
#include "support/RecordingConsole.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

// Texts as the simulator sends them, many sensors and codes, so that keys vary.
std::string Text(int i, int* code) {
    static const int kCodes[] = {2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
    *code = kCodes[i % 10];
    const int sensor = i % 6;
    switch (*code) {
    case 3:
        return std::to_string(sensor) + "," + std::to_string(1000 + i) + "," + std::to_string(1005 + i);
    case 4:
        return std::to_string(sensor) + "," + std::to_string(i % 5) + "," + std::to_string(100 + i % 900) +
               ",Electronics temperature 58 C";
    default:
        return std::to_string(sensor) + ",Sensor not answering commands (" + std::to_string(i) + ")";
    }
}

struct Window {
    test_support::RecordingConsole console;
    std::unique_ptr<CAlarmDlg> dlg;
    explicit Window(int entries, bool shown) {
        dlg = std::make_unique<CAlarmDlg>(console);
        dlg->Create();
        if (shown)
            dlg->ShowWindow(SW_SHOW);
        // The history of a long storm: every alarm came and went. (Entries still Active would be
        // cleared, and lower the indicator, by the first timed clear of their key.)
        for (int i = 0; i < entries; ++i) {
            Send(i, EMODE_STANDING);
            Send(i, EMODE_CLEARED);
        }
        QCoreApplication::processEvents();
    }
    void Send(int i, tagEMODE mode) {
        int code = 0;
        const std::string text = Text(i, &code);
        tagRECORDTIME t{};
        t.Hours = static_cast<std::uint8_t>(i % 24);
        dlg->OnAlarmMessage(text.c_str(), mode, code, t);
        if (console.calls.size() > 4096)
            console.calls.clear();
    }
};

void Add(benchmark::State& state, bool withView) {
    Window w(static_cast<int>(state.range(0)), withView);
    int i = 1'000'000;
    for (auto _ : state) {
        w.Send(i++, EMODE_STANDING);
        if (withView)
            QCoreApplication::processEvents();
    }
    state.counters["history"] = static_cast<double>(w.dlg->History().Size());
}

void AddThenClear(benchmark::State& state, bool withView) {
    Window w(static_cast<int>(state.range(0)), withView);
    int i = 2'000'000;
    for (auto _ : state) {
        w.Send(i, EMODE_STANDING);
        w.Send(i, EMODE_CLEARED);
        ++i;
        if (withView)
            QCoreApplication::processEvents();
    }
}

void BM_Add(benchmark::State& state) {
    Add(state, false);
}
void BM_AddShown(benchmark::State& state) {
    Add(state, true);
}
void BM_AddThenClear(benchmark::State& state) {
    AddThenClear(state, false);
}
void BM_AddThenClearShown(benchmark::State& state) {
    AddThenClear(state, true);
}

void Rebuild(benchmark::State& state, int button) {
    Window w(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        w.dlg->Item<QAbstractButton>(button)->click();
        QCoreApplication::processEvents(); // the list lays itself out and paints
    }
}
void BM_ShowHistory(benchmark::State& state) {
    Rebuild(state, CAlarmDlg::IDC_SHOW_HISTORY);
}
void BM_Cleanup(benchmark::State& state) {
    Rebuild(state, CAlarmDlg::IDC_CLEANUP);
}

// Iterations fixed so that every run adds the same few thousand entries to the history it starts with.
BENCHMARK(BM_Add)->Arg(0)->Arg(10'000)->Arg(100'000)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddShown)->Arg(0)->Arg(10'000)->Arg(100'000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddThenClear)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddThenClearShown)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowHistory)->Arg(100'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cleanup)->Arg(100'000)->Iterations(20)->Unit(benchmark::kMillisecond);

void PrintMemoryPerEntry() {
    constexpr int kEntries = 100'000;
    const std::size_t before = mallinfo2().uordblks;
    {
        auto w = std::make_unique<Window>(kEntries, true);
        QCoreApplication::processEvents();
        const std::size_t after = mallinfo2().uordblks;
        std::printf("heap per entry with %d entries, window shown: %.1f bytes (history bookkeeping %.1f, "
                    "sizeof(AlarmEntry) %zu)\n",
                    kEntries, static_cast<double>(after - before) / kEntries,
                    static_cast<double>(w->dlg->History().BookkeepingBytes()) / kEntries, sizeof(AlarmEntry));
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrintMemoryPerEntry();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
