#pragma once
// Installs the test double of every platform service (fake clock, counting alarm sound, scripted
// operator dialogs). The test main calls it first.
void InstallTestDoubles();
