#include "link/LinkInbox.h"
#include "platform/Wnd.h"
#include "ruskel/ZorvFormat.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lane = CLinkInbox::Lane;
using SteadyClock = std::chrono::steady_clock;

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

void DeliverNumber(CLinkInbox& inbox, Lane lane, std::uint32_t n) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&n);
    if (lane == Lane::Records)
        CLinkInbox::RecordCallback(&inbox, bytes, sizeof n);
    else
        CLinkInbox::StatusCallback(&inbox, bytes, sizeof n);
}

// The console window's stand-in. Without a handler it only counts the messages; with one it runs
// a turn per message as the console does, taking each entry and handing its copy to `routed`.
class InboxWindow : public CWnd {
public:
    CLinkInbox inbox{this};
    std::vector<unsigned> messages;
    bool runTurns = false;
    int maxEntries = 30;
    std::chrono::microseconds budget{15'000};
    std::function<void(Lane, const std::string&)> routed; // after each take, when set

    void OnMessage(unsigned m, WPARAM, LPARAM) override {
        messages.push_back(m);
        if (!runTurns)
            return;
        const Lane lane = m == CLinkInbox::WM_LINK_RECORD ? Lane::Records : Lane::Statuses;
        inbox.Turn(lane, maxEntries, budget, [&] {
            if (!(lane == Lane::Records ? inbox.TakeRecord() : inbox.TakeStatus()))
                return false;
            taken[lane == Lane::Records ? 0 : 1].emplace_back(
                reinterpret_cast<const char*>(inbox.CopyBuffer()), inbox.CopyLength());
            if (routed)
                routed(lane, taken[lane == Lane::Records ? 0 : 1].back());
            return true;
        });
    }
    std::vector<std::string> taken[2]; // records, statuses

    std::vector<std::uint32_t> Numbers(Lane lane) const {
        std::vector<std::uint32_t> numbers;
        for (const std::string& entry : taken[lane == Lane::Records ? 0 : 1]) {
            std::uint32_t n = 0;
            std::memcpy(&n, entry.data(), std::min(entry.size(), sizeof n));
            numbers.push_back(n);
        }
        return numbers;
    }
};

// Thirty-one records before the UI thread runs: one message, and the turn it starts routes the
// newest thirty, oldest first.
TEST(LinkInbox, ThirtyOneRecordsBeforeTheUiThreadRunsPostOneMessageAndKeepTheLastThirty) {
    InboxWindow window;
    for (int i = 1; i <= 31; ++i) {
        const std::string record = "record " + std::to_string(i);
        CLinkInbox::RecordCallback(&window.inbox, Bytes(record), static_cast<std::uint32_t>(record.size()));
    }
    EXPECT_EQ(window.inbox.Records().Count(), 30u);
    EXPECT_TRUE(window.inbox.Posted(Lane::Records));
    window.runTurns = true;
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages, std::vector<unsigned>{CLinkInbox::WM_LINK_RECORD});
    ASSERT_EQ(window.taken[0].size(), 30u);
    EXPECT_EQ(window.taken[0].front(), "record 2");
    EXPECT_EQ(window.taken[0].back(), "record 31");
    EXPECT_FALSE(window.inbox.Posted(Lane::Records));

    // Emptied, the next delivery posts again.
    CLinkInbox::RecordCallback(&window.inbox, Bytes("record 32"), 9);
    EXPECT_TRUE(window.inbox.Posted(Lane::Records));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(window.taken[0].back(), "record 32");
}

TEST(LinkInbox, NullOrEmptyAndOverlongDeliveriesQueueAndPostNothing) {
    InboxWindow window;
    CLinkInbox& inbox = window.inbox;
    const std::uint8_t byte = 1;
    CLinkInbox::RecordCallback(&inbox, nullptr, 10);
    CLinkInbox::RecordCallback(&inbox, &byte, 0);
    CLinkInbox::StatusCallback(&inbox, nullptr, 0);
    std::vector<std::uint8_t> overlong(CLinkInbox::kSlotSize + 1, 7);
    CLinkInbox::RecordCallback(&inbox, overlong.data(), static_cast<std::uint32_t>(overlong.size()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.messages.empty());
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
    InboxWindow window;
    CLinkInbox& inbox = window.inbox;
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

// Two threads deliver while the UI thread runs: a message per lane at a time, never one per
// entry, and every entry taken in the order it came.
TEST(LinkInbox, CallbacksFromOtherThreadsArriveInOrderWithAtMostOneMessageWaitingPerLane) {
    InboxWindow window;
    std::thread records([&] {
        for (std::uint32_t i = 0; i < 20; ++i)
            DeliverNumber(window.inbox, Lane::Records, i);
    });
    std::thread statuses([&] {
        for (std::uint32_t i = 100; i < 140; ++i)
            DeliverNumber(window.inbox, Lane::Statuses, i);
    });
    records.join();
    statuses.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.messages.size(), 2u) << "one message per lane while nothing was taken";

    window.runTurns = true;
    for (const Lane lane : {Lane::Records, Lane::Statuses}) { // the first messages were only counted
        window.inbox.BeginTurn(lane);
        window.inbox.EndTurn(lane);
    }
    EXPECT_TRUE(test_support::WaitFor(
        [&] { return !window.inbox.Waiting(Lane::Records) && !window.inbox.Waiting(Lane::Statuses); }));
    auto expected = [](std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t n = from; n < to; ++n)
            v.push_back(n);
        return v;
    };
    EXPECT_EQ(window.Numbers(Lane::Records), expected(0, 20));
    EXPECT_EQ(window.Numbers(Lane::Statuses), expected(100, 140));

    // Now while the UI thread runs: what is routed is in order, up to the last delivery.
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (std::uint32_t i = 20; i < 3000; ++i) {
            DeliverNumber(window.inbox, Lane::Records, i);
            if (i % 4 == 0)
                DeliverNumber(window.inbox, Lane::Statuses, 140 + i);
        }
        done = true;
    });
    EXPECT_TRUE(test_support::WaitFor([&] {
        return done && !window.inbox.Waiting(Lane::Records) && !window.inbox.Waiting(Lane::Statuses);
    }));
    producer.join();
    QCoreApplication::processEvents();
    for (const Lane lane : {Lane::Records, Lane::Statuses}) {
        SCOPED_TRACE(lane == Lane::Records ? "records" : "statuses");
        const auto numbers = window.Numbers(lane);
        for (std::size_t i = 1; i < numbers.size(); ++i)
            ASSERT_LT(numbers[i - 1], numbers[i]) << "in order, at " << i;
        EXPECT_EQ(numbers.back(), lane == Lane::Records ? 2999u : 140u + 2996u) << "the last one arrives";
    }
    EXPECT_LT(window.messages.size(), 2u + 3000u + 750u) << "not one message per entry";
}

// A turn ends after maxEntries, after its time budget (but routes at least one), or when the
// route refuses; whatever is left waits for the message it posts again.
TEST(LinkInbox, TurnIsBoundedAndPostsAgainForWhatIsLeft) {
    struct Case {
        const char* what;
        int maxEntries;
        std::chrono::microseconds budget;
        std::chrono::microseconds perEntry; // how long routing one entry takes
        int refuseAfter;                    // the route refuses from this entry on; -1 never
        int routed;                         // by the first turn
        bool postedAgain;
    };
    const Case cases[] = {
        {"everything fits", 30, std::chrono::microseconds(1'000'000), {}, -1, 12, false},
        {"count", 5, std::chrono::microseconds(1'000'000), {}, -1, 5, true},
        {"time", 30, std::chrono::microseconds(1), std::chrono::microseconds(200), -1, 1, true},
        {"refused", 30, std::chrono::microseconds(1'000'000), {}, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InboxWindow window;
        for (std::uint32_t i = 0; i < 12; ++i)
            DeliverNumber(window.inbox, Lane::Records, i);
        int calls = 0;
        const int routed = window.inbox.Turn(Lane::Records, c.maxEntries, c.budget, [&] {
            if (calls++ == c.refuseAfter)
                return false;
            const auto until = SteadyClock::now() + c.perEntry;
            while (SteadyClock::now() < until) {
            }
            return window.inbox.TakeRecord();
        });
        EXPECT_EQ(routed, c.routed);
        EXPECT_EQ(window.inbox.Records().Count(), 12u - static_cast<std::uint32_t>(c.routed));
        EXPECT_EQ(window.inbox.Posted(Lane::Records), c.postedAgain);
        QCoreApplication::processEvents();
        // The delivery's message (only counted here: the turn above stands for its handling),
        // and the one posted again.
        EXPECT_EQ(window.messages.size(), c.postedAgain ? 2u : 1u);
    }
}

// A route that runs a nested event loop (a modal box on a status message) lets the entries that
// follow be handled inside it, still in order, and the outer turn goes on after it.
TEST(LinkInbox, NestedEventLoopInsideARouteKeepsTheOrder) {
    InboxWindow window;
    window.runTurns = true;
    bool nested = false;
    window.routed = [&](Lane, const std::string& entry) {
        std::uint32_t n = 0;
        std::memcpy(&n, entry.data(), sizeof n);
        if (n == 2 && !nested) {
            nested = true;
            for (std::uint32_t i = 10; i < 15; ++i) // arriving while the box is up
                DeliverNumber(window.inbox, Lane::Statuses, i);
            QCoreApplication::processEvents();
        }
    };
    for (std::uint32_t i = 0; i < 5; ++i)
        DeliverNumber(window.inbox, Lane::Statuses, i);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Numbers(Lane::Statuses),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 10, 11, 12, 13, 14}));
    EXPECT_FALSE(window.inbox.Posted(Lane::Statuses));
}

// A producer far faster than the UI thread can route: the event loop still runs its timers at
// their period, and the entries that are routed are the newest, in order.
TEST(LinkInbox, FloodOfSlowRecordsLeavesTimersTheirTurn) {
    InboxWindow window;
    window.runTurns = true;
    window.routed = [](Lane, const std::string&) { // 1 ms of drawing per record
        const auto until = SteadyClock::now() + std::chrono::milliseconds(1);
        while (SteadyClock::now() < until) {
        }
    };
    std::atomic<bool> stop{false};
    std::thread plc([&] {
        for (std::uint32_t i = 0; !stop; ++i) {
            DeliverNumber(window.inbox, Lane::Records, i);
            std::this_thread::sleep_for(std::chrono::microseconds(20)); // tens of thousands a second
        }
    });
    QTimer clock;
    std::vector<SteadyClock::time_point> ticks;
    QObject::connect(&clock, &QTimer::timeout, [&] { ticks.push_back(SteadyClock::now()); });
    clock.start(50);
    const auto start = SteadyClock::now();
    test_support::ProcessEventsFor(1000);
    stop = true;
    plc.join();
    clock.stop();

    ASSERT_GE(ticks.size(), 10u) << "the timer starved";
    std::chrono::steady_clock::duration longest = ticks.front() - start;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        longest = std::max(longest, ticks[i] - ticks[i - 1]);
    EXPECT_LT(longest, std::chrono::milliseconds(300));
    const auto numbers = window.Numbers(Lane::Records);
    ASSERT_GT(numbers.size(), 100u) << "records are still routed";
    for (std::size_t i = 1; i < numbers.size(); ++i)
        ASSERT_LT(numbers[i - 1], numbers[i]);
    EXPECT_LT(window.messages.size(), numbers.size()) << "turns, not a message per record";
}

} // namespace
