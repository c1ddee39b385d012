#pragma once
// Record and ping times as seconds since 1970-01-01 UTC, the one time scale of geo/.

namespace geo {

// From a calendar year, the day of that year counted from 1, and the time of day. Days beyond
// the year's end run on into the next year. NaN when the year is outside 1 to 9999 or a field is
// not finite.
double UtcSeconds(int year, int dayOfYear, int hours, int minutes, double seconds);

// The same from a calendar date (month and day from 1), as XTF pings carry it.
double UtcSecondsFromDate(int year, int month, int day, int hours, int minutes, double seconds);

} // namespace geo
