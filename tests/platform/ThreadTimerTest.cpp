#include "platform/ThreadTimer.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <string>

namespace {

using test_support::WaitFor;

TEST(ThreadTimer, TicksOnTheUiThreadUntilStopped) {
    CThreadTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.Interval(), 0u);
    timer.Stop(); // harmless when not running

    int ticks = 0;
    bool offThread = false;
    timer.Start(10, [&] {
        ++ticks;
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    });
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.Interval(), 10u);
    ASSERT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_FALSE(offThread);

    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.Interval(), 0u);
    const int stoppedAt = ticks;
    EXPECT_FALSE(WaitFor([&] { return ticks > stoppedAt; }, 100));
}

TEST(ThreadTimer, StartWhileRunningReplacesIntervalAndHandler) {
    CThreadTimer timer;
    int first = 0, second = 0;
    timer.Start(10, [&] { ++first; });
    timer.Start(15, [&] { ++second; });
    EXPECT_EQ(timer.Interval(), 15u);
    ASSERT_TRUE(WaitFor([&] { return second >= 3; }));
    EXPECT_EQ(first, 0);
}

TEST(ThreadTimer, StopRestartOrDestroyInsideATickIsSafe) {
    // Stop inside the tick: no tick after it.
    CThreadTimer stopping;
    int ticks = 0;
    stopping.Start(5, [&] {
        if (++ticks == 3)
            stopping.Stop();
    });
    ASSERT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_FALSE(WaitFor([&] { return ticks > 3; }, 100));
    EXPECT_FALSE(stopping.IsRunning());

    // Restart inside the tick: the running handler's captures outlive its replacement.
    CThreadTimer restarting;
    const std::string name(64, 'x'); // on the heap, so a freed capture shows under the sanitizers
    std::string seenAfterRestart;
    int later = 0;
    restarting.Start(5, [&, copy = name] {
        restarting.Start(5, [&] { ++later; });
        seenAfterRestart = copy;
    });
    ASSERT_TRUE(WaitFor([&] { return later >= 2; }));
    EXPECT_EQ(seenAfterRestart, name);

    // Destroyed inside its own tick: no further tick, nothing touched after.
    auto owned = std::make_unique<CThreadTimer>();
    int ownedTicks = 0;
    owned->Start(5, [&] {
        ++ownedTicks;
        owned.reset();
    });
    ASSERT_TRUE(WaitFor([&] { return owned == nullptr; }));
    EXPECT_FALSE(WaitFor([&] { return ownedTicks > 1; }, 100));
}

} // namespace
