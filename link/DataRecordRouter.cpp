#include "link/DataRecordRouter.h"

#include "geo/Geodesy.h"
#include "geo/NavHistory.h"
#include "geo/UtcTime.h"
#include "imagery/DataScaler.h"
#include "link/LinkInbox.h"
#include "platform/SystemClock.h"
#include "ruskel/ZorvProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr std::uint64_t kInterval = 256; // + S, u32
constexpr std::uint64_t kGain = 264;     // + S, i16
constexpr std::uint64_t kSampleBytes = 4;
} // namespace subbottom

constexpr std::uint64_t kNavigationMustBeZero = 12;
constexpr std::uint32_t kNavigationTimeBlock = 32;
constexpr std::uint32_t kNavigationBlock = 64;

namespace navigation {
constexpr std::uint64_t kYear = 48;      // u16
constexpr std::uint64_t kDay = 50;       // u16
constexpr std::uint64_t kSeconds = 52;   // f32
constexpr std::uint64_t kHours = 56;     // u8
constexpr std::uint64_t kMinutes = 57;   // u8
constexpr std::uint64_t kLatitude = 68;  // f64 radians
constexpr std::uint64_t kLongitude = 76; // f64 radians
constexpr std::uint64_t kDepth = 88;     // f64 m
constexpr std::uint64_t kAltitude = 96;  // f64 m
constexpr std::uint64_t kHeading = 112;  // f32 radians
} // namespace navigation

constexpr double kNanosecond = 1e-9;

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

// Each sonar line is made in one pass over its samples, which scales them as CDataScaler::Scale
// would and keeps bits 4 to 11 of each result as the line byte (entries of 4096 and more wrap).
// The record is only read: nothing downstream looks at the scaled samples, only at the line.
//
// Scale's s x 2^-k truncated toward zero is (s + bias) >> k, with bias 2^k - 1 for negative s and
// 0 otherwise (no 16-bit overflow either way). Bits 4 to 11 of that are the low byte of
// (s + bias) >> (k + 4), and a 16-bit value shifted by 15 or more is all sign bits, so the shift
// stops at 15. Scale's clamp to +-32767 only ever turns -32768 into -32767; both have bits 4 to
// 11 clear, so the side-scan line needs no clamp. With scaling off the samples are unchanged,
// which is k = 0.
struct SideShift {
    std::int16_t biasMask; // 2^k - 1
    int lineShift;         // min(k + 4, 15)
};

SideShift MakeSideShift(int k) {
    return {static_cast<std::int16_t>((1 << k) - 1), std::min(k + 4, 15)};
}

#if defined(__SSE2__)
// SSE2, which every x86-64 has: the -O2 build does not vectorise these loops by itself, and they
// run over every sample of every sonar line. Elsewhere the scalar loops below do all of it.
__m128i Load128(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Eight 16-bit lanes in reverse order.
__m128i Reverse8(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}
#endif

// One side's part of the line from its count samples at from: in order, or far end first
// (line byte i from sample count - 1 - i), which puts both sides' near ends together in the
// middle of the line.
template <bool FarEndFirst, bool Biased>
void SideLine(const std::uint8_t* from, std::uint32_t count, SideShift p, std::uint8_t* line) {
    std::uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi16(p.biasMask);
    const __m128i shift = _mm_cvtsi32_si128(p.lineShift);
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    const auto lineBytes = [&](__m128i v) {
        if constexpr (Biased)
            v = _mm_add_epi16(v, _mm_and_si128(_mm_srai_epi16(v, 15), mask));
        return _mm_and_si128(_mm_sra_epi16(v, shift), lowByte);
    };
    for (; i + 16 <= count; i += 16) {
        __m128i a;
        __m128i b;
        if constexpr (FarEndFirst) {
            const std::uint8_t* at = from + 2 * std::size_t{count - i - 16};
            a = Reverse8(Load128(at + 16));
            b = Reverse8(Load128(at));
        } else {
            a = Load128(from + 2 * std::size_t{i});
            b = Load128(from + 2 * std::size_t{i} + 16);
        }
        // Both halves hold 0 to 255, so the saturating pack keeps them as they are.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_packus_epi16(lineBytes(a), lineBytes(b)));
    }
#endif
    for (; i < count; ++i) {
        const std::int32_t s = Read<std::int16_t>(from, 2 * std::uint64_t{FarEndFirst ? count - 1 - i : i});
        line[i] = static_cast<std::uint8_t>((s + ((s >> 15) & p.biasMask)) >> p.lineShift);
    }
}

template <bool FarEndFirst>
void SideLine(const std::uint8_t* from, std::uint32_t count, CDataScaler::LineScale scale,
              std::uint8_t* line) {
    const int k = scale.scaled ? scale.shift : 0;
    if (k >= CDataScaler::kZeroShift)
        std::memset(line, 0, count); // every sample scaled to 0
    else if (k == 0)
        SideLine<FarEndFirst, false>(from, count, MakeSideShift(0), line);
    else
        SideLine<FarEndFirst, true>(from, count, MakeSideShift(k), line);
}

// A sub-bottom part scaled exactly as Scale scales it, for shifts below kZeroShift. Here the
// clamp matters: the magnitude of (-32768, 0) is 32768, that of (-32767, 0) is 32767.
std::int32_t ScalePart(std::int32_t s, CDataScaler::LineScale scale) {
    if (!scale.scaled)
        return s;
    const std::int32_t q = (s + ((s >> 15) & ((1 << scale.shift) - 1))) >> scale.shift;
    return q == -32768 ? -32767 : q;
}

// The line byte of a pair: bits 4 to 11 of the whole-number part of its magnitude, from the sum
// of its squares (at most 2 x 32768^2 = 2^31, so unsigned 32-bit). That byte is the low byte of
// the whole-number root of sum / 256, since floor(sqrt(x) / 16) = floor(sqrt(floor(x / 256))),
// and sum / 256, at most 2^23, is exact in float, whose correctly rounded sqrt truncates to the
// right whole number for every integer below 2^24 (an exhaustive check over every sum agrees).
// So four roots per SSE2 instruction instead of two in double.
std::uint8_t MagnitudeByte(std::uint32_t sum) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(std::sqrt(static_cast<float>(sum >> 8))));
}

// How a sub-bottom line's parts are scaled: not at all, by the clamp alone (factor 1), or by a
// shift of 1 or more, which never reaches the clamp.
enum class PartScaling { None, Clamp, Shift };

template <PartScaling Scaling>
void SubBottomLine(const std::uint8_t* from, std::uint32_t count, int k, std::uint8_t* line) {
    const CDataScaler::LineScale scale{Scaling != PartScaling::None, k};
    std::uint32_t i = 0;
#if defined(__SSE2__)
    // Eight pairs at a time; pmaddwd sums each pair's squares.
    const __m128i mask = _mm_set1_epi16(static_cast<std::int16_t>((1 << k) - 1));
    const __m128i shift = _mm_cvtsi32_si128(k);
    const __m128i clampLimit = _mm_set1_epi16(-32767);
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    // Four pairs' line bytes, as 32-bit lanes.
    const auto lineBytes = [&](__m128i parts) {
        if constexpr (Scaling == PartScaling::Clamp)
            parts = _mm_max_epi16(parts, clampLimit);
        if constexpr (Scaling == PartScaling::Shift)
            parts =
                _mm_sra_epi16(_mm_add_epi16(parts, _mm_and_si128(_mm_srai_epi16(parts, 15), mask)), shift);
        // Only (-32768, -32768) unscaled sums to 2^31, which the logical shift reads as unsigned.
        const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(parts, parts), 8);
        const __m128i roots = _mm_cvttps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(sums)));
        return _mm_and_si128(roots, lowByte);
    };
    for (; i + 8 <= count; i += 8) {
        const __m128i a = lineBytes(Load128(from + 4 * std::size_t{i}));
        const __m128i b = lineBytes(Load128(from + 4 * std::size_t{i} + 16));
        const __m128i words = _mm_packs_epi32(a, b); // 0 to 255: no saturation
        _mm_storel_epi64(reinterpret_cast<__m128i*>(line + i), _mm_packus_epi16(words, words));
    }
#endif
    for (; i < count; ++i) {
        const std::int32_t inPhase = ScalePart(Read<std::int16_t>(from, 4 * std::uint64_t{i}), scale);
        const std::int32_t quadrature = ScalePart(Read<std::int16_t>(from, 4 * std::uint64_t{i} + 2), scale);
        line[i] = MagnitudeByte(static_cast<std::uint32_t>(inPhase * inPhase) +
                                static_cast<std::uint32_t>(quadrature * quadrature));
    }
}

// The sub-bottom line from its count pairs at from.
void SubBottomLine(const std::uint8_t* from, std::uint32_t count, CDataScaler::LineScale scale,
                   std::uint8_t* line) {
    if (!scale.scaled)
        SubBottomLine<PartScaling::None>(from, count, 0, line);
    else if (scale.shift >= CDataScaler::kZeroShift)
        std::memset(line, 0, count); // every part scaled to 0
    else if (scale.shift == 0)
        SubBottomLine<PartScaling::Clamp>(from, count, 0, line);
    else
        SubBottomLine<PartScaling::Shift>(from, count, scale.shift, line);
}

} // namespace

CDataRecordRouter::CDataRecordRouter(IDisplayRouting& display, const RouterScalers& scalers,
                                     std::uint32_t workBufferSize)
    : display_(display), scalers_(scalers), workSize_(workBufferSize),
      line_(std::make_unique_for_overwrite<std::uint8_t[]>(workBufferSize)) {}

void CDataRecordRouter::OnLinkRecord(CLinkInbox& inbox) {
    if (!inbox.TakeRecord())
        return;
    Route(inbox.CopyBuffer(), inbox.CopyLength());
}

bool CDataRecordRouter::Route(const std::uint8_t* bytes, std::uint32_t length) {
    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!CZorvProtocol::DecodeRecord(bytes, length, false, &header, &payload, &payloadLength))
        return false;
    // Copied out: the header is packed and may sit at any address.
    const tagRECORDTIME time = header->RecordTime;
    const std::uint32_t recordType = header->RecordType;
    const std::uint16_t sonar = header->Sonar;

    if (timeSync_)
        SyncClock(time);

    const double seconds = geo::UtcSeconds(time.Year, time.DayOfYear, time.Hours, time.Minutes, time.Seconds);
    switch (recordType) {
    case ruskel::kRecordSideScan:
        if (sonar == ruskel::kSonarSideScanHigh)
            return RouteSideScan(kSonarChannelHighFrequency, seconds, payload, payloadLength);
        if (sonar == ruskel::kSonarSideScanLow)
            return RouteSideScan(kSonarChannelLowFrequency, seconds, payload, payloadLength);
        return false;
    case ruskel::kRecordSubBottom:
        return RouteSubBottom(seconds, payload, payloadLength);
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

geo::LineFacts CDataRecordRouter::Facts(double time, double range, std::uint32_t samplesPerSide) const {
    geo::LineFacts facts;
    facts.time = time;
    facts.range = range;
    facts.samplesPerSide = samplesPerSide;
    if (navHistory_ != nullptr)
        facts.nav = navHistory_->At(time);
    return facts;
}

bool CDataRecordRouter::RouteSideScan(int channel, double time, const std::uint8_t* payload,
                                      std::uint32_t length) {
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
        std::uint64_t{n} + m > workSize_)
        return false;

    const std::uint32_t firstInterval = Read<std::uint32_t>(payload, kFirstInterval + 2 * S);
    const std::int16_t firstGain = Read<std::int16_t>(payload, kFirstGain + 2 * S);
    const std::uint32_t secondInterval = Read<std::uint32_t>(payload, kSecondInterval + 2 * S);
    const std::int16_t secondGain = Read<std::int16_t>(payload, kSecondGain + 2 * S);

    const bool high = channel == kSonarChannelHighFrequency;
    const CDataScaler::LineScale firstScale =
        (high ? scalers_.highFrequency1 : scalers_.lowFrequency1).NextLine(firstGain);
    const CDataScaler::LineScale secondScale =
        (high ? scalers_.highFrequency2 : scalers_.lowFrequency2).NextLine(secondGain);

    // The first side is stored far end first; reversing it puts both sides' near ends together
    // in the middle of the line.
    std::uint8_t* line = line_.get();
    SideLine<true>(payload + kSamples, n, firstScale, line);
    SideLine<false>(payload + kSecondSamples + S, m, secondScale, line + n);
    const std::uint32_t count = n + m;
    // The first side (port, on the left) splits the line; its interval gives the range.
    display_.RouteSonarLine(channel, line, count,
                            Facts(time, geo::RangeFromInterval(n, kNanosecond * firstInterval), n));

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

bool CDataRecordRouter::RouteSubBottom(double time, const std::uint8_t* payload, std::uint32_t length) {
    using namespace subbottom;
    if (!Fits(kSampleCount, 4, length) || payload[kBytesPerSample] != kSampleBytes)
        return false;
    const std::uint32_t n = Read<std::uint32_t>(payload, kSampleCount);
    const std::uint64_t S = kSampleBytes * n;
    // The gain exponent lies past the samples' end (96 + S), so it alone bounds the record.
    if (!Fits(kGain + S, 2, length) || n > workSize_)
        return false;
    const std::int16_t gain = Read<std::int16_t>(payload, kGain + S);

    // One scaler step for all 2n in-phase and quadrature values of the line.
    const CDataScaler::LineScale scale = scalers_.subBottom.NextLine(gain);
    SubBottomLine(payload + kSamples, n, scale, line_.get());
    // The interval lies before the gain exponent, so it always fits where the gain does.
    const std::uint32_t interval = Read<std::uint32_t>(payload, kInterval + S);
    display_.RouteSonarLine(kSonarChannelSubBottom, line_.get(), n,
                            Facts(time, geo::RangeFromInterval(n, kNanosecond * interval), n));
    return true;
}

bool CDataRecordRouter::RouteNavigation(const std::uint8_t* payload, std::uint32_t length) {
    if (length < kNavigationPayloadSize || Read<std::uint32_t>(payload, kNavigationMustBeZero) != 0)
        return false;
    if (navHistory_ != nullptr) {
        using namespace navigation;
        geo::NavFix fix;
        fix.time = geo::UtcSeconds(Read<std::uint16_t>(payload, kYear), Read<std::uint16_t>(payload, kDay),
                                   payload[kHours], payload[kMinutes], Read<float>(payload, kSeconds));
        fix.latitude = Read<double>(payload, kLatitude) * geo::kDegreesPerRadian;
        fix.longitude = Read<double>(payload, kLongitude) * geo::kDegreesPerRadian;
        fix.heading = geo::NormalizeAzimuth(Read<float>(payload, kHeading) * geo::kDegreesPerRadian);
        fix.altitude = Read<double>(payload, kAltitude);
        fix.depth = Read<double>(payload, kDepth);
        navHistory_->Add(fix); // an unusable fix is left out
    }
    display_.RouteNavigation(payload, payload + kNavigationTimeBlock, payload + kNavigationBlock);
    return true;
}
