#pragma once
// Installs the test double of every platform service (fake clock, counting alarm sound, scripted
// operator dialogs). The test main calls it first, before QApplication and before any test.
// Every double is reset at the start of each test, so a test starts from the default time, no
// plays, no recorded dialogs and no queued answers.

#include "platform/testing/CountingSound.h"
#include "platform/testing/DialogScript.h"
#include "platform/testing/FakeClock.h"

void InstallTestDoubles();

namespace platform::testing {

// The installed doubles. Throws std::bad_cast when a test has swapped a service for something
// else and not put it back.
CFakeClock& FakeClock();
CCountingSound& Sound();
CDialogScript& DialogScript();

void ResetTestDoubles();

} // namespace platform::testing
