#include "platform/testing/TestDoubles.h"

#include <gtest/gtest.h>

namespace {

// The test main must have put the doubles in: any other clock could change the machine's time.
TEST(TestDoubles, AreInstalledAndResetTogether) {
    CFakeClock& clock = platform::testing::FakeClock();
    CCountingSound& sound = platform::testing::Sound();
    CDialogScript& script = platform::testing::DialogScript();
    EXPECT_EQ(&platform::SystemClock(), &clock);
    EXPECT_EQ(&platform::AlarmSound(), &sound);
    EXPECT_EQ(&platform::OperatorDialogs(), &script);

    platform::SystemClock().SetSystemTime(platform::FromEpochMs(0));
    platform::AlarmSound().PlayAsync("x");
    script.QueueColourAnswer(1u);
    platform::OperatorDialogs().MessageBox(nullptr, "asked", {}, MB_OK);

    platform::testing::ResetTestDoubles();
    EXPECT_EQ(clock.SetCount(), 0u);
    EXPECT_EQ(clock.GetSystemTime(), CFakeClock::DefaultTime());
    EXPECT_EQ(sound.PlayCount(), 0);
    EXPECT_TRUE(script.Calls().empty());
    EXPECT_EQ(script.PendingAnswers(), 0u);
}

TEST(TestDoubles, ResetSkipsAServiceATestHasSwappedOut) {
    auto fake = platform::InstallSystemClock(nullptr);
    platform::testing::ResetTestDoubles(); // must not throw for the read-only clock
    EXPECT_THROW(platform::testing::FakeClock(), std::bad_cast);
    platform::InstallSystemClock(std::move(fake));
    EXPECT_NO_THROW(platform::testing::FakeClock());
}

} // namespace
