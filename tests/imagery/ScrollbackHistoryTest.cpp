// The long history of a waterfall window: serials, facts beside lines, reduction, the ring.
#include "imagery/ScrollbackHistory.h"
#include "imagery/WaterfallImage.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Line = std::vector<std::uint8_t>;

geo::LineFacts FactsAt(double time) {
    geo::LineFacts facts;
    facts.time = time;
    facts.range = 50;
    facts.samplesPerSide = 2;
    return facts;
}

std::uint64_t Push(CScrollbackHistory& h, const Line& line, double time = 0, int scaling = 0) {
    return h.Push(line.data(), static_cast<std::uint32_t>(line.size()), FactsAt(time), scaling);
}

Line Kept(const CScrollbackHistory::Line* line) {
    return line ? Line(line->data, line->data + line->kept) : Line{};
}

} // namespace

TEST(ScrollbackHistory, SerialsRiseWithEveryLineAndFindTheirLinesWhileKept) {
    CScrollbackHistory h;
    EXPECT_FALSE(h.SetUp(0, 3));
    EXPECT_FALSE(h.SetUp(8, 0));
    ASSERT_TRUE(h.SetUp(8, 3));
    EXPECT_EQ(h.NewestSerial(), 0u);
    EXPECT_EQ(h.BySerial(0), nullptr);
    EXPECT_EQ(Push(h, {}), 0u) << "no samples, no line";
    for (std::uint64_t i = 1; i <= 5; ++i)
        EXPECT_EQ(Push(h, Line(4, static_cast<std::uint8_t>(i)), 100.0 + i), i);
    EXPECT_EQ(h.Count(), 3u);
    EXPECT_EQ(h.OldestSerial(), 3u);
    EXPECT_EQ(h.NewestSerial(), 5u);
    EXPECT_EQ(h.BySerial(2), nullptr) << "fallen out";
    EXPECT_EQ(h.BySerial(6), nullptr) << "not yet";
    for (std::uint64_t s = 3; s <= 5; ++s) {
        const CScrollbackHistory::Line* line = h.BySerial(s);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->serial, s);
        EXPECT_EQ(Kept(line), Line(4, static_cast<std::uint8_t>(s)));
        EXPECT_DOUBLE_EQ(line->facts.time, 100.0 + s) << "the facts stay beside their line";
    }
    EXPECT_EQ(h.Recent(0)->serial, 5u);
    EXPECT_EQ(h.Recent(2)->serial, 3u);
    EXPECT_EQ(h.Recent(3), nullptr);

    // Released, lines still count: a mark's serial never comes round again.
    h.Release();
    EXPECT_EQ(h.Capacity(), 0u);
    EXPECT_EQ(h.MemoryBytes(), 0u);
    EXPECT_EQ(Push(h, Line(4, 9)), 6u);
    EXPECT_EQ(h.BySerial(6), nullptr);
}

TEST(ScrollbackHistory, LongLinesAreReducedByTheWindowsRuleAndRememberTheirLength) {
    CScrollbackHistory h;
    ASSERT_TRUE(h.SetUp(4, 8));
    const Line pairs{0, 200, 0, 200, 10, 20, 30, 40};
    const struct {
        int scaling;
        Line kept;
    } cases[] = {
        {CWaterfallImage::SCALING_MEAN, {100, 100, 15, 35}},
        {CWaterfallImage::SCALING_PEAK, {200, 200, 20, 40}},
        {CWaterfallImage::SCALING_RMS, {141, 141, 15, 35}},
        {7, {0, 0, 0, 0}}, // an unknown rule keeps the line dark, as it leaves a row dark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaling);
        const std::uint64_t serial = Push(h, pairs, 0, c.scaling);
        const CScrollbackHistory::Line* line = h.BySerial(serial);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->length, 8u);
        EXPECT_EQ(line->kept, 4u);
        EXPECT_EQ(Kept(line), c.kept);
    }
    // A short line after a long one in the same slot keeps only its own samples.
    for (int i = 0; i < 4; ++i)
        Push(h, {1, 2});
    const CScrollbackHistory::Line* shortLine = h.Recent(0);
    EXPECT_EQ(shortLine->kept, 2u);
    EXPECT_EQ(Kept(shortLine), (Line{1, 2}));
}

TEST(ScrollbackHistory, ABlockTooLargeForMemoryIsRefused) {
    CScrollbackHistory h;
    EXPECT_FALSE(h.SetUp(0xFFFF'FFFFu, 0xFFFF'FFFFu));
    EXPECT_FALSE(h.IsSetUp());
    EXPECT_EQ(Push(h, {1, 2, 3}), 1u) << "serials go on without a block";
    EXPECT_EQ(h.Count(), 0u);
}

TEST(ScrollbackHistory, TheWindowsHistoriesAtTheHighestRateFitTheMemoryBound) {
    // Ten minutes at 30 lines a second is 18,000 lines; the windows keep 20,000, side-scan lines
    // at 4096 samples and profiler lines at 2048.
    CScrollbackHistory side, profiler;
    ASSERT_TRUE(side.SetUp(4096, 20'000));
    ASSERT_TRUE(profiler.SetUp(2048, 20'000));
    EXPECT_GE(side.Capacity(), 18'000u);
    const std::size_t total = 2 * side.MemoryBytes() + profiler.MemoryBytes();
    EXPECT_LE(total, 300u * 1000 * 1000) << total;
}
