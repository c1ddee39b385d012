#include "ruskel/RecordTime.h"

#include <algorithm>
#include <cmath>

namespace ruskel {

tagRECORDTIME MakeRecordTime(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    const auto day = floor<days>(utc);
    const year_month_day ymd{day};
    const auto dayOfYear = (day - sys_days{ymd.year() / January / 1}).count() + 1;
    const auto sinceMidnight = duration_cast<nanoseconds>(utc - day);
    const auto h = duration_cast<hours>(sinceMidnight);
    const auto m = duration_cast<minutes>(sinceMidnight - h);
    const auto s = duration<double>(sinceMidnight - h - m).count();
    return MakeRecordTime(static_cast<int>(ymd.year()), static_cast<unsigned>(dayOfYear),
                          static_cast<unsigned>(h.count()), static_cast<unsigned>(m.count()), s);
}

tagRECORDTIME MakeRecordTime(int year, unsigned dayOfYear, unsigned hours, unsigned minutes, double seconds) {
    tagRECORDTIME t{};
    t.Year = static_cast<std::uint16_t>(std::clamp(year, 0, 65535));
    t.DayOfYear = static_cast<std::uint16_t>(std::min(dayOfYear, 65535u));
    t.Hours = static_cast<std::uint8_t>(std::min(hours, 255u));
    t.Minutes = static_cast<std::uint8_t>(std::min(minutes, 255u));
    if (!(seconds >= 0.0)) // negative or NaN
        seconds = 0.0;
    float s = static_cast<float>(std::min(seconds, 60.0));
    if (!(s < 60.0f))
        s = std::nextafter(60.0f, 0.0f);
    t.Seconds = s;
    return t;
}

} // namespace ruskel
