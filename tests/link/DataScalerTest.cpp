#include "imagery/DataScaler.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A run of lines fed at one exponent, each expected to come out with one factor.
struct LineRun {
    std::int16_t gain;
    int lines;
    bool enabled;
    double factor; // seen through a probe sample of 2^14, so any 2^-k with k <= 14 (or 0) is exact
    bool resetFirst = false;
};

struct ScalerCase {
    const char* name;
    std::vector<LineRun> runs;
    std::int32_t finalRef;
};

void PrintTo(const ScalerCase& c, std::ostream* os) {
    *os << c.name;
}

// The factor a line got, read back from one probe sample.
double ScaleProbe(CDataScaler& scaler, std::int16_t gain) {
    std::int16_t sample = 16384;
    scaler.Scale(&gain, &sample, 1);
    return sample / 16384.0;
}

class DataScalerRuns : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(DataScalerRuns, GivesEachLineItsFactor) {
    const ScalerCase& c = GetParam();
    CDataScaler scaler(false);
    int line = 0;
    for (const LineRun& run : c.runs) {
        if (run.resetFirst)
            scaler.Reset();
        scaler.Enable(run.enabled);
        for (int i = 0; i < run.lines; ++i) {
            ++line;
            ASSERT_EQ(ScaleProbe(scaler, run.gain), run.factor)
                << "line " << line << ", exponent " << run.gain;
        }
    }
    EXPECT_EQ(scaler.Ref(), c.finalRef);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataScalerRuns,
    ::testing::Values(
        // Disabled: untouched whatever the exponent, while ref follows it.
        ScalerCase{"DisabledTracksTheExponent", {{3, 1, false, 1}, {9, 1, false, 1}, {-2, 1, false, 1}}, -2},
        ScalerCase{"ThreeThreeFive", {{3, 2, true, 1}, {5, 1, true, 0.25}}, 3},
        ScalerCase{"DropFollowedAtOnce", {{5, 1, true, 1}, {3, 1, true, 1}}, 3},
        // The first window (lines 1-102) still holds the 3; the second closes on line 204 with
        // a minimum of 9, six above ref, and that line already gets factor 1.
        ScalerCase{"SecondWindowRaisesRef", {{3, 1, true, 1}, {9, 202, true, 1.0 / 64}, {9, 1, true, 1}}, 9},
        // Four above ref is not enough to move it, however long it lasts.
        ScalerCase{"FourAboveNeverMoves", {{3, 1, true, 1}, {7, 1000, true, 1.0 / 16}}, 3},
        ScalerCase{"ResetStartsFromTheNextExponent",
                   {{3, 1, true, 1}, {9, 1, true, 1.0 / 64}, {9, 1, true, 1, true}},
                   9},
        // Enabled after a disabled stretch, ref is the exponent tracked meanwhile, not a restart.
        ScalerCase{
            "EnableAfterDisabledStretch", {{2, 1, true, 1}, {6, 500, false, 1}, {8, 1, true, 0.25}}, 6},
        // 2^-65535 is 0 in double: no shift overflow, the line goes to zero.
        ScalerCase{"ExtremeSpreadGivesZero", {{-32768, 1, true, 1}, {32767, 1, true, 0}}, -32768}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataScaler, EnableKeepsTheWindowItHad) {
    CDataScaler scaler(true);
    std::int16_t gain = 2;
    std::int16_t sample = 0;
    scaler.Scale(&gain, &sample, 1);
    scaler.Enable(false);
    gain = 6;
    for (int i = 0; i < 500; ++i)
        scaler.Scale(&gain, &sample, 1);
    scaler.Enable(true);
    EXPECT_EQ(scaler.WindowMin(), 2);
    EXPECT_EQ(scaler.LineCount(), 1);
}

TEST(DataScaler, ClampsAndTruncatesTowardZero) {
    CDataScaler scaler(true);
    std::int16_t gain = 0;
    std::vector<std::int16_t> line = {-32768, 32767, 1000, -1000};
    scaler.Scale(&gain, line.data(), static_cast<std::uint32_t>(line.size()));
    EXPECT_EQ(line, (std::vector<std::int16_t>{-32767, 32767, 1000, -1000}));

    gain = 2; // factor 1/4
    line = {1001, -1001, 3, -3, -32768};
    scaler.Scale(&gain, line.data(), static_cast<std::uint32_t>(line.size()));
    EXPECT_EQ(line, (std::vector<std::int16_t>{250, -250, 0, 0, -8192}));
}

// Every 16-bit value at every factor from 1 down to 0, against x = s x factor in double,
// clamped and truncated: the definition of the scaled sample.
TEST(DataScaler, EverySampleComesOutAsTheClampedTruncatedProduct) {
    std::vector<std::int16_t> all;
    for (int v = -32768; v <= 32767; ++v)
        all.push_back(static_cast<std::int16_t>(v));
    for (int v : {-32768, -1, 1, 32767, -3}) // a tail that does not fill a whole block
        all.push_back(static_cast<std::int16_t>(v));
    for (int k : {0, 1, 2, 3, 7, 8, 14, 15, 16, 17, 40, 149, 150, 200}) {
        CDataScaler scaler(true);
        std::int16_t gain = -100;
        std::int16_t probe = 0;
        scaler.Scale(&gain, &probe, 1); // ref = -100
        gain = static_cast<std::int16_t>(-100 + k);
        std::vector<std::int16_t> line = all;
        scaler.Scale(&gain, line.data(), static_cast<std::uint32_t>(line.size()));
        const double factor = static_cast<float>(std::ldexp(1.0, -k));
        for (std::size_t i = 0; i < all.size(); ++i) {
            const double x = std::clamp(all[i] * factor, -32767.0, 32767.0);
            ASSERT_EQ(line[i], static_cast<std::int16_t>(std::trunc(x)))
                << "k " << k << ", sample " << all[i];
        }
    }
}

// NextLine is Scale's first step for callers with their own sample loop: run side by side over
// the same lines, the two keep the same state, and the shift NextLine gives is the factor Scale
// applies.
TEST(DataScaler, NextLineGivesTheFactorAndStateOfScale) {
    struct Step {
        std::int16_t gain;
        int lines;
        enum { Keep, Enable, Disable, Reset } before = Keep;
    };
    const Step steps[] = {
        {3, 1},     {9, 210},
        {5, 3},     {2, 1, Step::Disable},
        {40, 5},    {44, 1, Step::Enable},
        {20, 110},  {0, 1, Step::Reset},
        {15, 1},    {16, 1},
        {17, 1},    {-32768, 1, Step::Reset},
        {32767, 2},
    };
    const std::vector<std::int16_t> probe = {-32768, -32767, -4097, -1, 1, 4097, 16384, 32767};
    CDataScaler scaled(true), stepped(true);
    int line = 0;
    for (const Step& step : steps) {
        for (CDataScaler* s : {&scaled, &stepped}) {
            if (step.before == Step::Enable || step.before == Step::Disable)
                s->Enable(step.before == Step::Enable);
            else if (step.before == Step::Reset)
                s->Reset();
        }
        for (int i = 0; i < step.lines; ++i) {
            SCOPED_TRACE("line " + std::to_string(++line) + ", exponent " + std::to_string(step.gain));
            std::vector<std::int16_t> samples = probe;
            scaled.Scale(&step.gain, samples.data(), static_cast<std::uint32_t>(samples.size()));
            const CDataScaler::LineScale next = stepped.NextLine(step.gain);
            ASSERT_EQ(next.scaled, stepped.Enabled());
            ASSERT_GE(next.shift, 0);
            ASSERT_LE(next.shift, CDataScaler::kZeroShift);
            for (std::size_t j = 0; j < probe.size(); ++j) {
                const double factor =
                    next.shift == CDataScaler::kZeroShift ? 0.0 : std::ldexp(1.0, -next.shift);
                const double x = next.scaled ? std::clamp(probe[j] * factor, -32767.0, 32767.0) : probe[j];
                ASSERT_EQ(samples[j], static_cast<std::int16_t>(std::trunc(x))) << "sample " << probe[j];
            }
            ASSERT_EQ(stepped.Ref(), scaled.Ref());
            ASSERT_EQ(stepped.WindowMin(), scaled.WindowMin());
            ASSERT_EQ(stepped.LineCount(), scaled.LineCount());
        }
    }
}

TEST(DataScaler, DisabledLeavesEvenTheMinimumAlone) {
    CDataScaler scaler(false);
    std::int16_t gain = 0;
    std::int16_t sample = -32768;
    scaler.Scale(&gain, &sample, 1);
    EXPECT_EQ(sample, -32768);
}

} // namespace
