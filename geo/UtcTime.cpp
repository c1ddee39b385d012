#include "geo/UtcTime.h"

#include <cmath>
#include <limits>

namespace geo {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), after H. Hinnant's
// days_from_civil.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double FromDays(long long days, int hours, int minutes, double seconds) {
    if (!std::isfinite(seconds)) {
        return kNaN;
    }
    return static_cast<double>(days) * 86400.0 + hours * 3600.0 + minutes * 60.0 + seconds;
}

} // namespace

double UtcSeconds(int year, int dayOfYear, int hours, int minutes, double seconds) {
    if (year < 1 || year > 9999) {
        return kNaN;
    }
    return FromDays(DaysFromCivil(year, 1, 1) + dayOfYear - 1, hours, minutes, seconds);
}

double UtcSecondsFromDate(int year, int month, int day, int hours, int minutes, double seconds) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) {
        return kNaN;
    }
    return FromDays(DaysFromCivil(year, static_cast<unsigned>(month), 1) + day - 1, hours, minutes, seconds);
}

} // namespace geo
