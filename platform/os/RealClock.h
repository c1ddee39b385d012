#pragma once
// The machine's clock. Setting it needs the right to change the system time; without it the set
// fails quietly, as the console's time sync expects. Linked into the executable only.

#include "platform/SystemClock.h"

class CRealClock : public ISystemClock {
public:
    SystemTime GetSystemTime() const override;
    bool SetSystemTime(const SystemTime& time) override;
};
