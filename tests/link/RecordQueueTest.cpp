#include "link/RecordQueue.h"
#include "link/LinkInbox.h"
#include "platform/Wnd.h"
#include "ruskel/ZorvFormat.h"

#include <QCoreApplication>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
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

class MessageCounter : public CWnd {
public:
    std::vector<unsigned> messages;
    void OnMessage(unsigned m, WPARAM, LPARAM) override { messages.push_back(m); }
};

TEST(LinkInbox, ThirtyOneRecordsBeforeTheUiThreadRunsKeepTheLastThirty) {
    MessageCounter console;
    CLinkInbox inbox(&console);
    for (int i = 1; i <= 31; ++i) {
        const std::string record = "record " + std::to_string(i);
        CLinkInbox::RecordCallback(&inbox, Bytes(record), static_cast<std::uint32_t>(record.size()));
    }
    EXPECT_EQ(inbox.Records().Count(), 30u);
    QCoreApplication::processEvents();
    ASSERT_EQ(console.messages.size(), 31u);

    std::vector<std::string> taken;
    int empty = 0;
    for (unsigned m : console.messages) {
        EXPECT_EQ(m, CLinkInbox::WM_LINK_RECORD);
        if (inbox.TakeRecord())
            taken.emplace_back(reinterpret_cast<const char*>(inbox.CopyBuffer()), inbox.CopyLength());
        else
            ++empty;
    }
    ASSERT_EQ(taken.size(), 30u);
    EXPECT_EQ(taken.front(), "record 2");
    EXPECT_EQ(taken.back(), "record 31");
    EXPECT_EQ(empty, 1);
}

TEST(LinkInbox, NullOrEmptyAndOverlongDeliveriesQueueAndPostNothing) {
    MessageCounter console;
    CLinkInbox inbox(&console);
    const std::uint8_t byte = 1;
    CLinkInbox::RecordCallback(&inbox, nullptr, 10);
    CLinkInbox::RecordCallback(&inbox, &byte, 0);
    CLinkInbox::StatusCallback(&inbox, nullptr, 0);
    std::vector<std::uint8_t> overlong(CLinkInbox::kSlotSize + 1, 7);
    CLinkInbox::RecordCallback(&inbox, overlong.data(), static_cast<std::uint32_t>(overlong.size()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(console.messages.empty());
    EXPECT_EQ(inbox.Records().Count(), 0u);
    EXPECT_EQ(inbox.Statuses().Count(), 0u);

    // A slot-sized delivery fits exactly.
    overlong.pop_back();
    CLinkInbox::RecordCallback(&inbox, overlong.data(), static_cast<std::uint32_t>(overlong.size()));
    ASSERT_TRUE(inbox.TakeRecord());
    EXPECT_EQ(inbox.CopyLength(), CLinkInbox::kSlotSize);
    EXPECT_EQ(inbox.CopyBuffer()[CLinkInbox::kSlotSize - 1], 7);
}

// The largest record the format allows, 2,097,152 bytes with its header, fits a slot of either
// queue whole.
TEST(LinkInbox, ARecordOfTheLargestLegalSizeIsQueuedWhole) {
    MessageCounter console;
    CLinkInbox inbox(&console);
    std::vector<std::uint8_t> largest(2'097'152);
    ASSERT_EQ(largest.size(), ruskel::kMaxRecordSize);
    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<std::uint8_t>(i * 7 + (i >> 16));
    const auto length = static_cast<std::uint32_t>(largest.size());
    CLinkInbox::RecordCallback(&inbox, largest.data(), length);
    CLinkInbox::StatusCallback(&inbox, largest.data(), length);
    for (const bool status : {false, true}) {
        SCOPED_TRACE(status ? "status queue" : "record queue");
        ASSERT_TRUE(status ? inbox.TakeStatus() : inbox.TakeRecord());
        ASSERT_EQ(inbox.CopyLength(), length);
        EXPECT_EQ(std::memcmp(inbox.CopyBuffer(), largest.data(), length), 0);
    }
}

TEST(LinkInbox, CallbacksFromOtherThreadsArriveInOrderWithOneMessageEach) {
    MessageCounter console;
    CLinkInbox inbox(&console);
    std::thread records([&] {
        for (std::uint32_t i = 0; i < 20; ++i)
            CLinkInbox::RecordCallback(&inbox, reinterpret_cast<const std::uint8_t*>(&i), sizeof i);
    });
    std::thread statuses([&] {
        for (std::uint32_t i = 100; i < 140; ++i)
            CLinkInbox::StatusCallback(&inbox, reinterpret_cast<const std::uint8_t*>(&i), sizeof i);
    });
    records.join();
    statuses.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(console.messages.size(), 60u);
    std::uint32_t nextRecord = 0, nextStatus = 100;
    for (unsigned m : console.messages) {
        const bool isRecord = m == CLinkInbox::WM_LINK_RECORD;
        ASSERT_TRUE(isRecord ? inbox.TakeRecord() : inbox.TakeStatus());
        std::uint32_t value;
        std::memcpy(&value, inbox.CopyBuffer(), sizeof value);
        EXPECT_EQ(value, isRecord ? nextRecord++ : nextStatus++);
    }
}

} // namespace
