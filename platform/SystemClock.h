#pragma once
// The computer's clock in UTC. The console reads it for its read-outs and, with time sync on, sets
// the time of day from record times. Every caller goes through the installed ISystemClock so that
// nothing but the executable can reach the real setter: the executable installs CRealClock
// (platform/os), the test main a fake, and with nothing installed the clock reads the real time
// and refuses every set.

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <optional>

// UTC broken down the way the console's time sync edits it (hour, minute and second replaced,
// the rest kept).
struct SystemTime {
    std::uint16_t year = 1970;
    std::uint16_t month = 1;     // 1..12
    std::uint16_t dayOfWeek = 4; // 0 Sunday .. 6 Saturday
    std::uint16_t day = 1;       // 1..31
    std::uint16_t hour = 0;      // 0..23
    std::uint16_t minute = 0;    // 0..59
    std::uint16_t second = 0;    // 0..59
    std::uint16_t milliseconds = 0;

    bool operator==(const SystemTime&) const = default;
};

class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    virtual SystemTime GetSystemTime() const = 0;
    // True when the clock took the time. dayOfWeek is ignored (it follows from the date); a time
    // that fails IsValidSystemTime is refused.
    virtual bool SetSystemTime(const SystemTime& time) = 0;
};

namespace platform {

// The installed clock, or the read-only real clock when none is installed.
ISystemClock& SystemClock();
// Installs clock (nullptr goes back to the read-only clock) and hands back the previous one.
std::unique_ptr<ISystemClock> InstallSystemClock(std::unique_ptr<ISystemClock> clock);

// Years 1601..30827, a date that exists, hour, minute, second and milliseconds in range.
// dayOfWeek is not checked.
bool IsValidSystemTime(const SystemTime& time);
// Milliseconds since 1970-01-01 00:00:00 UTC; nullopt for an invalid time.
std::optional<std::int64_t> ToEpochMs(const SystemTime& time);
// dayOfWeek is filled in. Meant for instants inside the valid years.
SystemTime FromEpochMs(std::int64_t ms);
// A UTC QDateTime; an invalid QDateTime for an invalid time.
QDateTime ToQDateTime(const SystemTime& time);
// Converted to UTC first. An invalid QDateTime gives the epoch.
SystemTime FromQDateTime(const QDateTime& dateTime);
// The machine's current UTC time (CLOCK_REALTIME). Reading is harmless, so it lives here.
SystemTime ReadRealSystemTime();

} // namespace platform
