// One navigation record through the five navigation windows, as the router hands it out, with
// the windows shown at their template sizes, every attitude series on and the update rate at
// "1 record", so every record redraws every picture; the repaints that copy the pictures to the
// windows run too. The records are the simulator's survey, so the values move as at sea.
//
// core_share: the CPU time that 100 records a second (ten times the vehicle's rate) take, as a
// share of one core; target at most 0.15. With the windows hidden a record draws nothing: the
// hidden run counts the pictures drawn (pictures_drawn must be 0).

#include "QtBenchmarks.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDial.h"
#include "nav/HeadingDlg.h"
#include "nav/PositionDlg.h"
#include "settings/ConfigFile.h"
#include "sim/Payloads.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Ten minutes of the survey at 100 records a second: dives, climbs and turns through north.
std::vector<std::vector<std::uint8_t>> SurveyPayloads() {
    using namespace vesksim;
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(1), plan);
    const CSeafloor sea(1, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    std::vector<std::vector<std::uint8_t>> payloads;
    const std::uint8_t time[10] = {0xEA, 0x07, 0x60, 0x01, 0x00, 0x00, 0x20, 0x41, 21, 7};
    for (int i = 0; i < 60'000; i += 7) {
        payloads.emplace_back(navigation::kPayloadSize);
        FillNavigation(track.At(i * 0.01), time, payloads.back().data());
    }
    return payloads;
}

struct Windows {
    explicit Windows(bool shown) : settings(dir.path().toStdString() + "/"), payloads(SurveyPayloads()) {
        settings.Load();
        for (std::uint32_t& s : settings.Record().attitudeSeriesShown)
            s = 1;
        settings.Record().attitudeUpdateRate = 0;
        settings.Save();
        attitudes = std::make_unique<CAttitudeSeriesDlg>(settings, chart1, chart2);
        depth = std::make_unique<CDepthSeriesDlg>(settings);
        heading = std::make_unique<CHeadingDlg>();
        positions = std::make_unique<CPositionDlg>(settings);
        table = std::make_unique<CDataTableDlg>();
        for (CDialog* w : All()) {
            w->Create();
            if (shown)
                w->ShowWindow(SW_SHOW);
        }
        QApplication::processEvents();
    }
    std::vector<CDialog*> All() const {
        return {attitudes.get(), depth.get(), heading.get(), positions.get(), table.get()};
    }
    // As the data record router does for one navigation record.
    // only: one window by its place in the router's order, or -1 for all five.
    void Route(int only = -1) {
        const std::uint8_t* p = payloads[next++ % payloads.size()].data();
        if (only < 0 || only == 0)
            attitudes->UpdateNav(p + 64);
        if (only < 0 || only == 1)
            depth->UpdateNav(p + 64);
        if (only < 0 || only == 2)
            positions->UpdateNav(p + 32, p + 64);
        if (only < 0 || only == 3)
            heading->UpdateNav(p + 64);
        if (only < 0 || only == 4)
            table->UpdateNav(p + 64);
    }
    std::uint64_t PicturesDrawn() const {
        return chart1.Redraws() + chart2.Redraws() + depth->Graph().Redraws() + heading->Dial()->Redraws();
    }

    QTemporaryDir dir;
    CConfigFile settings;
    CTimeSeriesGraph chart1, chart2;
    std::unique_ptr<CAttitudeSeriesDlg> attitudes;
    std::unique_ptr<CDepthSeriesDlg> depth;
    std::unique_ptr<CHeadingDlg> heading;
    std::unique_ptr<CPositionDlg> positions;
    std::unique_ptr<CDataTableDlg> table;
    std::vector<std::vector<std::uint8_t>> payloads;
    std::size_t next = 0;
};

// One record, its pictures and the repaints it asks for.
void BM_OneRecordAllWindowsShown(benchmark::State& state) {
    Windows w(true);
    for (auto _ : state) {
        w.Route();
        QApplication::processEvents();
    }
}

// Where the time goes: one window at a time (0 attitudes, 1 depth, 2 positions, 3 heading, 4 table).
void BM_OneRecordOneWindowShown(benchmark::State& state) {
    Windows w(true);
    const int only = static_cast<int>(state.range(0));
    for (auto _ : state) {
        w.Route(only);
        QApplication::processEvents();
    }
}

// A second of records at 100 a second: the CPU time of one iteration is the core share.
void RouteHundredRecordsEachIteration(benchmark::State& state, Windows& w) {
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            w.Route();
            QApplication::processEvents();
        }
    state.counters["core_share"] =
        (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) / static_cast<double>(state.iterations());
}

void BM_HundredRecordsAllWindowsShown(benchmark::State& state) {
    Windows w(true);
    RouteHundredRecordsEachIteration(state, w);
}

void BM_HundredRecordsAllWindowsHidden(benchmark::State& state) {
    Windows w(false);
    const std::uint64_t before = w.PicturesDrawn();
    RouteHundredRecordsEachIteration(state, w);
    state.counters["pictures_drawn"] = static_cast<double>(w.PicturesDrawn() - before);
}

BENCHMARK(BM_OneRecordAllWindowsShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRecordOneWindowShown)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredRecordsAllWindowsShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredRecordsAllWindowsHidden)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
