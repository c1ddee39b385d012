#include "platform/testing/FakeClock.h"

SystemTime CFakeClock::DefaultTime() {
    return platform::FromEpochMs(1709294400000);
}

CFakeClock::CFakeClock(const SystemTime& now) {
    SetNow(now);
}

bool CFakeClock::SetSystemTime(const SystemTime& time) {
    sets_.push_back(time);
    const auto ms = platform::ToEpochMs(time);
    if (!ms)
        return false;
    now_ = platform::FromEpochMs(*ms);
    return true;
}

void CFakeClock::SetNow(const SystemTime& now) {
    const auto ms = platform::ToEpochMs(now);
    now_ = ms ? platform::FromEpochMs(*ms) : now;
}

std::optional<SystemTime> CFakeClock::LastSet() const {
    if (sets_.empty())
        return std::nullopt;
    return sets_.back();
}

void CFakeClock::Reset() {
    sets_.clear();
    SetNow(DefaultTime());
}
