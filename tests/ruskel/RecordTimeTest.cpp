#include "ruskel/RecordTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono;

system_clock::time_point Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, long ns = 0) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           duration_cast<system_clock::duration>(nanoseconds{ns});
}

TEST(RecordTime, FromUtc) {
    struct Case {
        const char* name;
        system_clock::time_point utc;
        unsigned year, dayOfYear, hours, minutes;
        float seconds;
    };
    const Case cases[] = {
        {"epoch", Utc(1970, 1, 1, 0, 0, 0), 1970, 1, 0, 0, 0.0f},
        {"leap day", Utc(2024, 2, 29, 12, 34, 56, 500'000'000), 2024, 60, 12, 34, 56.5f},
        {"last day of a leap year", Utc(2024, 12, 31, 23, 59, 59, 250'000'000), 2024, 366, 23, 59, 59.25f},
        {"1 March of a common year", Utc(2023, 3, 1, 6, 7, 8), 2023, 60, 6, 7, 8.0f},
        {"before the epoch", Utc(1969, 12, 31, 23, 59, 30), 1969, 365, 23, 59, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tagRECORDTIME t = ruskel::MakeRecordTime(c.utc);
        EXPECT_EQ(t.Year, c.year);
        EXPECT_EQ(t.DayOfYear, c.dayOfYear);
        EXPECT_EQ(t.Hours, c.hours);
        EXPECT_EQ(t.Minutes, c.minutes);
        EXPECT_FLOAT_EQ(t.Seconds, c.seconds);
    }
}

// Readers take whole seconds from this field: a float rounded up to 60 would name a second that
// does not exist, and must not be stored.
TEST(RecordTime, SecondsStayBelowSixty) {
    const tagRECORDTIME late = ruskel::MakeRecordTime(Utc(2023, 12, 31, 23, 59, 59, 999'999'999));
    EXPECT_EQ(late.DayOfYear, 365);
    EXPECT_EQ(late.Hours, 23);
    EXPECT_EQ(late.Minutes, 59);
    EXPECT_LT(late.Seconds, 60.0f);
    EXPECT_GT(late.Seconds, 59.99f);

    for (const double s : {59.99999999, 60.0, 75.0}) {
        const float got = ruskel::MakeRecordTime(2024, 1, 0, 0, s).Seconds;
        EXPECT_LT(got, 60.0f) << s;
        EXPECT_GT(got, 59.99f) << s;
    }
    EXPECT_EQ(ruskel::MakeRecordTime(2024, 1, 0, 0, -1.0).Seconds, 0.0f);
    EXPECT_EQ(ruskel::MakeRecordTime(2024, 1, 0, 0, std::nan("")).Seconds, 0.0f);
}

} // namespace
