// The data record router's cost per record against a plain memcpy of the same record bytes,
// timed in the same run: a side-scan record of 2 x 8,000 samples with scaling on and off, through
// Route and through the whole WM_LINK_RECORD path (callback push, take, route), a sub-bottom
// record of 8,000 pairs, and a navigation record. Every run also counts heap allocations per
// record: global operator new is replaced below with a counting one, and the router's target is
// none.
//
// Counters per record: route_ns, memcpy_ns and x_memcpy their ratio; decode_ns, the codec's
// DecodeRecord alone as the router calls it (framing and lengths), and x_memcpy_own, the ratio
// without it; verified_decode_ns, the same decode with both CRCs verified, for comparison;
// allocs_per_record.

#include "imagery/DataScaler.h"
#include "link/DataRecordRouter.h"
#include "link/LinkInbox.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvProtocol.h"

#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

void* CountedAlloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) {
    return CountedAlignedAlloc(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return CountedAlignedAlloc(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSamplesPerSide = 8000;
constexpr std::uint32_t kSubBottomPairs = 8000;

// Takes the line as a waterfall would, without drawing it.
class NullDisplay : public IDisplayRouting {
public:
    bool RouteSonarLine(int, const std::uint8_t* bytes, std::uint32_t count, const geo::LineFacts&) override {
        benchmark::DoNotOptimize(bytes[count - 1]);
        return true;
    }
    void SetSonarCaption(int, const SonarCaptionInfo& info) override { benchmark::DoNotOptimize(info.range); }
    void RouteNavigation(const std::uint8_t* payload, const std::uint8_t*, const std::uint8_t*) override {
        benchmark::DoNotOptimize(payload[68]);
    }
};

template <typename T> void Put(std::vector<std::uint8_t>& p, std::size_t offset, T value) {
    std::memcpy(p.data() + offset, &value, sizeof value);
}

std::vector<std::uint8_t> Seal(std::uint32_t type, std::uint16_t sonar,
                               const std::vector<std::uint8_t>& payload) {
    ruskel::RecordFields fields{type, sonar, 1, ruskel::MakeRecordTime(2024, 61, 12, 0, 0)};
    std::vector<std::uint8_t> record;
    ruskel::EncodeRecord(fields, payload, record);
    return record;
}

// Noise over the whole 16-bit range, as a busy sonar line has.
std::int16_t Noise(std::uint32_t& seed, int shift) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int16_t>(seed >> shift);
}

std::vector<std::uint8_t> SideScanRecord(std::int16_t gain) {
    const std::size_t n = kSamplesPerSide, S = 2 * n;
    std::vector<std::uint8_t> p(266 + 2 * S, 0);
    p[36] = 2;
    Put<std::uint32_t>(p, 40, kSamplesPerSide);
    p[100 + S] = 2;
    Put<std::uint32_t>(p, 104 + S, kSamplesPerSide);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        Put(p, 96 + 2 * i, Noise(seed, 16));
        Put(p, 160 + S + 2 * i, Noise(seed, 8));
    }
    Put<std::uint32_t>(p, 176 + 2 * S, 21000);
    Put(p, 184 + 2 * S, gain);
    Put<std::uint32_t>(p, 256 + 2 * S, 21000);
    Put(p, 264 + 2 * S, gain);
    return Seal(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, p);
}

std::vector<std::uint8_t> SubBottomRecord(std::int16_t gain) {
    const std::size_t n = kSubBottomPairs, S = 4 * n;
    std::vector<std::uint8_t> p(266 + S, 0);
    p[36] = 4;
    Put<std::uint32_t>(p, 40, kSubBottomPairs);
    std::uint32_t seed = 54321;
    for (std::size_t i = 0; i < 2 * n; ++i)
        Put(p, 96 + 2 * i, Noise(seed, 16));
    Put(p, 264 + S, gain);
    return Seal(ruskel::kRecordSubBottom, ruskel::kSonarSubBottom, p);
}

std::vector<std::uint8_t> NavigationRecord() {
    std::vector<std::uint8_t> p(160, 0);
    Put(p, 68, 0.7);
    return Seal(ruskel::kRecordNavigation, 0, p);
}

// The exponent of the records measured; with scaling on, the references are held 4 below it, so
// every sample is shifted (factor 1/16).
constexpr std::int16_t kGain = 7;

// The console's router with its five scalers on or off.
struct Console {
    CDataScaler hf1, hf2, lf1, lf2, sbp;
    NullDisplay display;
    CDataRecordRouter router{display, RouterScalers{hf1, hf2, lf1, lf2, sbp}};

    explicit Console(bool scaling) : hf1(scaling), hf2(scaling), lf1(scaling), lf2(scaling), sbp(scaling) {
        for (const auto& prime : {SideScanRecord(kGain - 4), SubBottomRecord(kGain - 4)})
            router.Route(prime.data(), static_cast<std::uint32_t>(prime.size()));
    }
};

double NsPer(Clock::time_point t0, std::int64_t iterations) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(iterations);
}

double MemcpyNs(const std::vector<std::uint8_t>& record, std::int64_t iterations) {
    std::vector<std::uint8_t> to(record.size());
    const auto t0 = Clock::now();
    for (std::int64_t i = 0; i < iterations; ++i) {
        std::memcpy(to.data(), record.data(), record.size());
        benchmark::ClobberMemory();
    }
    return NsPer(t0, iterations);
}

double DecodeNs(const std::vector<std::uint8_t>& record, std::int64_t iterations, bool verifyChecksums) {
    const auto t0 = Clock::now();
    for (std::int64_t i = 0; i < iterations; ++i) {
        const tagRECORDHEADERZORV* header = nullptr;
        const std::uint8_t* payload = nullptr;
        std::uint32_t payloadLength = 0;
        benchmark::DoNotOptimize(
            CZorvProtocol::DecodeRecord(record.data(), static_cast<std::uint32_t>(record.size()),
                                        verifyChecksums, &header, &payload, &payloadLength));
    }
    return NsPer(t0, iterations);
}

void Report(benchmark::State& state, const std::vector<std::uint8_t>& record, double routeNs,
            std::uint64_t allocations) {
    const std::int64_t iterations = state.iterations();
    const double memcpyNs = MemcpyNs(record, iterations);
    const double decodeNs = DecodeNs(record, iterations, false);
    state.counters["route_ns"] = routeNs;
    state.counters["memcpy_ns"] = memcpyNs;
    state.counters["x_memcpy"] = routeNs / memcpyNs;
    // The same without the codec's DecodeRecord: the router's own work.
    state.counters["decode_ns"] = decodeNs;
    state.counters["x_memcpy_own"] = (routeNs - decodeNs) / memcpyNs;
    state.counters["verified_decode_ns"] = DecodeNs(record, iterations, true);
    state.counters["allocs_per_record"] = double(allocations) / double(iterations);
    state.SetBytesProcessed(iterations * std::int64_t(record.size()));
}

// Route on a prepared buffer, which it only reads.
void RouteLoop(benchmark::State& state, Console& console, const std::vector<std::uint8_t>& record) {
    const auto length = static_cast<std::uint32_t>(record.size());
    const std::uint64_t allocations = g_allocations.load();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        if (!console.router.Route(record.data(), length))
            state.SkipWithError("record not routed");
    }
    const double ns = NsPer(t0, state.iterations());
    Report(state, record, ns, g_allocations.load() - allocations);
}

// Argument: scaling on (1) or off (0).
void BM_SideScanRoute(benchmark::State& state) {
    Console console(state.range(0) != 0);
    RouteLoop(state, console, SideScanRecord(kGain));
}
BENCHMARK(BM_SideScanRoute)->ArgName("scaling")->Arg(1)->Arg(0);

// The whole WM_LINK_RECORD path: the record callback's push (under the lock, post to no
// window), then OnLinkRecord's take into the copy buffer and route. Two copies of the record
// are part of this path by design.
void BM_SideScanOnLinkRecord(benchmark::State& state) {
    Console console(true);
    auto inbox = std::make_unique<CLinkInbox>(nullptr);
    const auto record = SideScanRecord(kGain);
    const auto length = static_cast<std::uint32_t>(record.size());
    const std::uint64_t allocations = g_allocations.load();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        CLinkInbox::RecordCallback(inbox.get(), record.data(), length);
        console.router.OnLinkRecord(*inbox);
    }
    const double ns = NsPer(t0, state.iterations());
    Report(state, record, ns, g_allocations.load() - allocations);
}
BENCHMARK(BM_SideScanOnLinkRecord);

void BM_SubBottomRoute(benchmark::State& state) {
    Console console(state.range(0) != 0);
    RouteLoop(state, console, SubBottomRecord(kGain));
}
BENCHMARK(BM_SubBottomRoute)->ArgName("scaling")->Arg(1)->Arg(0);

void BM_NavigationRoute(benchmark::State& state) {
    Console console(false);
    RouteLoop(state, console, NavigationRecord());
}
BENCHMARK(BM_NavigationRoute);

} // namespace

int main(int argc, char** argv) {
    // allocs_per_record means nothing unless the counting operator new is the one in use.
    const std::uint64_t before = g_allocations.load();
    int* probe = new int(0);
    benchmark::DoNotOptimize(probe); // else the pair may be elided
    delete probe;
    if (g_allocations.load() == before) {
        std::fprintf(stderr, "operator new is not the counting one\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
