#include "link/RecordQueue.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}
std::string Text(const RecordQueue::Slot* slot) {
    return slot ? std::string(reinterpret_cast<const char*>(slot->bytes), slot->length) : "<none>";
}

TEST(RecordQueue, InitLaysOutSlotsOverOnePool) {
    RecordQueue q;
    EXPECT_FALSE(q.Init(0, 30));
    EXPECT_FALSE(q.Init(16, 0));
    EXPECT_EQ(q.Capacity(), 0u);
    EXPECT_EQ(q.Push(Bytes("x"), 1), nullptr); // no slots: nothing happens

    ASSERT_TRUE(q.Init(16, 4));
    EXPECT_EQ(q.Capacity(), 4u);
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(q.WritePosition(), 0u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(q.SlotAt(i).bytes, q.SlotAt(0).bytes + i * 16);
        EXPECT_EQ(q.SlotAt(i).length, 0u);
    }
    EXPECT_EQ(q.Pop(), nullptr);
}

TEST(RecordQueue, FullQueueOverwritesItsOldestAndPopsOldestFirstAcrossTheWrap) {
    RecordQueue q;
    ASSERT_TRUE(q.Init(8, 3));
    q.Push(Bytes("a"), 1);
    q.Push(Bytes("b"), 1);
    EXPECT_EQ(Text(q.Pop()), "a");
    q.Push(Bytes("c"), 1);
    q.Push(Bytes("d"), 1); // write position wraps to 0 here
    EXPECT_EQ(q.WritePosition(), 1u);
    q.Push(Bytes("e"), 1); // full: overwrites b
    EXPECT_EQ(q.Count(), 3u);
    EXPECT_EQ(Text(q.Pop()), "c");
    EXPECT_EQ(Text(q.Pop()), "d");
    EXPECT_EQ(Text(q.Pop()), "e");
    EXPECT_EQ(q.Pop(), nullptr);
}

TEST(RecordQueue, PushClearsTheSlotsLongerPreviousContentAndRefusesOverlongDeliveries) {
    RecordQueue q;
    ASSERT_TRUE(q.Init(8, 1));
    q.Push(Bytes("12345678"), 8);
    const RecordQueue::Slot* slot = q.Push(Bytes("ab"), 2);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->length, 2u);
    EXPECT_EQ(std::memcmp(slot->bytes, "ab\0\0\0\0\0\0", 8), 0);

    EXPECT_EQ(q.Push(Bytes("123456789"), 9), nullptr); // one byte too long: refused, not cut
    EXPECT_EQ(Text(q.Pop()), "ab");
}

} // namespace
