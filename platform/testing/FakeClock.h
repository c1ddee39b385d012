#pragma once
// A clock for tests: it stands still at a settable time and records every set, so a test can
// assert what the console's time sync did without touching the machine's clock.

#include "platform/SystemClock.h"

#include <optional>
#include <vector>

class CFakeClock : public ISystemClock {
public:
    // 2024-03-01 12:00:00.000 UTC, a Friday.
    static SystemTime DefaultTime();

    explicit CFakeClock(const SystemTime& now = DefaultTime());

    SystemTime GetSystemTime() const override { return now_; }
    // Records the call whatever it holds; a valid time is then read back (with its dayOfWeek
    // taken from the date, as the real clock does), an invalid one is refused.
    bool SetSystemTime(const SystemTime& time) override;

    // Moves the clock the way time passing would: not recorded as a set.
    void SetNow(const SystemTime& now);
    const std::vector<SystemTime>& SetCalls() const { return sets_; }
    std::size_t SetCount() const { return sets_.size(); }
    std::optional<SystemTime> LastSet() const;
    // Back to the default time with no calls recorded.
    void Reset();

private:
    SystemTime now_;
    std::vector<SystemTime> sets_;
};
