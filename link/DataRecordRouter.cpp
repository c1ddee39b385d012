#include "link/DataRecordRouter.h"

#include "imagery/DataScaler.h"
#include "link/LinkInbox.h"
#include "platform/SystemClock.h"
#include "ruskel/ZorvProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

namespace sidescan {
constexpr std::uint64_t kBytesPerSample = 36; // u8
constexpr std::uint64_t kSampleCount = 40;    // u32
constexpr std::uint64_t kSamples = 96;        // + 0
// The rest lie after the first side's S bytes (second side) or after 2S (trailing blocks).
constexpr std::uint64_t kSecondBytesPerSample = 100; // + S, u8
constexpr std::uint64_t kSecondSampleCount = 104;    // + S, u32
constexpr std::uint64_t kSecondSamples = 160;        // + S
constexpr std::uint64_t kFirstInterval = 176;        // + 2S, u32
constexpr std::uint64_t kFirstGain = 184;            // + 2S, i16
constexpr std::uint64_t kSecondInterval = 256;       // + 2S, u32
constexpr std::uint64_t kSecondGain = 264;           // + 2S, i16
constexpr std::uint64_t kSampleBytes = 2;
} // namespace sidescan

namespace subbottom {
constexpr std::uint64_t kBytesPerSample = 36; // u8
constexpr std::uint64_t kSampleCount = 40;    // u32
constexpr std::uint64_t kSamples = 96;
constexpr std::uint64_t kGain = 264; // + S, i16
constexpr std::uint64_t kSampleBytes = 4;
} // namespace subbottom

constexpr std::uint64_t kNavigationMustBeZero = 12;
constexpr std::uint32_t kNavigationTimeBlock = 32;
constexpr std::uint32_t kNavigationBlock = 64;

// Little-endian fields at any offset (the host is little-endian; ruskel asserts it).
template <typename T> T Read(const std::uint8_t* payload, std::uint64_t offset) {
    T value;
    std::memcpy(&value, payload + offset, sizeof value);
    return value;
}

// Fits [offset, offset + size) inside a payload of length bytes; 64-bit, so nothing wraps.
bool Fits(std::uint64_t offset, std::uint64_t size, std::uint32_t length) {
    return offset + size <= length;
}

bool SampleAligned(const std::uint8_t* p) {
    return reinterpret_cast<std::uintptr_t>(p) % alignof(std::int16_t) == 0;
}

// GCC and Clang vector extensions: the -O2 build does not vectorise these loops by itself, and
// they run over every sample of every sonar line.
using Words = std::uint32_t __attribute__((vector_size(16)));
using Samples16 = std::uint16_t __attribute__((vector_size(32)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// to[i] = from[count - 1 - i].
void CopyReversed(const std::uint8_t* from, std::uint16_t* to, std::uint32_t count) {
    std::uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Words v; // eight samples, taken as four pairs
        std::memcpy(&v, from + 2 * std::size_t{count - i - 8}, sizeof v);
        v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
        v = (v >> 16) | (v << 16);
        std::memcpy(to + i, &v, sizeof v);
    }
    for (; i < count; ++i)
        to[i] = Read<std::uint16_t>(from, 2 * std::uint64_t{count - 1 - i});
}

// Bits 4 to 11 of each entry: the waterfall takes one byte per sample.
void BuildLine(const std::uint16_t* samples, std::uint8_t* line, std::uint32_t count) {
    std::uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        Samples16 v;
        std::memcpy(&v, samples + i, sizeof v);
        const auto bytes = __builtin_convertvector(v >> 4, Bytes16); // keeps the low 8 bits
        std::memcpy(line + i, &bytes, sizeof bytes);
    }
    for (; i < count; ++i)
        line[i] = static_cast<std::uint8_t>(samples[i] >> 4);
}

} // namespace

CDataRecordRouter::CDataRecordRouter(IDisplayRouting& display, const RouterScalers& scalers,
                                     std::uint32_t workBufferSize)
    : display_(display), scalers_(scalers), workSize_(workBufferSize),
      samples_(std::make_unique_for_overwrite<std::uint16_t[]>(workBufferSize)),
      line_(std::make_unique_for_overwrite<std::uint8_t[]>(workBufferSize)) {}

void CDataRecordRouter::OnLinkRecord(CLinkInbox& inbox) {
    if (!inbox.TakeRecord())
        return;
    Route(inbox.CopyBuffer(), inbox.CopyLength());
}

bool CDataRecordRouter::Route(std::uint8_t* bytes, std::uint32_t length) {
    tagRECORDHEADERZORV* header = nullptr;
    std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!CZorvProtocol::DecodeRecord(bytes, length, false, &header, &payload, &payloadLength))
        return false;
    // Copied out: the header is packed and may sit at any address.
    const tagRECORDTIME time = header->RecordTime;
    const std::uint32_t recordType = header->RecordType;
    const std::uint16_t sonar = header->Sonar;

    if (timeSync_)
        SyncClock(time);

    switch (recordType) {
    case ruskel::kRecordSideScan:
        if (sonar == ruskel::kSonarSideScanHigh)
            return RouteSideScan(kSonarChannelHighFrequency, payload, payloadLength);
        if (sonar == ruskel::kSonarSideScanLow)
            return RouteSideScan(kSonarChannelLowFrequency, payload, payloadLength);
        return false;
    case ruskel::kRecordSubBottom:
        return RouteSubBottom(payload, payloadLength);
    case ruskel::kRecordNavigation:
        return RouteNavigation(payload, payloadLength);
    default:
        return false;
    }
}

std::uint32_t CDataRecordRouter::RecordCounter(int channel) const {
    if (channel == kSonarChannelHighFrequency)
        return highFrequencyCount_;
    if (channel == kSonarChannelLowFrequency)
        return lowFrequencyCount_;
    return 0;
}

void CDataRecordRouter::SyncClock(const tagRECORDTIME& time) const {
    // A seconds field that is no second of a minute (NaN, negative, 60 or more) cannot be made
    // into one; nor is a time the clock would refuse offered to it.
    const float seconds = time.Seconds;
    if (!(seconds >= 0.0f && seconds < 60.0f))
        return;
    ISystemClock& clock = platform::SystemClock();
    SystemTime now = clock.GetSystemTime();
    now.hour = time.Hours;
    now.minute = time.Minutes;
    now.second = static_cast<std::uint16_t>(seconds); // non-negative: truncation rounds down
    if (platform::IsValidSystemTime(now))
        clock.SetSystemTime(now); // without the right to set the clock nothing happens
}

bool CDataRecordRouter::RouteSideScan(int channel, std::uint8_t* payload, std::uint32_t length) {
    using namespace sidescan;
    if (!Fits(kSampleCount, 4, length) || payload[kBytesPerSample] != kSampleBytes)
        return false;
    const std::uint32_t n = Read<std::uint32_t>(payload, kSampleCount);
    const std::uint64_t S = kSampleBytes * n;
    if (!Fits(kSecondSampleCount + S, 4, length) || payload[kSecondBytesPerSample + S] != kSampleBytes)
        return false;
    const std::uint32_t m = Read<std::uint32_t>(payload, kSecondSampleCount + S);
    const std::uint64_t secondBytes = kSampleBytes * m;
    // The trailing blocks end last unless the second side runs into them; the first side ends
    // before the second side's header.
    if (!Fits(kSecondGain + 2 * S, 2, length) || !Fits(kSecondSamples + S, secondBytes, length) ||
        std::uint64_t{n} + m > workSize_ || !SampleAligned(payload))
        return false;

    // Every field is read before any sample is rewritten, in case a second side that is longer
    // than the first overlaps the trailing blocks.
    const std::uint32_t firstInterval = Read<std::uint32_t>(payload, kFirstInterval + 2 * S);
    const std::int16_t firstGain = Read<std::int16_t>(payload, kFirstGain + 2 * S);
    const std::uint32_t secondInterval = Read<std::uint32_t>(payload, kSecondInterval + 2 * S);
    const std::int16_t secondGain = Read<std::int16_t>(payload, kSecondGain + 2 * S);

    const bool high = channel == kSonarChannelHighFrequency;
    auto* first = reinterpret_cast<std::int16_t*>(payload + kSamples);
    auto* second = reinterpret_cast<std::int16_t*>(payload + kSecondSamples + S);
    (high ? scalers_.highFrequency1 : scalers_.lowFrequency1).Scale(&firstGain, first, n);
    (high ? scalers_.highFrequency2 : scalers_.lowFrequency2).Scale(&secondGain, second, m);

    // The first side is stored far end first; reversing it puts both sides' near ends together
    // in the middle of the line.
    std::uint16_t* samples = samples_.get();
    CopyReversed(payload + kSamples, samples, n);
    std::memcpy(samples + n, second, secondBytes);
    const std::uint32_t count = n + m;
    BuildLine(samples, line_.get(), count);
    display_.RouteSonarLine(channel, line_.get(), count);

    std::uint32_t& counter = high ? highFrequencyCount_ : lowFrequencyCount_;
    if (++counter == kCaptionEvery) {
        counter = 0;
        // Two-way travel at 1500 m/s over the longer side's duration.
        const double r = std::trunc(1e-9 * double(std::max(firstInterval, secondInterval)) *
                                    double(std::max(n, m)) * 750.0);
        SonarCaptionInfo info;
        info.range = static_cast<std::int32_t>(
            std::min(std::floor(r - 0.5), double(std::numeric_limits<std::int32_t>::max())));
        display_.SetSonarCaption(channel, info);
    }
    return true;
}

bool CDataRecordRouter::RouteSubBottom(std::uint8_t* payload, std::uint32_t length) {
    using namespace subbottom;
    if (!Fits(kSampleCount, 4, length) || payload[kBytesPerSample] != kSampleBytes)
        return false;
    const std::uint32_t n = Read<std::uint32_t>(payload, kSampleCount);
    const std::uint64_t S = kSampleBytes * n;
    // The gain exponent lies past the samples' end (96 + S), so it alone bounds the record.
    if (!Fits(kGain + S, 2, length) || n > workSize_ || !SampleAligned(payload))
        return false;
    const std::int16_t gain = Read<std::int16_t>(payload, kGain + S);

    auto* parts = reinterpret_cast<std::int16_t*>(payload + kSamples);
    scalers_.subBottom.Scale(&gain, parts, 2 * n); // n < 2^20 here, so 2n fits

    std::uint16_t* samples = samples_.get();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int64_t inPhase = parts[2 * i];
        const std::int64_t quadrature = parts[2 * i + 1];
        // At most 2 x 32768^2 = 2^31, and sqrt of that is 46340.95: fits 16 bits.
        samples[i] =
            static_cast<std::uint16_t>(std::sqrt(double(inPhase * inPhase + quadrature * quadrature)));
    }
    BuildLine(samples, line_.get(), n);
    display_.RouteSonarLine(kSonarChannelSubBottom, line_.get(), n);
    return true;
}

bool CDataRecordRouter::RouteNavigation(const std::uint8_t* payload, std::uint32_t length) {
    if (length < kNavigationPayloadSize || Read<std::uint32_t>(payload, kNavigationMustBeZero) != 0)
        return false;
    display_.RouteNavigation(payload, payload + kNavigationTimeBlock, payload + kNavigationBlock);
    return true;
}
