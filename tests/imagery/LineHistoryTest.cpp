#include "imagery/LineHistory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Text(const CLineHistory::Slot* slot) {
    return slot ? std::string(reinterpret_cast<const char*>(slot->data), slot->length) : "<none>";
}

bool Push(CLineHistory& history, const std::string& line) {
    return history.Push(reinterpret_cast<const std::uint8_t*>(line.data()),
                        static_cast<std::uint32_t>(line.size())) != nullptr;
}

TEST(LineHistory, SetUpNeedsBothSizes) {
    CLineHistory history;
    EXPECT_FALSE(history.SetUp(0, 4));
    EXPECT_FALSE(history.SetUp(16, 0));
    EXPECT_FALSE(Push(history, "a"));
    ASSERT_TRUE(history.SetUp(16, 4));
    EXPECT_EQ(history.Slots(), 4u);
    EXPECT_EQ(history.SlotBytes(), 16u);
    EXPECT_EQ(history.Count(), 0u);
    EXPECT_EQ(history.GetRecent(0), nullptr);
}

TEST(LineHistory, SetUpRefusesABlockThatCannotBeHad) {
    CLineHistory history;
    ASSERT_TRUE(history.SetUp(16, 4));
    ASSERT_TRUE(Push(history, "kept"));
    EXPECT_FALSE(history.SetUp(0xFFFFFFFFu, 0xFFFFFFFFu)); // about 18 EB
    EXPECT_EQ(history.Slots(), 0u);
    EXPECT_EQ(history.SlotBytes(), 0u);
    EXPECT_EQ(history.Count(), 0u);
    EXPECT_EQ(history.GetRecent(0), nullptr);
    EXPECT_FALSE(Push(history, "a"));
}

TEST(LineHistory, NewestFirstAcrossTheWrap) {
    CLineHistory history;
    ASSERT_TRUE(history.SetUp(8, 3));
    ASSERT_TRUE(Push(history, "one"));
    ASSERT_TRUE(Push(history, "two"));
    EXPECT_EQ(history.Count(), 2u);
    EXPECT_EQ(Text(history.GetRecent(0)), "two");
    EXPECT_EQ(Text(history.GetRecent(1)), "one");
    EXPECT_EQ(history.GetRecent(2), nullptr);

    for (const char* line : {"three", "four", "five"})
        ASSERT_TRUE(Push(history, line));
    EXPECT_EQ(history.Count(), 3u);
    EXPECT_EQ(history.WriteIndex(), 2u);
    EXPECT_EQ(Text(history.GetRecent(0)), "five");
    EXPECT_EQ(Text(history.GetRecent(1)), "four");
    EXPECT_EQ(Text(history.GetRecent(2)), "three");
    EXPECT_EQ(history.GetRecent(3), nullptr);
}

TEST(LineHistory, RefusesWhatDoesNotFit) {
    CLineHistory history;
    ASSERT_TRUE(history.SetUp(4, 2));
    EXPECT_TRUE(Push(history, "abcd"));
    EXPECT_FALSE(Push(history, "abcde"));
    EXPECT_EQ(history.Push(nullptr, 1), nullptr);
    EXPECT_EQ(history.Count(), 1u);
    EXPECT_EQ(history.WriteIndex(), 1u);
    EXPECT_EQ(Text(history.GetRecent(0)), "abcd");
}

TEST(LineHistory, ShorterLineClearsTheRestOfItsSlot) {
    CLineHistory history;
    ASSERT_TRUE(history.SetUp(6, 1));
    ASSERT_TRUE(Push(history, "abcdef"));
    const CLineHistory::Slot* slot = history.Push(reinterpret_cast<const std::uint8_t*>("xy"), 2);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->length, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot->data), 6), std::string("xy\0\0\0\0", 6));
}

} // namespace
