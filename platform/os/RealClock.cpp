#include "platform/os/RealClock.h"

#include <ctime>

SystemTime CRealClock::GetSystemTime() const {
    return platform::ReadRealSystemTime();
}

bool CRealClock::SetSystemTime(const SystemTime& time) {
    const auto ms = platform::ToEpochMs(time);
    if (!ms)
        return false;
    timespec ts{};
    // Floor division, so an instant before 1970 still gets 0 <= tv_nsec < 1e9.
    const std::int64_t seconds = *ms / 1000 - (*ms % 1000 < 0 ? 1 : 0);
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(*ms - seconds * 1000) * 1'000'000;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}
