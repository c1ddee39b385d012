#include "link/DataRecordRouter.h"

#include "geo/NavHistory.h"
#include "imagery/DataScaler.h"
#include "link/LinkInbox.h"
#include "platform/testing/TestDoubles.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename T> void Put(Bytes& payload, std::size_t offset, T value) {
    std::memcpy(payload.data() + offset, &value, sizeof value);
}
template <typename T> T Get(const std::uint8_t* p, std::size_t offset) {
    T value;
    std::memcpy(&value, p + offset, sizeof value);
    return value;
}

// memcpy of no samples would still pass an empty vector's null pointer.
void PutSamples(Bytes& payload, std::size_t offset, const std::vector<std::int16_t>& samples) {
    if (!samples.empty())
        std::memcpy(payload.data() + offset, samples.data(), 2 * samples.size());
}

struct SideScan {
    std::vector<std::int16_t> first, second;
    std::uint32_t firstInterval = 0, secondInterval = 0;
    std::int16_t firstGain = 0, secondGain = 0;
};

// Laid out as the PLC lays it out: S = 2n, the second side after the first's S bytes, the
// trailing blocks after 2S.
Bytes SideScanPayload(const SideScan& s) {
    const std::size_t S = 2 * s.first.size();
    Bytes p(std::max(266 + 2 * S, 160 + S + 2 * s.second.size()), 0);
    p[36] = 2;
    Put<std::uint32_t>(p, 40, static_cast<std::uint32_t>(s.first.size()));
    PutSamples(p, 96, s.first);
    p[100 + S] = 2;
    Put<std::uint32_t>(p, 104 + S, static_cast<std::uint32_t>(s.second.size()));
    PutSamples(p, 160 + S, s.second);
    Put(p, 176 + 2 * S, s.firstInterval);
    Put(p, 184 + 2 * S, s.firstGain);
    Put(p, 256 + 2 * S, s.secondInterval);
    Put(p, 264 + 2 * S, s.secondGain);
    return p;
}

Bytes SubBottomPayload(const std::vector<std::int16_t>& parts, std::int16_t gain) {
    const std::size_t S = 2 * parts.size(); // 4 bytes per in-phase and quadrature pair
    Bytes p(272 + S, 0);
    p[36] = 4;
    Put<std::uint32_t>(p, 40, static_cast<std::uint32_t>(parts.size() / 2));
    std::memcpy(p.data() + 96, parts.data(), S);
    Put(p, 264 + S, gain);
    return p;
}

Bytes NavigationPayload(std::uint32_t mustBeZero) {
    Bytes p(160, 0);
    Put(p, 12, mustBeZero);
    Put<std::uint16_t>(p, 48, 2024);
    Put<std::uint16_t>(p, 50, 61);
    Put(p, 68, 1.25);  // latitude
    Put(p, 140, 7.5f); // heading rate
    return p;
}

Bytes Record(std::uint32_t type, std::uint16_t sonar, const Bytes& payload,
             tagRECORDTIME time = ruskel::MakeRecordTime(2024, 61, 7, 8, 9.75)) {
    ruskel::RecordFields fields;
    fields.recordType = type;
    fields.sonar = sonar;
    fields.time = time;
    Bytes record;
    EXPECT_TRUE(ruskel::EncodeRecord(fields, payload, record));
    return record;
}

// 16 x (from, from + 1, ...): line bytes from, from + 1, ...
std::vector<std::int16_t> Ramp(int from, int count) {
    std::vector<std::int16_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(static_cast<std::int16_t>(16 * (from + i)));
    return v;
}
Bytes ByteRamp(int from, int count) {
    Bytes v;
    for (int i = 0; i < count; ++i)
        v.push_back(static_cast<std::uint8_t>(from + i));
    return v;
}
Bytes Reversed(Bytes v) {
    std::reverse(v.begin(), v.end());
    return v;
}
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SonarLine {
    int channel;
    Bytes bytes;
};
struct Caption {
    int channel;
    SonarCaptionInfo info;
};
struct NavCall {
    const std::uint8_t* payload;
    std::ptrdiff_t timeOffset, navOffset;
    std::uint16_t year;
    double latitude;
    float headingRate;
};

class RecordingDisplay : public IDisplayRouting {
public:
    std::vector<SonarLine> lines;
    std::vector<Caption> captions;
    std::vector<NavCall> navigation;
    std::vector<geo::LineFacts> facts; // beside lines, one for each

    bool RouteSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                        const geo::LineFacts& facts) override {
        lines.push_back({channel, Bytes(bytes, bytes + count)});
        this->facts.push_back(facts);
        return true;
    }
    void SetSonarCaption(int channel, const SonarCaptionInfo& info) override {
        captions.push_back({channel, info});
    }
    void RouteNavigation(const std::uint8_t* payload, const std::uint8_t* timeBlock,
                         const std::uint8_t* navBlock) override {
        // Read through the views as the displays will: time stamp at 16, latitude at 4.
        navigation.push_back({payload, timeBlock - payload, navBlock - payload,
                              Get<std::uint16_t>(timeBlock, 16), Get<double>(navBlock, 4),
                              Get<float>(payload, 140)});
    }
    std::size_t Calls() const { return lines.size() + captions.size() + navigation.size(); }
};

// The console's side of the router: its five scalers, the inbox the link fills, the displays.
class DataRecordRouterTest : public ::testing::Test {
protected:
    CDataScaler hf1, hf2, lf1, lf2, sbp;
    RouterScalers scalers{hf1, hf2, lf1, lf2, sbp};
    RecordingDisplay display;
    CDataRecordRouter router{display, scalers};
    CLinkInbox inbox{nullptr};

    // Delivered as the link delivers it, then handled as WM_LINK_RECORD handles it.
    void Deliver(const Bytes& record) {
        CLinkInbox::RecordCallback(&inbox, record.data(), static_cast<std::uint32_t>(record.size()));
        router.OnLinkRecord(inbox);
    }
};

TEST_F(DataRecordRouterTest, SideScanLineIsTheFirstSideReversedThenTheSecond) {
    struct LineCase {
        std::vector<std::int16_t> first, second;
        Bytes line;
    };
    const LineCase cases[] = {
        {{16, 32, 48}, {64, 80, 96}, {3, 2, 1, 4, 5, 6}},
        {{4096}, {4112}, {0, 1}},     // bits 4 to 11: 4096 and over wrap
        {{-16}, {32767}, {255, 255}}, // negative samples read as unsigned 16-bit
        // Long enough for whole blocks of the copy and line loops as well as their tails.
        {Ramp(0, 21), Ramp(100, 19), Concat(Reversed(ByteRamp(0, 21)), ByteRamp(100, 19))},
    };
    for (const LineCase& c : cases) {
        display.lines.clear();
        Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh,
                       SideScanPayload({c.first, c.second})));
        ASSERT_EQ(display.lines.size(), 1u);
        EXPECT_EQ(display.lines[0].channel, kSonarChannelHighFrequency);
        EXPECT_EQ(display.lines[0].bytes, c.line);
    }
}

// The line is made in one pass over the record; it must be exactly what scaling each side with
// CDataScaler::Scale, reversing the first and keeping bits 4 to 11 gives. Every 16-bit value on
// both sides (plus a tail that fills no whole block) at every kind of factor: off, 1 with the
// clamp, each shift up to where a line becomes 0, and past it.
TEST(DataRecordRouter, SideScanLineIsWhatScaleGivesAtEveryFactor) {
    std::vector<std::int16_t> first, second;
    for (int v = -32768; v <= 32767; ++v) {
        first.push_back(static_cast<std::int16_t>(v));
        second.push_back(static_cast<std::int16_t>(-1 - v));
    }
    for (int v : {-32768, 32767, -17, 16, 4096, -4096, 7})
        first.push_back(static_cast<std::int16_t>(v));
    second.resize(second.size() - 3);
    const int kOff = -1;
    for (int k : {kOff, 0, 1, 2, 3, 4, 5, 7, 8, 11, 12, 13, 14, 15, 16, 17, 40, 200}) {
        SCOPED_TRACE("k " + std::to_string(k));
        const bool on = k != kOff;
        CDataScaler hf1(on), hf2(on), lf1, lf2, sbp;
        CDataScaler ref1(on), ref2(on); // the same rule, run through Scale
        RecordingDisplay display;
        CDataRecordRouter router(display, RouterScalers{hf1, hf2, lf1, lf2, sbp});
        // The first line sets both references to 0; the second side then lies one step lower.
        const std::int16_t firstGain = static_cast<std::int16_t>(std::max(k, 0));
        const std::int16_t secondGain = static_cast<std::int16_t>(std::max(k - 1, 0));
        std::int16_t zero = 0, probe = 0;
        for (CDataScaler* r : {&ref1, &ref2})
            r->Scale(&zero, &probe, 1);
        Bytes record =
            Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, SideScanPayload({{0}, {0}}));
        ASSERT_TRUE(router.Route(record.data(), static_cast<std::uint32_t>(record.size())));

        record = Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh,
                        SideScanPayload({first, second, 0, 0, firstGain, secondGain}));
        const Bytes before = record;
        ASSERT_TRUE(router.Route(record.data(), static_cast<std::uint32_t>(record.size())));
        EXPECT_EQ(record, before) << "the record is only read";

        std::vector<std::int16_t> a = first, b = second;
        ref1.Scale(&firstGain, a.data(), static_cast<std::uint32_t>(a.size()));
        ref2.Scale(&secondGain, b.data(), static_cast<std::uint32_t>(b.size()));
        Bytes expected;
        for (auto it = a.rbegin(); it != a.rend(); ++it)
            expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(*it) >> 4));
        for (std::int16_t v : b)
            expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 4));
        ASSERT_EQ(display.lines.size(), 2u);
        const Bytes& line = display.lines[1].bytes;
        ASSERT_EQ(line.size(), expected.size());
        const auto [got, want] = std::mismatch(line.begin(), line.end(), expected.begin());
        EXPECT_TRUE(got == line.end()) << "first difference at line byte " << (got - line.begin()) << ": "
                                       << int(*got) << " instead of " << int(*want);
        for (const auto& [routed, reference] : {std::pair{&hf1, &ref1}, std::pair{&hf2, &ref2}}) {
            EXPECT_EQ(routed->Ref(), reference->Ref());
            EXPECT_EQ(routed->WindowMin(), reference->WindowMin());
            EXPECT_EQ(routed->LineCount(), reference->LineCount());
        }
    }
}

// The same for the sub-bottom profiler, where the clamp does show: every pair of a set of
// values that sit on the edges of the scaling, the clamp and the line byte.
TEST(DataRecordRouter, SubBottomLineIsWhatScaleGivesAtEveryFactor) {
    const std::vector<int> values = {-32768, -32767, -32752, -23170, -4096, -4095, -257,  -256,  -17,
                                     -16,    -15,    -1,     0,      1,     15,    16,    17,    255,
                                     256,    4095,   4096,   23170,  32752, 32766, 32767, 12345, -9876};
    std::vector<std::int16_t> parts;
    for (int i : values)
        for (int q : values) {
            parts.push_back(static_cast<std::int16_t>(i));
            parts.push_back(static_cast<std::int16_t>(q));
        }
    // And every 16-bit value against a spread of others, for sums all over the range.
    for (int v = -32768; v <= 32767; ++v) {
        parts.push_back(static_cast<std::int16_t>(v));
        parts.push_back(static_cast<std::int16_t>(v * 7 + 13));
    }
    parts.insert(parts.end(), {3, 4, -32768, -32768, 5, 0}); // a tail that fills no whole block
    const int kOff = -1;
    for (int k : {kOff, 0, 1, 2, 4, 8, 15, 16, 30}) {
        SCOPED_TRACE("k " + std::to_string(k));
        const bool on = k != kOff;
        CDataScaler hf1, hf2, lf1, lf2, sbp(on), reference(on);
        RecordingDisplay display;
        CDataRecordRouter router(display, RouterScalers{hf1, hf2, lf1, lf2, sbp});
        std::int16_t zero = 0, probe = 0;
        reference.Scale(&zero, &probe, 1);
        Bytes record = Record(ruskel::kRecordSubBottom, 0, SubBottomPayload({0, 0}, 0));
        ASSERT_TRUE(router.Route(record.data(), static_cast<std::uint32_t>(record.size())));

        const std::int16_t gain = static_cast<std::int16_t>(std::max(k, 0));
        record = Record(ruskel::kRecordSubBottom, 0, SubBottomPayload(parts, gain));
        ASSERT_TRUE(router.Route(record.data(), static_cast<std::uint32_t>(record.size())));

        std::vector<std::int16_t> scaled = parts;
        reference.Scale(&gain, scaled.data(), static_cast<std::uint32_t>(scaled.size()));
        Bytes expected;
        for (std::size_t i = 0; i < scaled.size(); i += 2) {
            const std::uint64_t sum = std::uint64_t(std::int64_t{scaled[i]} * scaled[i]) +
                                      std::uint64_t(std::int64_t{scaled[i + 1]} * scaled[i + 1]);
            auto root = static_cast<std::uint64_t>(std::sqrt(double(sum))); // then made exact in integers
            while (root * root > sum)
                root -= 1;
            while ((root + 1) * (root + 1) <= sum)
                root += 1;
            expected.push_back(static_cast<std::uint8_t>(root >> 4));
        }
        ASSERT_EQ(display.lines.size(), 2u);
        EXPECT_EQ(display.lines[1].bytes, expected);
        EXPECT_EQ(sbp.Ref(), reference.Ref());
        EXPECT_EQ(sbp.LineCount(), reference.LineCount());
    }
}

TEST_F(DataRecordRouterTest, SonarFieldPicksTheSideScanChannelAndTheProfilerIgnoresIt) {
    const Bytes payload = SideScanPayload({{16}, {32}});
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow, payload));
    Deliver(Record(ruskel::kRecordSideScan, 5, payload));
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSubBottom, payload));
    Deliver(Record(3002, ruskel::kSonarSideScanHigh, payload));
    ASSERT_EQ(display.lines.size(), 1u);
    EXPECT_EQ(display.lines[0].channel, kSonarChannelLowFrequency);
    for (std::uint16_t sonar : {ruskel::kSonarSideScanHigh, ruskel::kSonarSideScanLow, std::uint16_t{5}})
        Deliver(Record(ruskel::kRecordSubBottom, sonar, SubBottomPayload({3, 4}, 0)));
    ASSERT_EQ(display.lines.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(display.lines[i].channel, kSonarChannelSubBottom) << i;
    EXPECT_EQ(router.RecordCounter(kSonarChannelHighFrequency), 0u);
    EXPECT_EQ(router.RecordCounter(kSonarChannelLowFrequency), 1u);
}

TEST_F(DataRecordRouterTest, EachSideGoesThroughItsOwnScalerWithItsOwnExponent) {
    for (CDataScaler* s : {&hf1, &hf2, &lf1, &lf2})
        s->Enable(true);
    // First record sets the references: 2 for the first side, 3 for the second.
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh,
                   SideScanPayload({{1600}, {1600}, 0, 0, 2, 3})));
    // At exponent 4: first side x 1/4, second x 1/2.
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh,
                   SideScanPayload({{1600}, {1600}, 0, 0, 4, 4})));
    ASSERT_EQ(display.lines.size(), 2u);
    EXPECT_EQ(display.lines[0].bytes, (Bytes{100, 100}));
    EXPECT_EQ(display.lines[1].bytes, (Bytes{25, 50}));
    EXPECT_EQ(hf1.Ref(), 2);
    EXPECT_EQ(hf2.Ref(), 3);
    EXPECT_EQ(lf1.Ref(), CDataScaler::kResetValue); // untouched by high-frequency records
    EXPECT_EQ(lf2.Ref(), CDataScaler::kResetValue);

    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow,
                   SideScanPayload({{1600}, {1600}, 0, 0, 6, 7})));
    EXPECT_EQ(lf1.Ref(), 6);
    EXPECT_EQ(lf2.Ref(), 7);
    EXPECT_EQ(hf1.Ref(), 2);
}

TEST_F(DataRecordRouterTest, RangeCaptionOnEveryFifthRecordOfEachFrequency) {
    SideScan hf;
    hf.first.assign(5000, 0);
    hf.second.assign(4000, 0);
    hf.firstInterval = 21000;
    hf.secondInterval = 10000;
    const Bytes high = Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, SideScanPayload(hf));
    // The maxima come from either side: here the second side has the longer interval and count.
    SideScan lf;
    lf.first.assign(4000, 0);
    lf.second.assign(5000, 0);
    lf.firstInterval = 10000;
    lf.secondInterval = 21000;
    const Bytes low = Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow, SideScanPayload(lf));

    for (int i = 0; i < 4; ++i)
        Deliver(high);
    for (int i = 0; i < 4; ++i)
        Deliver(low);
    EXPECT_TRUE(display.captions.empty());
    Deliver(high); // 21000 ns x 5000 x 750 m/s = 78.75 m: r = 78, caption 77
    ASSERT_EQ(display.captions.size(), 1u);
    EXPECT_EQ(display.captions[0].channel, kSonarChannelHighFrequency);
    EXPECT_EQ(display.captions[0].info.range, 77);
    Deliver(low);
    ASSERT_EQ(display.captions.size(), 2u);
    EXPECT_EQ(display.captions[1].channel, kSonarChannelLowFrequency);
    EXPECT_EQ(display.captions[1].info.range, 77);
    EXPECT_EQ(router.RecordCounter(kSonarChannelHighFrequency), 0u);
    for (int i = 0; i < 4; ++i)
        Deliver(high);
    EXPECT_EQ(display.captions.size(), 2u);
    Deliver(high);
    EXPECT_EQ(display.captions.size(), 3u);
}

// A second side longer than the first by more than 8 samples runs into the trailing blocks, so
// the interval fields share their bytes with its samples. The range is read from the record as
// it came, not from samples the scaler rewrote: the caption never changes with the scaling switch.
TEST_F(DataRecordRouterTest, RangeComesFromTheRecordAsItCameWhenTheSecondSideRunsIntoTheTrailer) {
    SideScan s;
    s.first.assign(4, 0);
    s.second.assign(70, 0);       // samples 12 to 13 and 52 to 53 of it are the two intervals
    s.firstInterval = 1'000'000;  // ns
    s.secondInterval = 2'000'000; // 2e-3 s x 70 samples x 750 m/s = 105 m: caption 104
    for (const bool scaling : {false, true}) {
        SCOPED_TRACE(scaling ? "scaling on" : "scaling off");
        display.captions.clear();
        for (CDataScaler* scaler : {&hf1, &hf2}) {
            scaler->Reset();
            scaler->Enable(scaling);
        }
        // Exponent 0 first sets the references; the next four at exponent 2 are scaled by 1/4.
        for (int i = 0; i < 5; ++i) {
            s.firstGain = s.secondGain = i == 0 ? 0 : 2;
            Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, SideScanPayload(s)));
        }
        ASSERT_EQ(display.captions.size(), 1u);
        EXPECT_EQ(display.captions[0].info.range, 104);
    }
}

TEST_F(DataRecordRouterTest, SubBottomLineIsTheMagnitudeOfEachPair) {
    Deliver(Record(ruskel::kRecordSubBottom, 0, SubBottomPayload({3, 4, -32768, -32768, 1600, -1200}, 0)));
    ASSERT_EQ(display.lines.size(), 1u);
    EXPECT_EQ(display.lines[0].channel, kSonarChannelSubBottom);
    // 5 -> 0; 46340 -> 80; 2000 -> 125
    EXPECT_EQ(display.lines[0].bytes, (Bytes{0, 80, 125}));
    EXPECT_TRUE(display.captions.empty());

    sbp.Enable(true);
    sbp.Reset(); // forget the exponent 0 it tracked while off
    Deliver(Record(ruskel::kRecordSubBottom, 0, SubBottomPayload({1600, 1200}, 1)));
    Deliver(Record(ruskel::kRecordSubBottom, 0, SubBottomPayload({1600, 1200}, 3))); // both parts x 1/4
    ASSERT_EQ(display.lines.size(), 3u);
    EXPECT_EQ(display.lines[2].bytes, (Bytes{31})); // magnitude 500
}

TEST_F(DataRecordRouterTest, NavigationIsRoutedOnlyWithAZeroWordAtTwelve) {
    Deliver(Record(ruskel::kRecordNavigation, 0, NavigationPayload(1)));
    EXPECT_TRUE(display.navigation.empty());

    Deliver(Record(ruskel::kRecordNavigation, 0, NavigationPayload(0)));
    ASSERT_EQ(display.navigation.size(), 1u);
    const NavCall& call = display.navigation[0];
    EXPECT_EQ(call.payload, inbox.CopyBuffer() + ruskel::kHeaderSize);
    EXPECT_EQ(call.timeOffset, 32);
    EXPECT_EQ(call.navOffset, 64);
    EXPECT_EQ(call.year, 2024);
    EXPECT_EQ(call.latitude, 1.25);
    EXPECT_EQ(call.headingRate, 7.5f);
    EXPECT_TRUE(display.lines.empty());
}

TEST_F(DataRecordRouterTest, EmptyQueueRoutesNothing) {
    router.OnLinkRecord(inbox);
    EXPECT_EQ(display.Calls(), 0u);
}

TEST_F(DataRecordRouterTest, TimeSyncSetsTheTimeOfDayFromEveryRecordThatDecodes) {
    CFakeClock& clock = platform::testing::FakeClock();
    SystemTime now = clock.GetSystemTime(); // 2024-03-01 12:00:00, a Friday
    now.milliseconds = 789;
    clock.SetNow(now);
    const Bytes nav = Record(ruskel::kRecordNavigation, 0, NavigationPayload(0),
                             ruskel::MakeRecordTime(2019, 200, 7, 8, 9.75));

    Deliver(nav);
    EXPECT_EQ(clock.SetCount(), 0u) << "time sync is off";

    router.SetTimeSync(true);
    Deliver(nav);
    SystemTime expected = now;
    expected.hour = 7;
    expected.minute = 8;
    expected.second = 9; // rounded down; date and milliseconds are the clock's own
    ASSERT_EQ(clock.SetCount(), 1u);
    EXPECT_EQ(clock.SetCalls()[0], expected);

    // Records that reach no display still set it: an unknown type, a navigation record that is
    // ignored, a side-scan record that is dropped.
    Deliver(Record(3002, 0, {}, ruskel::MakeRecordTime(2024, 61, 23, 59, 59.9999)));
    Deliver(Record(ruskel::kRecordNavigation, 0, NavigationPayload(1),
                   ruskel::MakeRecordTime(2024, 61, 0, 0, 0)));
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, Bytes(10, 0),
                   ruskel::MakeRecordTime(2024, 61, 1, 2, 3)));
    ASSERT_EQ(clock.SetCount(), 4u);
    EXPECT_EQ(clock.SetCalls()[1].hour, 23);
    EXPECT_EQ(clock.SetCalls()[1].minute, 59);
    EXPECT_EQ(clock.SetCalls()[1].second, 59);
    EXPECT_EQ(clock.SetCalls()[2].second, 0);
    EXPECT_EQ(clock.SetCalls()[3].hour, 1);

    // A record that does not decode sets nothing.
    Bytes broken = nav;
    broken[0] ^= 1; // not the magic
    Deliver(broken);
    EXPECT_EQ(clock.SetCount(), 4u);
}

TEST_F(DataRecordRouterTest, TimeSyncOffersTheClockNoImpossibleTime) {
    router.SetTimeSync(true);
    CFakeClock& clock = platform::testing::FakeClock();
    for (float seconds : {std::numeric_limits<float>::quiet_NaN(), -1.0f, 60.0f, 1e9f}) {
        tagRECORDTIME time = ruskel::MakeRecordTime(2024, 61, 7, 8, 9);
        time.Seconds = seconds;
        Deliver(Record(3002, 0, {}, time));
    }
    tagRECORDTIME time = ruskel::MakeRecordTime(2024, 61, 7, 8, 9);
    time.Hours = 24;
    Deliver(Record(3002, 0, {}, time));
    EXPECT_EQ(clock.SetCount(), 0u);
}

// Malformed records, routed from buffers of exactly their size so that the address sanitizer
// sees any read past them.
struct DropCase {
    const char* name;
    std::uint32_t type;
    std::function<Bytes()> payload;
    bool routed;
    std::uint32_t workBufferSize = CDataRecordRouter::kWorkBufferSize;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes Patched(Bytes p, std::size_t offset, std::uint32_t value) {
    Put(p, offset, value);
    return p;
}
Bytes Resized(Bytes p, std::size_t size) {
    p.resize(size);
    return p;
}
Bytes Byte(Bytes p, std::size_t offset, std::uint8_t value) {
    p[offset] = value;
    return p;
}
// n = m = 4: S = 8, payload 282 bytes.
Bytes Side() {
    return SideScanPayload({{1, 2, 3, 4}, {5, 6, 7, 8}});
}
// n = 2: S = 8, payload 280 bytes.
Bytes Bottom() {
    return SubBottomPayload({1, 2, 3, 4}, 0);
}

class DataRecordRouterDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(DataRecordRouterDrops, RoutesOnlyRecordsThatFit) {
    const DropCase& c = GetParam();
    CDataScaler s[5];
    RouterScalers scalers{s[0], s[1], s[2], s[3], s[4]};
    RecordingDisplay display;
    CDataRecordRouter router(display, scalers, c.workBufferSize);
    const std::uint16_t sonar = c.type == ruskel::kRecordSideScan ? ruskel::kSonarSideScanHigh : 0;
    Bytes record = Record(c.type, sonar, c.payload());
    EXPECT_EQ(router.Route(record.data(), static_cast<std::uint32_t>(record.size())), c.routed);
    EXPECT_EQ(display.Calls(), c.routed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataRecordRouterDrops,
    ::testing::Values(
        DropCase{"SideScanWellFormed", ruskel::kRecordSideScan, [] { return Side(); }, true},
        DropCase{"SideScanTooShortForItsCount", ruskel::kRecordSideScan, [] { return Bytes(43, 0); }, false},
        DropCase{"SideScanFirstCountPastPayload", ruskel::kRecordSideScan,
                 [] { return Patched(Side(), 40, 1000); }, false},
        DropCase{"SideScanFirstCountHuge", ruskel::kRecordSideScan,
                 [] { return Patched(Side(), 40, 0xFFFFFFFF); }, false},
        // 57 is the largest m whose samples still end inside the 282 bytes (160 + 8 + 2m).
        DropCase{"SideScanSecondCountPastPayload", ruskel::kRecordSideScan,
                 [] { return Patched(Side(), 104 + 8, 58); }, false},
        DropCase{"SideScanSecondSideEndsAtPayloadEnd", ruskel::kRecordSideScan,
                 [] { return Patched(Side(), 104 + 8, 57); }, true},
        DropCase{"SideScanSecondCountHuge", ruskel::kRecordSideScan,
                 [] { return Patched(Side(), 104 + 8, 0x80000000); }, false},
        DropCase{"SideScanTrailingBlocksCut", ruskel::kRecordSideScan,
                 [] { return Resized(Side(), 265 + 16); }, false},
        DropCase{"SideScanFirstBytesPerSampleNotTwo", ruskel::kRecordSideScan,
                 [] { return Byte(Side(), 36, 1); }, false},
        DropCase{"SideScanSecondBytesPerSampleNotTwo", ruskel::kRecordSideScan,
                 [] { return Byte(Side(), 100 + 8, 4); }, false},
        DropCase{"SideScanNoFirstSide", ruskel::kRecordSideScan,
                 [] {
                     return SideScanPayload({{}, {5, 6}});
                 },
                 true},
        DropCase{"SideScanNoSamplesAtAll", ruskel::kRecordSideScan, [] { return SideScanPayload({}); }, true},
        DropCase{"SideScanLineJustFitsWorkBuffers", ruskel::kRecordSideScan, [] { return Side(); }, true, 8},
        DropCase{"SideScanLinePastWorkBuffers", ruskel::kRecordSideScan, [] { return Side(); }, false, 7},
        DropCase{"SubBottomWellFormed", ruskel::kRecordSubBottom, [] { return Bottom(); }, true},
        DropCase{"SubBottomTooShortForItsCount", ruskel::kRecordSubBottom, [] { return Bytes(40, 0); },
                 false},
        DropCase{"SubBottomCountPastPayload", ruskel::kRecordSubBottom,
                 [] { return Patched(Bottom(), 40, 5); }, false},
        DropCase{"SubBottomCountHuge", ruskel::kRecordSubBottom,
                 [] { return Patched(Bottom(), 40, 0x40000000); }, false},
        DropCase{"SubBottomGainCut", ruskel::kRecordSubBottom, [] { return Resized(Bottom(), 265 + 8); },
                 false},
        DropCase{"SubBottomBytesPerSampleNotFour", ruskel::kRecordSubBottom,
                 [] { return Byte(Bottom(), 36, 2); }, false},
        DropCase{"SubBottomLineJustFitsWorkBuffers", ruskel::kRecordSubBottom, [] { return Bottom(); }, true,
                 2},
        DropCase{"SubBottomLinePastWorkBuffers", ruskel::kRecordSubBottom, [] { return Bottom(); }, false, 1},
        DropCase{"NavigationShortestWhole", ruskel::kRecordNavigation,
                 [] { return Resized(NavigationPayload(0), CDataRecordRouter::kNavigationPayloadSize); },
                 true},
        DropCase{"NavigationCut", ruskel::kRecordNavigation,
                 [] { return Resized(NavigationPayload(0), CDataRecordRouter::kNavigationPayloadSize - 1); },
                 false},
        DropCase{"NavigationEmpty", ruskel::kRecordNavigation, [] { return Bytes{}; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The CRCs are the link's and the file reader's to check: a record whose checksums no longer
// match is routed as it stands.
TEST(DataRecordRouter, LeavesTheCrcsToTheLinkAndTheFileReader) {
    CDataScaler s[5];
    RouterScalers scalers{s[0], s[1], s[2], s[3], s[4]};
    RecordingDisplay display;
    CDataRecordRouter router(display, scalers);
    Bytes record = Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, Side());
    record[ruskel::kHeaderSize + 96] ^= 0x40; // first sample of the first side: 1 becomes 65
    record[ruskel::kHeaderCrcOffset] ^= 0x01;
    ASSERT_TRUE(router.Route(record.data(), static_cast<std::uint32_t>(record.size())));
    ASSERT_EQ(display.lines.size(), 1u);
    EXPECT_EQ(display.lines[0].bytes, (Bytes{0, 0, 0, 4, 0, 0, 0, 0}));
}

TEST(DataRecordRouter, DropsRecordsThatDoNotDecodeAndTakesThemAtAnyAddress) {
    CDataScaler s[5];
    RouterScalers scalers{s[0], s[1], s[2], s[3], s[4]};
    RecordingDisplay display;
    CDataRecordRouter router(display, scalers);
    const Bytes good = Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, Side());

    Bytes cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(router.Route(cut.data(), static_cast<std::uint32_t>(cut.size())));
    Bytes damaged = good;
    damaged[offsetof(tagRECORDHEADERZORV, PayloadLength)] ^= 0x40; // declares more than it holds
    EXPECT_FALSE(router.Route(damaged.data(), static_cast<std::uint32_t>(damaged.size())));
    EXPECT_EQ(display.Calls(), 0u);

    // 16-bit samples at odd addresses make the same lines, in the vector loops and after them.
    SideScan side;
    for (int i = 0; i < 37; ++i) {
        side.first.push_back(static_cast<std::int16_t>(i * 613 - 9000));
        side.second.push_back(static_cast<std::int16_t>(i * 389));
    }
    std::vector<std::int16_t> parts;
    for (int i = 0; i < 2 * 19; ++i)
        parts.push_back(static_cast<std::int16_t>(i * 977 - 15000));
    for (const Bytes& record :
         {Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, SideScanPayload(side)),
          Record(ruskel::kRecordSubBottom, 0, SubBottomPayload(parts, 0))}) {
        display.lines.clear();
        Bytes shifted(record.size() + 1);
        std::memcpy(shifted.data() + 1, record.data(), record.size());
        ASSERT_TRUE(router.Route(record.data(), static_cast<std::uint32_t>(record.size())));
        ASSERT_TRUE(router.Route(shifted.data() + 1, static_cast<std::uint32_t>(record.size())));
        ASSERT_EQ(display.lines.size(), 2u);
        EXPECT_NE(display.lines[0].bytes, Bytes(display.lines[0].bytes.size(), 0));
        EXPECT_EQ(display.lines[1].bytes, display.lines[0].bytes);
    }
}

} // namespace

// --- The facts each sonar line carries ---

namespace {

struct Fix {
    float seconds;              // of 07:08 on day 61 of 2024
    double latitude, longitude; // radians
    float heading;              // radians
    double altitude, depth;
};

Bytes NavigationPayload(const Fix& f) {
    Bytes p = NavigationPayload(0);
    Put<std::uint16_t>(p, 48, 2024);
    Put<std::uint16_t>(p, 50, 61);
    Put(p, 52, f.seconds);
    p[56] = 7;
    p[57] = 8;
    Put(p, 68, f.latitude);
    Put(p, 76, f.longitude);
    Put(p, 88, f.depth);
    Put(p, 96, f.altitude);
    Put(p, 112, f.heading);
    return p;
}

// 2024-03-01 (day 61) 07:08:09.75 UTC: 19,783 days after 1970-01-01, then 25,689.75 s.
constexpr double kLineTime = 19'783.0 * 86'400 + 7 * 3600 + 8 * 60 + 9.75;

} // namespace

TEST_F(DataRecordRouterTest, SonarLinesCarryTheirTimeRangeAndTheFixInterpolatedAtTheirTime) {
    geo::NavHistory history;
    router.SetNavHistory(&history);
    Deliver(Record(ruskel::kRecordNavigation, 0, NavigationPayload(Fix{9.0f, 0.5, -0.1, 1.0f, 10.0, 100.0})));
    Deliver(
        Record(ruskel::kRecordNavigation, 0, NavigationPayload(Fix{10.0f, 0.6, -0.2, 1.2f, 20.0, 104.0})));
    ASSERT_EQ(history.Count(), 2u);
    EXPECT_NEAR(history.Get(0).latitude, 0.5 * 180.0 / M_PI, 1e-12);

    // Four samples a side at 1 ms: 4 x 0.001 s x 1500 m/s / 2 = 3 m.
    SideScan s{Ramp(1, 4), Ramp(5, 4), 1'000'000, 500'000};
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow, SideScanPayload(s)));
    // The profiler: two pairs at 0.1 ms, its interval at 256 + S.
    Bytes profiler = SubBottomPayload({3, 4, 6, 8}, 0);
    Put<std::uint32_t>(profiler, 256 + 8, 100'000);
    Deliver(Record(ruskel::kRecordSubBottom, ruskel::kSonarSubBottom, profiler));
    ASSERT_EQ(display.facts.size(), 2u);

    const geo::LineFacts& side = display.facts[0];
    EXPECT_DOUBLE_EQ(side.time, kLineTime);
    EXPECT_DOUBLE_EQ(side.range, 3.0);
    EXPECT_EQ(side.samplesPerSide, 4u);
    ASSERT_TRUE(side.nav.has_value());
    // Three quarters of the way from the first fix to the second.
    EXPECT_NEAR(side.nav->latitude, 0.575 * 180.0 / M_PI, 1e-9);
    EXPECT_NEAR(side.nav->longitude, -0.175 * 180.0 / M_PI, 1e-9);
    EXPECT_NEAR(side.nav->heading, 1.15 * 180.0 / M_PI, 1e-4);
    EXPECT_NEAR(side.nav->altitude, 17.5, 1e-9);
    EXPECT_NEAR(side.nav->depth, 103.0, 1e-9);

    const geo::LineFacts& sbp = display.facts[1];
    EXPECT_DOUBLE_EQ(sbp.time, kLineTime);
    EXPECT_NEAR(sbp.range, 2 * 1e-4 * 750.0, 1e-12);
    EXPECT_EQ(sbp.samplesPerSide, 2u);
    EXPECT_TRUE(sbp.nav.has_value());
}

TEST_F(DataRecordRouterTest, ALineFarFromEveryFixOrWithoutAHistoryHasNoFix) {
    SideScan s{Ramp(1, 4), Ramp(5, 4), 1'000'000, 1'000'000};
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, SideScanPayload(s)));
    ASSERT_EQ(display.facts.size(), 1u);
    EXPECT_FALSE(display.facts[0].nav.has_value());
    EXPECT_DOUBLE_EQ(display.facts[0].range, 3.0);

    geo::NavHistory history;
    router.SetNavHistory(&history);
    // A minute before the line: too far to stand for it. A fix with a position that is no
    // position is not kept at all.
    Deliver(Record(ruskel::kRecordNavigation, 0,
                   NavigationPayload(Fix{9.0f, std::nan(""), 0.1, 1.0f, 10.0, 100.0})));
    EXPECT_EQ(history.Count(), 0u);
    Bytes early = NavigationPayload(Fix{9.0f, 0.5, 0.1, 1.0f, 10.0, 100.0});
    early[57] = 7;
    Deliver(Record(ruskel::kRecordNavigation, 0, early));
    EXPECT_EQ(history.Count(), 1u);
    Deliver(Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, SideScanPayload(s)));
    ASSERT_EQ(display.facts.size(), 2u);
    EXPECT_FALSE(display.facts[1].nav.has_value());
    // A navigation record the displays do not take gives no fix either.
    Deliver(Record(ruskel::kRecordNavigation, 0, NavigationPayload(1)));
    EXPECT_EQ(history.Count(), 1u);
}
