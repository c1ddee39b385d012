#pragma once
// Record time stamps from UTC clock readings.

#include "ruskel/ZorvFormat.h"

#include <chrono>

namespace ruskel {

// The record time of a UTC instant: calendar year, day of the year from 1, hours, minutes, and the
// seconds of the minute with their fraction. Seconds never come out as 60: a value that float
// would round up to 60 is held just below it, so readers that take whole seconds stay in range.
// Years outside 0 to 65535 are clamped.
tagRECORDTIME MakeRecordTime(std::chrono::system_clock::time_point utc);

// The same from broken-down fields; dayOfYear counts from 1.
tagRECORDTIME MakeRecordTime(int year, unsigned dayOfYear, unsigned hours, unsigned minutes, double seconds);

} // namespace ruskel
