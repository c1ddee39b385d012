// Side-scan records of 2 x 8,000 16-bit samples through the link: a PLC session on loopback →
// the remote client's reader thread → the record callback → the record queue → the UI thread's
// pop, as the console runs it. Two sources:
// - a PLC that replays one ready-made record as fast as the link takes it (the link's own cost);
// - the real simulator, asked for more pings than it can make (what the simulator sustains).

#include "BenchSimulator.h"
#include "link/LinkInbox.h"
#include "platform/WindowMessage.h"
#include "remotevesk/PlcSession.h"
#include "remotevesk/VeskRemoteClient.h"
#include "ruskel/ZorvEncode.h"

#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kSamples = 8000;

// The console window's stand-in: every posted WM_LINK_RECORD runs a turn that takes entries as
// the console's does.
class UiSink : public QObject, public IMessageHandler {
public:
    explicit UiSink(CLinkInbox*& inbox) : inbox_(inbox) {}
    std::uint64_t taken = 0, bytes = 0;
    void OnMessage(unsigned message, WPARAM, LPARAM) override {
        if (message != CLinkInbox::WM_LINK_RECORD)
            return;
        inbox_->Turn(CLinkInbox::Lane::Records, 30, std::chrono::milliseconds(15), [this] {
            if (!inbox_->TakeRecord())
                return false;
            ++taken;
            bytes += inbox_->CopyLength();
            return true;
        });
    }
    bool event(QEvent* e) override { return DispatchMessageEvent(e, *this) || QObject::event(e); }

private:
    CLinkInbox*& inbox_;
};

std::vector<std::uint8_t> SideScanRecord() {
    const std::uint32_t s = 2 * kSamples;
    std::vector<std::uint8_t> payload(266 + 2 * s, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&payload[at], &v, 4); };
    payload[36] = 2;
    put32(40, kSamples);
    payload[100 + s] = 2;
    put32(104 + s, kSamples);
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        const std::uint16_t v = static_cast<std::uint16_t>(500 + (i * 37) % 3000);
        std::memcpy(&payload[96 + 2 * i], &v, 2);
        std::memcpy(&payload[160 + s + 2 * i], &v, 2);
    }
    put32(176 + 2 * s, 16667);
    put32(256 + 2 * s, 16667);
    ruskel::RecordFields fields;
    fields.recordType = ruskel::kRecordSideScan;
    fields.sonar = ruskel::kSonarSideScanHigh;
    std::vector<std::uint8_t> record;
    ruskel::EncodeRecord(fields, payload, record);
    return record;
}

// Pumps the UI thread until `count` more records were taken or the deadline passed.
bool TakeRecords(UiSink& ui, std::uint64_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const std::uint64_t goal = ui.taken + count;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ui.taken < goal) {
        QCoreApplication::sendPostedEvents();
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (ui.taken < goal)
            std::this_thread::yield();
    }
    return true;
}

// Connects a client to the PLC on port, subscribes to the high-frequency side scan and takes
// `batch` records per benchmark iteration on this (the UI) thread.
void MeasureLink(benchmark::State& state, unsigned port, std::uint64_t warmUp, std::uint64_t batch) {
    CLinkInbox* inbox = nullptr;
    UiSink ui(inbox);
    CLinkInbox box(&ui);
    inbox = &box;
    CVeskRemoteClient client;
    if (!client.Connect(CLinkInbox::StatusCallback, &box, CLinkInbox::RecordCallback, &box, "127.0.0.1",
                        port) ||
        !client.Subscribe(2, 3000)) {
        state.SkipWithError("cannot connect to the PLC");
        return;
    }
    TakeRecords(ui, warmUp); // the queue slots and the socket buffers
    const std::uint64_t startTaken = ui.taken, startBytes = ui.bytes;
    for (auto _ : state)
        if (!TakeRecords(ui, batch))
            state.SkipWithError("the link stalled");
    state.SetItemsProcessed(static_cast<std::int64_t>(ui.taken - startTaken));
    state.SetBytesProcessed(static_cast<std::int64_t>(ui.bytes - startBytes));
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(ui.taken - startTaken), benchmark::Counter::kIsRate);
    client.Disconnect();
}

void BM_LinkReplay(benchmark::State& state) {
    const std::vector<std::uint8_t> record = SideScanRecord();
    wire::CListener listener;
    if (!listener.Listen("127.0.0.1", 0)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread plc([&] {
        wire::CPlcSession session(listener.Accept(5000));
        if (!session.Handshake())
            return;
        wire::Request request;
        while (!stop && session.Receive(request, 100) != wire::CPlcSession::Event::Request) {
        }
        session.SendAck(request.requestId, true);
        std::uint64_t sent = 0;
        while (!stop && session.IsOpen()) {
            session.SendRecord(record.data(), record.size());
            if (++sent % 256 == 0) // heartbeats and the client's requests
                session.Receive(request, 0);
        }
    });

    MeasureLink(state, listener.Port(), 200, 1000);
    stop = true;
    plc.join();
}
BENCHMARK(BM_LinkReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SimulatorStream(benchmark::State& state) {
    vesksim::SimOptions options;
    options.pingRate = 4000; // more than it can make: the figure is what it sustains
    options.hfRange = 5;     // a ping waits for its echo: 6.7 ms at 5 m, the shortest range
    options.samples = kSamples;
    options.alarmInterval = 0;
    BenchSimulator simulator(options, "vesk-link-bench");
    if (!simulator.Start(state))
        return;
    MeasureLink(state, simulator.Port(), 50, 500);
}
BENCHMARK(BM_SimulatorStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
