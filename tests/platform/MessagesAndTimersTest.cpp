#include "platform/Wnd.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using test_support::ProcessEventsFor;
using test_support::WaitFor;

class Recorder : public CWnd {
public:
    struct Msg {
        unsigned id;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Msg> messages;
    std::vector<unsigned> ticks;
    void OnMessage(unsigned m, WPARAM w, LPARAM l) override { messages.push_back({m, w, l}); }
    void OnTimer(unsigned id) override { ticks.push_back(id); }
};

TEST(WindowMessages, PostedFromOtherThreadsArriveInOrderOnTheUiThread) {
    Recorder window;
    std::thread worker([&] {
        for (unsigned i = 0; i < 200; ++i)
            PostMessage(&window, WM_APP + 4, i, -static_cast<LPARAM>(i));
    });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return window.messages.size() == 200; }));
    for (unsigned i = 0; i < 200; ++i) {
        EXPECT_EQ(window.messages[i].id, WM_APP + 4);
        EXPECT_EQ(window.messages[i].w, i);
        EXPECT_EQ(window.messages[i].l, -static_cast<LPARAM>(i));
    }
}

TEST(WindowMessages, NullTargetIsRefusedAndDestroyedTargetDropsItsQueue) {
    EXPECT_FALSE(PostMessage(nullptr, WM_APP));
    auto* window = new Recorder;
    PostMessage(window, WM_APP + 1);
    delete window; // the queued message goes with it; processing must not touch the dead window
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(WindowTimers, SetReplacesKillStopsAndTicksCarryTheId) {
    Recorder window;
    window.SetTimer(3, 10);
    window.SetTimer(3, 20); // replaces, does not add a second timer
    EXPECT_TRUE(window.IsTimerRunning(3));
    window.SetTimer(7, 10);
    ASSERT_TRUE(WaitFor([&] {
        int threes = 0, sevens = 0;
        for (unsigned id : window.ticks)
            (id == 3 ? threes : sevens) += 1;
        return threes >= 2 && sevens >= 2;
    }));
    EXPECT_TRUE(window.KillTimer(3));
    EXPECT_FALSE(window.KillTimer(3));
    EXPECT_FALSE(window.IsTimerRunning(3));
    window.ticks.clear();
    ASSERT_TRUE(WaitFor([&] { return window.ticks.size() >= 3; }));
    for (unsigned id : window.ticks)
        EXPECT_EQ(id, 7u);
}

TEST(WindowTimers, SettingATimerAgainTakesTheNewInterval) {
    Recorder window;
    EXPECT_EQ(window.TimerInterval(3), 0u);
    window.SetTimer(3, 10);
    EXPECT_EQ(window.TimerInterval(3), 10u);
    window.SetTimer(3, 60'000);
    EXPECT_EQ(window.TimerInterval(3), 60'000u);
    // A timer left at its first 10 ms would have ticked many times by now.
    ProcessEventsFor(80);
    EXPECT_TRUE(window.ticks.empty());
    window.SetTimer(3, 5);
    ASSERT_TRUE(WaitFor([&] { return window.ticks.size() >= 3; }));
    window.KillTimer(3);
    EXPECT_EQ(window.TimerInterval(3), 0u);
}

class SelfKilling : public CWnd {
public:
    int ticks = 0;
    void OnTimer(unsigned id) override {
        ++ticks;
        KillTimer(id);
    }
};

TEST(WindowTimers, KillInsideItsOwnTickIsSafeAndFinal) {
    SelfKilling window;
    window.SetTimer(2, 5);
    ASSERT_TRUE(WaitFor([&] { return window.ticks == 1; }));
    ProcessEventsFor(60);
    EXPECT_EQ(window.ticks, 1);
}

} // namespace
