#include "playback/XtfSampleScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Kernel = CXtfSampleScale::Kernel;

// The rule itself, min(255, floor(255 * sqrt(v / P))), in whole numbers: the largest k up to 255
// with k^2 * P <= 255^2 * v, by halving (a double root is one low at some exact squares).
std::uint8_t Rule(std::uint64_t v, std::uint32_t reference) {
    std::uint64_t low = 0, high = 256; // k^2 * P <= 255^2 * v holds at low, not at high
    while (high - low > 1) {
        const std::uint64_t mid = (low + high) / 2;
        (mid * mid * reference <= 65'025 * v ? low : high) = mid;
    }
    return static_cast<std::uint8_t>(low);
}

std::vector<Kernel> Kernels() {
    std::vector<Kernel> kernels;
    for (const Kernel k : {Kernel::Table, Kernel::Avx2, Kernel::Avx512})
        if (CXtfSampleScale::Supported(k))
            kernels.push_back(k);
    return kernels;
}

const char* Name(Kernel k) {
    return k == Kernel::Table ? "table" : k == Kernel::Avx2 ? "256-bit" : "512-bit";
}

// Little-endian samples of the given width.
std::vector<std::uint8_t> Pack(const std::vector<std::uint32_t>& values, int width, std::size_t skew = 0) {
    std::vector<std::uint8_t> bytes(skew + values.size() * width);
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < width; ++b)
            bytes[skew + i * width + b] = static_cast<std::uint8_t>(values[i] >> (8 * b));
    return bytes;
}

std::vector<std::uint8_t> Map(CXtfSampleScale& scale, const std::vector<std::uint8_t>& bytes,
                              std::size_t skew, std::uint32_t n, std::uint16_t width) {
    std::vector<std::uint8_t> out(n + 1, 0xA5); // one byte past the end, which must stay as it is
    scale.Map(bytes.data() + skew, n, width, out.data());
    EXPECT_EQ(out[n], 0xA5) << "wrote past " << n << " samples";
    out.pop_back();
    return out;
}

// Every 16-bit value at levels across the range: the smallest, ones whose roots land exactly on
// whole numbers (289 = 17^2 and 65,025 = 255^2, where double and float round differently), and
// ordinary ones. Read as 2-byte and as 4-byte samples, by every kernel this processor runs.
// Exact squares land on their whole number: 255 * sqrt(9 / 289) is 45, 255 * sqrt(4 / 65,025) is 2.
TEST(XtfSampleScale, ExactSquaresGiveTheirWholeNumber) {
    const struct {
        std::uint64_t v;
        std::uint32_t reference;
        int expected;
    } cases[] = {{9, 289, 45}, {8, 289, 42}, {4, 65'025, 2},        {3, 65'025, 1},       {289, 289, 255},
                 {0, 1, 0},    {1, 1, 255},  {65'025, 65'025, 255}, {16'256, 65'025, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(CXtfSampleScale::Scaled(c.v, c.reference), c.expected) << c.v << " at " << c.reference;
}

TEST(XtfSampleScale, EveryKernelGivesTheRulesByteForEverySixteenBitValue) {
    std::vector<std::uint32_t> every(65'536);
    for (std::uint32_t v = 0; v < every.size(); ++v)
        every[v] = v;
    const std::uint32_t n = static_cast<std::uint32_t>(every.size());
    for (const std::uint32_t reference :
         {1u, 2u, 3u, 255u, 289u, 1'000u, 12'345u, 30'000u, 60'751u, 65'025u, 65'209u, 65'535u}) {
        std::vector<std::uint8_t> expected(n);
        for (std::uint32_t v = 0; v < n; ++v)
            expected[v] = Rule(v, reference);
        for (const int width : {2, 4}) {
            const std::vector<std::uint8_t> bytes = Pack(every, width);
            for (const Kernel kernel : Kernels()) {
                CXtfSampleScale scale;
                scale.Limit(kernel);
                scale.SetReference(reference);
                const std::vector<std::uint8_t> got =
                    Map(scale, bytes, 0, n, static_cast<std::uint16_t>(width));
                std::uint32_t wrong = 0, first = 0;
                for (std::uint32_t v = n; v-- > 0;)
                    if (got[v] != expected[v]) {
                        ++wrong;
                        first = v;
                    }
                EXPECT_EQ(wrong, 0u) << Name(kernel) << ", P " << reference << ", " << width << " bytes: v "
                                     << first << " gives " << int(got[first]) << ", not "
                                     << int(expected[first]);
            }
        }
    }
}

// Where the processor has vectors they are what maps 2- and 4-byte samples: at 65,209 and at
// 255^2 (whose float factor is exactly 1) by the float root alone, at 64,954 (a float root within
// rounding of a whole number somewhere) with the table's help near whole numbers; 3-byte samples,
// and 2-byte ones under a 32-bit level, go by the table.
TEST(XtfSampleScale, VectorsMapTheSamplesWhereTheProcessorHasThem) {
    struct Case {
        std::uint32_t reference;
        std::uint16_t width;
        bool vectors, guarded;
    };
    const Case cases[] = {
        {65'209, 2, true, false},   {65'209, 4, true, false},  {65'025, 2, true, false},
        {64'954, 2, true, true},    {65'209, 3, false, false}, {1u << 20, 2, false, false},
        {1u << 20, 4, true, false},
    };
    const std::uint8_t sample[4 * 32] = {};
    std::uint8_t out[32];
    for (const Kernel kernel : Kernels())
        for (const Case& c : cases) {
            CXtfSampleScale scale;
            scale.Limit(kernel);
            scale.SetReference(c.reference);
            scale.Map(sample, 32, c.width, out);
            const bool vectors = c.vectors && kernel != Kernel::Table;
            EXPECT_EQ(scale.Used(), vectors ? kernel : Kernel::Table)
                << Name(kernel) << ", P " << c.reference << ", " << c.width << " bytes";
            // The divider's root is IEEE's; the 512-bit kernel's other root starts from the
            // processor's own estimate, which may match the table where the divider misses.
            if (!(c.guarded && kernel == Kernel::Avx512)) {
                EXPECT_EQ(scale.Guarded(), vectors && c.guarded)
                    << Name(kernel) << ", P " << c.reference << ", " << c.width << " bytes";
            }
        }
}

// 32-bit samples at levels above 65,535 index the table by their top bits: values whose low bits
// are 0 are exactly the rule, and every kernel gives the same bytes as the table for any value,
// including the largest.
TEST(XtfSampleScale, ThirtyTwoBitSamplesAboveASixteenBitLevelMapAlikeInEveryKernel) {
    std::mt19937 random(23);
    for (const std::uint32_t reference : {65'536u, 100'000u, (1u << 24) + 3, 0xFFFFFFFFu}) {
        CXtfSampleScale probe;
        probe.SetReference(reference);
        const unsigned shift = probe.Shift();
        ASSERT_GT(shift, 0u) << reference;
        std::vector<std::uint32_t> exact, any;
        for (std::uint64_t i = 0; i < 65'536; ++i)
            if ((i << shift) <= 0xFFFFFFFFull)
                exact.push_back(static_cast<std::uint32_t>(i << shift));
        for (int i = 0; i < 20'000; ++i)
            any.push_back(static_cast<std::uint32_t>(random()));
        for (const std::uint32_t v : {0u, 1u, reference - 1, reference, 0xFFFFFFFFu})
            any.push_back(v);
        const std::vector<std::uint8_t> exactBytes = Pack(exact, 4), anyBytes = Pack(any, 4);
        CXtfSampleScale table;
        table.Limit(Kernel::Table);
        table.SetReference(reference);
        const std::vector<std::uint8_t> fromTable =
            Map(table, anyBytes, 0, static_cast<std::uint32_t>(any.size()), 4);
        for (const Kernel kernel : Kernels()) {
            CXtfSampleScale scale;
            scale.Limit(kernel);
            scale.SetReference(reference);
            const std::vector<std::uint8_t> got =
                Map(scale, exactBytes, 0, static_cast<std::uint32_t>(exact.size()), 4);
            for (std::size_t i = 0; i < exact.size(); ++i)
                ASSERT_EQ(got[i], Rule(exact[i], reference))
                    << Name(kernel) << ", P " << reference << ", v " << exact[i];
            EXPECT_EQ(Map(scale, anyBytes, 0, static_cast<std::uint32_t>(any.size()), 4), fromTable)
                << Name(kernel) << ", P " << reference;
        }
    }
}

// Sides of any length, at any byte alignment: the vector steps and the table's tail join up and
// nothing is written past the last sample.
TEST(XtfSampleScale, AnyLengthAndAlignmentMapsLikeTheRule) {
    std::mt19937 random(5);
    std::vector<std::uint32_t> values(1'000);
    for (auto& v : values)
        v = random() % 70'000; // some above 65,535, read as 4 bytes
    constexpr std::uint32_t kReference = 40'000;
    for (const int width : {2, 4})
        for (const std::size_t skew : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            std::vector<std::uint32_t> stored = values;
            if (width == 2)
                for (auto& v : stored)
                    v &= 0xFFFF;
            const std::vector<std::uint8_t> bytes = Pack(stored, width, skew);
            for (const Kernel kernel : Kernels())
                for (const std::uint32_t n : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 63u, 64u, 65u, 97u, 1'000u}) {
                    CXtfSampleScale scale;
                    scale.Limit(kernel);
                    scale.SetReference(kReference);
                    const std::vector<std::uint8_t> got =
                        Map(scale, bytes, skew, n, static_cast<std::uint16_t>(width));
                    for (std::uint32_t i = 0; i < n; ++i)
                        ASSERT_EQ(got[i], Rule(stored[i], kReference))
                            << Name(kernel) << ", " << width << " bytes, skew " << skew << ", n " << n
                            << ", i " << i;
                }
        }
}

// 3-byte samples and 16-bit samples under a 32-bit file's level take the table; more than a
// vector step of them, so a kernel taking them would show.
TEST(XtfSampleScale, ThreeByteSamplesAndShiftedSixteenBitOnesFollowTheRule) {
    std::vector<std::uint32_t> values;
    for (int r = 0; r < 5; ++r)
        for (const std::uint32_t v : {0u, 1u, 4'000u, 65'535u, 65'536u, 99'999u, 100'000u, 0xFFFFFFu})
            values.push_back((v + static_cast<std::uint32_t>(r) * 7'919) & 0xFFFFFF);
    for (const Kernel kernel : Kernels()) {
        CXtfSampleScale scale;
        scale.Limit(kernel);
        scale.SetReference(100'000);
        const unsigned shift = scale.Shift();
        const auto n = static_cast<std::uint32_t>(values.size());
        const std::vector<std::uint8_t> three = Map(scale, Pack(values, 3), 0, n, 3);
        std::vector<std::uint32_t> low(values);
        for (auto& v : low)
            v &= 0xFFFF;
        const std::vector<std::uint8_t> two = Map(scale, Pack(low, 2), 0, n, 2);
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(three[i], Rule(std::min<std::uint64_t>(values[i] >> shift, 65'535) << shift, 100'000))
                << Name(kernel) << " " << values[i];
            EXPECT_EQ(two[i], Rule((low[i] >> shift) << shift, 100'000)) << Name(kernel) << " " << low[i];
        }
    }
}

} // namespace
