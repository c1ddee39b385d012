#include "platform/testing/TestDoubles.h"

#include <gtest/gtest.h>

namespace {

class CResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::testing::ResetTestDoubles(); }
};

} // namespace

void InstallTestDoubles() {
    platform::InstallSystemClock(std::make_unique<CFakeClock>());
    platform::InstallAlarmSound(std::make_unique<CCountingSound>());
    platform::InstallOperatorDialogs(std::make_unique<CDialogScript>());
    static bool listening = false;
    if (!listening) {
        // gtest owns the listener once appended.
        ::testing::UnitTest::GetInstance()->listeners().Append(new CResetBetweenTests);
        listening = true;
    }
}

namespace platform::testing {

CFakeClock& FakeClock() {
    return dynamic_cast<CFakeClock&>(platform::SystemClock());
}
CCountingSound& Sound() {
    return dynamic_cast<CCountingSound&>(platform::AlarmSound());
}
CDialogScript& DialogScript() {
    return dynamic_cast<CDialogScript&>(platform::OperatorDialogs());
}

void ResetTestDoubles() {
    // Runs between tests too, so a service a test has swapped out is skipped, not an error.
    if (auto* clock = dynamic_cast<CFakeClock*>(&platform::SystemClock()))
        clock->Reset();
    if (auto* sound = dynamic_cast<CCountingSound*>(&platform::AlarmSound()))
        sound->Reset();
    if (auto* script = dynamic_cast<CDialogScript*>(&platform::OperatorDialogs()))
        script->Reset();
}

} // namespace platform::testing
