#include "platform/SystemClock.h"

#include <chrono>
#include <ctime>

namespace {

namespace chr = std::chrono;

// What the accessor hands out before anything is installed: a program or test that forgot to
// install a clock must never change the machine's time.
class CReadOnlyClock : public ISystemClock {
public:
    SystemTime GetSystemTime() const override { return platform::ReadRealSystemTime(); }
    bool SetSystemTime(const SystemTime&) override { return false; }
};

std::unique_ptr<ISystemClock>& Installed() {
    static std::unique_ptr<ISystemClock> clock;
    return clock;
}

} // namespace

namespace platform {

ISystemClock& SystemClock() {
    static CReadOnlyClock readOnly;
    auto& installed = Installed();
    return installed ? *installed : readOnly;
}

std::unique_ptr<ISystemClock> InstallSystemClock(std::unique_ptr<ISystemClock> clock) {
    return std::exchange(Installed(), std::move(clock));
}

bool IsValidSystemTime(const SystemTime& t) {
    if (t.year < 1601 || t.year > 30827)
        return false;
    const chr::year_month_day date{chr::year{t.year}, chr::month{t.month}, chr::day{t.day}};
    return date.ok() && t.hour < 24 && t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

std::optional<std::int64_t> ToEpochMs(const SystemTime& t) {
    if (!IsValidSystemTime(t))
        return std::nullopt;
    const chr::sys_days date{chr::year{t.year} / chr::month{t.month} / chr::day{t.day}};
    const auto ms = chr::time_point_cast<chr::milliseconds>(date) + chr::hours{t.hour} +
                    chr::minutes{t.minute} + chr::seconds{t.second} + chr::milliseconds{t.milliseconds};
    return ms.time_since_epoch().count();
}

SystemTime FromEpochMs(std::int64_t ms) {
    const chr::sys_time<chr::milliseconds> instant{chr::milliseconds{ms}};
    const auto days = chr::floor<chr::days>(instant);
    const chr::year_month_day date{days};
    const chr::hh_mm_ss<chr::milliseconds> time{instant - days};
    SystemTime t;
    t.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    t.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    t.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    t.dayOfWeek = static_cast<std::uint16_t>(chr::weekday{days}.c_encoding());
    t.hour = static_cast<std::uint16_t>(time.hours().count());
    t.minute = static_cast<std::uint16_t>(time.minutes().count());
    t.second = static_cast<std::uint16_t>(time.seconds().count());
    t.milliseconds = static_cast<std::uint16_t>(time.subseconds().count());
    return t;
}

QDateTime ToQDateTime(const SystemTime& t) {
    const auto ms = ToEpochMs(t);
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC) : QDateTime();
}

SystemTime FromQDateTime(const QDateTime& dateTime) {
    return FromEpochMs(dateTime.isValid() ? dateTime.toMSecsSinceEpoch() : 0);
}

SystemTime ReadRealSystemTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return FromEpochMs(static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
}

} // namespace platform
