// The simulator as a peer under load: one console asks for the heaviest settings there are
// (16,000 samples a side and 8,000 profiler samples at the shortest range, with the shortest
// ping period), and a second console's requests are timed meanwhile, with its navigation rate.
// Each iteration is one acknowledged request of the second console.

#include "BenchSimulator.h"
#include "remotevesk/VeskRemoteClient.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Counter {
    std::atomic<std::uint64_t> records{0};
    std::atomic<std::uint64_t> bytes{0};
    static void OnRecord(void* context, const std::uint8_t*, std::uint32_t length) {
        auto* c = static_cast<Counter*>(context);
        ++c->records;
        c->bytes += length;
    }
    static void OnStatus(void*, const std::uint8_t*, std::uint32_t) {}
};

void BM_SimulatorAnswersUnderLoad(benchmark::State& state) {
    vesksim::SimOptions options;
    options.samples = 16'000;
    options.sbpSamples = 8'000;
    options.alarmInterval = 0;
    BenchSimulator simulator(options, "vesk-sim-bench");
    if (!simulator.Start(state))
        return;
    Counter heavy, timed;
    CVeskRemoteClient busy, client;
    if (!busy.Connect(&Counter::OnStatus, &heavy, &Counter::OnRecord, &heavy, "127.0.0.1",
                      simulator.Port())) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (const int device : {0, 1, 2}) {
        busy.Subscribe(device, device == 0 ? 3001u : 3000u);
        busy.SetRange(device, 5.0f);
        busy.SetDuration(device, 1.0f);
    }
    const auto connecting = Clock::now();
    if (!client.Connect(&Counter::OnStatus, &timed, &Counter::OnRecord, &timed, "127.0.0.1",
                        simulator.Port()) ||
        !client.Subscribe(3, 3100)) {
        state.SkipWithError("cannot connect the timed console");
        return;
    }
    const double handshakeMs = std::chrono::duration<double, std::milli>(Clock::now() - connecting).count();
    const std::uint64_t heavyBefore = heavy.bytes, navBefore = timed.records;
    const auto start = Clock::now();
    double slowestMs = 0;
    for (auto _ : state) {
        const auto asked = Clock::now();
        if (!client.Version()) {
            state.SkipWithError("a request was not acknowledged");
            break;
        }
        slowestMs =
            std::max(slowestMs, std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["slowest_ack_ms"] = slowestMs;
    state.counters["handshake_ms"] = handshakeMs;
    state.counters["nav_per_s"] = static_cast<double>(timed.records - navBefore) / seconds;
    state.counters["heavy_MB_per_s"] = static_cast<double>(heavy.bytes - heavyBefore) / seconds / 1e6;
    client.Disconnect();
    busy.Disconnect();
}
BENCHMARK(BM_SimulatorAnswersUnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
