// The inbound queue step of one side-scan record (2 x 8,000 16-bit samples plus headers): the
// callback's push and post under the lock, then the handler's pop and copy, against a plain
// memcpy of the same bytes. Also the resident memory of the queues after construction and after
// 1,000 pushes of 64 KB records, which shows the pools are not touched up front.

#include "link/LinkInbox.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSideScanRecordBytes = 64 + 2 * 8000 * 2 + 280;

double ResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Stands in for the console window: counts the posted messages.
class Sink : public QObject, public IMessageHandler {
public:
    std::uint64_t messages = 0;
    void OnMessage(unsigned, WPARAM, LPARAM) override { ++messages; }
    bool event(QEvent* e) override { return DispatchMessageEvent(e, *this) || QObject::event(e); }
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kSideScanRecordBytes, 0x5A), to(kSideScanRecordBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSideScanRecordBytes);
}
BENCHMARK(BM_Memcpy);

void BM_QueueStep(benchmark::State& state) {
    Sink console;
    auto inbox = std::make_unique<CLinkInbox>(&console);
    std::vector<std::uint8_t> record(kSideScanRecordBytes, 0x5A);
    for (auto _ : state) {
        CLinkInbox::RecordCallback(inbox.get(), record.data(), kSideScanRecordBytes);
        QCoreApplication::sendPostedEvents();
        inbox->TakeRecord();
        benchmark::DoNotOptimize(inbox->CopyBuffer()[0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSideScanRecordBytes);
    state.counters["messages"] = static_cast<double>(console.messages);
}
BENCHMARK(BM_QueueStep);

void BM_QueueResidentMemory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = ResidentMB();
        Sink console;
        auto inbox = std::make_unique<CLinkInbox>(&console);
        const double afterInit = ResidentMB();
        std::vector<std::uint8_t> record(64 * 1024, 0x33);
        for (int i = 0; i < 1000; ++i) {
            CLinkInbox::RecordCallback(inbox.get(), record.data(), static_cast<std::uint32_t>(record.size()));
            if (i % 2 == 0) // the UI thread takes every other one, as a busy console might
                inbox->TakeRecord();
        }
        QCoreApplication::sendPostedEvents();
        const double afterPushes = ResidentMB();
        state.counters["rss_before_MB"] = before;
        state.counters["rss_after_init_MB"] = afterInit;
        state.counters["rss_after_1000_pushes_MB"] = afterPushes;
        state.counters["pool_MB"] = (CLinkInbox::kRecordSlots + CLinkInbox::kStatusSlots + 1) *
                                    double(CLinkInbox::kSlotSize) / (1 << 20);
    }
}
BENCHMARK(BM_QueueResidentMemory)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
