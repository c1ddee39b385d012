// The queue in front of each console's link.

#include "sim/OutQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vesksim::COutQueue;

void Push(COutQueue& q, const std::string& text, int stream, bool status = false) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (status) {
        ASSERT_TRUE(q.PushStatus(bytes, text.size()));
    } else {
        ASSERT_TRUE(q.PushRecord(bytes, text.size(), stream));
    }
}

std::vector<std::string> Drain(COutQueue& q) {
    q.CloseAfterDrain();
    std::vector<std::string> out;
    std::vector<std::uint8_t> bytes;
    bool status = false;
    while (q.Pop(bytes, status)) {
        out.emplace_back(bytes.begin(), bytes.end());
        out.back().insert(0, status ? "s:" : "r:");
        q.Done();
    }
    return out;
}

TEST(OutQueue, PurgeKeepsTheOtherStreamsInOrderAcrossTheWrap) {
    COutQueue q(6, 4);
    // Move the ring's head so that the kept records wrap past its end.
    Push(q, "x", 0);
    Push(q, "y", 0);
    Push(q, "z", 0);
    std::vector<std::uint8_t> bytes;
    bool status = false;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.Pop(bytes, status));
        q.Done();
    }
    for (const char* r : {"a1", "b1", "a2", "b2", "a3", "b3"}) {
        Push(q, r, r[0] == 'a' ? 1 : 2);
    }
    const auto* extra = reinterpret_cast<const std::uint8_t*>("c");
    EXPECT_FALSE(q.PushRecord(extra, 1, 3)) << "full: the record is dropped";
    q.Purge(1);
    EXPECT_EQ(q.Records(), 3u);
    Push(q, "c1", 3);
    Push(q, "report", -1, true);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"s:report", "r:b1", "r:b2", "r:b3", "r:c1"}));
}

TEST(OutQueue, PurgeOfEveryStreamLeavesTheStatuses) {
    COutQueue q;
    Push(q, "r", 1);
    Push(q, "alarm", -1, true);
    q.Purge(-1);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"s:alarm"}));
}

TEST(OutQueue, CloseEndsPopAndRefusesMore) {
    COutQueue q;
    Push(q, "r", 1);
    q.Close();
    std::vector<std::uint8_t> bytes;
    bool status = false;
    EXPECT_FALSE(q.Pop(bytes, status));
    const auto* b = reinterpret_cast<const std::uint8_t*>("s");
    EXPECT_FALSE(q.PushStatus(b, 1));
    EXPECT_TRUE(q.WaitIdle(std::chrono::milliseconds(0)));
}

} // namespace
