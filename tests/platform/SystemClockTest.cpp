#include "platform/SystemClock.h"
#include "platform/testing/TestDoubles.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

SystemTime Time(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int dow = 0) {
    SystemTime t;
    t.year = static_cast<std::uint16_t>(y);
    t.month = static_cast<std::uint16_t>(mo);
    t.day = static_cast<std::uint16_t>(d);
    t.hour = static_cast<std::uint16_t>(h);
    t.minute = static_cast<std::uint16_t>(mi);
    t.second = static_cast<std::uint16_t>(s);
    t.milliseconds = static_cast<std::uint16_t>(ms);
    t.dayOfWeek = static_cast<std::uint16_t>(dow);
    return t;
}

struct EpochCase {
    std::int64_t ms;
    SystemTime time;
};

TEST(SystemTimeConversion, EpochAndQDateTimeRoundTripWithDayOfWeek) {
    const EpochCase cases[] = {
        {0, Time(1970, 1, 1, 0, 0, 0, 0, 4)},
        {-1, Time(1969, 12, 31, 23, 59, 59, 999, 3)},
        {951782400000, Time(2000, 2, 29, 0, 0, 0, 0, 2)},
        {1709294400123, Time(2024, 3, 1, 12, 0, 0, 123, 5)},
        {2147483648000, Time(2038, 1, 19, 3, 14, 8, 0, 2)},
        {4107542400000, Time(2100, 3, 1, 0, 0, 0, 0, 1)}, // 2100 is not a leap year
        {-11644473600000, Time(1601, 1, 1, 0, 0, 0, 0, 1)},
        {253402300799999, Time(9999, 12, 31, 23, 59, 59, 999, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(platform::FromEpochMs(c.ms), c.time);
        EXPECT_EQ(platform::ToEpochMs(c.time), c.ms);
        const QDateTime q = platform::ToQDateTime(c.time);
        EXPECT_EQ(q.timeSpec(), Qt::UTC);
        EXPECT_EQ(q.toMSecsSinceEpoch(), c.ms);
        EXPECT_EQ(q.date().dayOfWeek() % 7, c.time.dayOfWeek);
        EXPECT_EQ(platform::FromQDateTime(q), c.time);
    }
}

TEST(SystemTimeConversion, QDateTimeInAnotherZoneIsTakenAsUtc) {
    const QDateTime plusTwo(QDate(2024, 3, 1), QTime(14, 0, 0, 123), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(platform::FromQDateTime(plusTwo), Time(2024, 3, 1, 12, 0, 0, 123, 5));
    EXPECT_EQ(platform::FromQDateTime(QDateTime()), Time(1970, 1, 1, 0, 0, 0, 0, 4));
}

TEST(SystemTimeConversion, InvalidTimesAreRefusedAndDayOfWeekIsIgnored) {
    const SystemTime invalid[] = {
        Time(2023, 2, 29),          Time(2024, 2, 30),
        Time(2024, 4, 31),          Time(2024, 0, 1),
        Time(2024, 13, 1),          Time(2024, 1, 0),
        Time(2024, 1, 1, 24),       Time(2024, 1, 1, 0, 60),
        Time(2024, 1, 1, 0, 0, 60), Time(2024, 1, 1, 0, 0, 0, 1000),
        Time(1600, 12, 31),         Time(30828, 1, 1),
    };
    for (const auto& t : invalid) {
        SCOPED_TRACE(testing::PrintToString(
            std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds}));
        EXPECT_FALSE(platform::IsValidSystemTime(t));
        EXPECT_FALSE(platform::ToEpochMs(t).has_value());
        EXPECT_FALSE(platform::ToQDateTime(t).isValid());
    }
    // A wrong day of the week does not make a time invalid: setting a clock recomputes it.
    EXPECT_EQ(platform::ToEpochMs(Time(2024, 2, 29, 0, 0, 0, 0, 6)), 1709164800000);
}

TEST(FakeClock, RecordsEverySetAndReadsBackValidOnes) {
    CFakeClock clock;
    EXPECT_EQ(clock.GetSystemTime(), CFakeClock::DefaultTime());
    EXPECT_EQ(clock.SetCount(), 0u);
    EXPECT_FALSE(clock.LastSet().has_value());

    // The console's time sync: date kept, time of day from the record.
    SystemTime synced = clock.GetSystemTime();
    synced.hour = 7;
    synced.minute = 8;
    synced.second = 9;
    synced.dayOfWeek = 0; // wrong on purpose: the date says Friday
    EXPECT_TRUE(clock.SetSystemTime(synced));
    EXPECT_EQ(clock.SetCount(), 1u);
    EXPECT_EQ(clock.LastSet(), synced);
    EXPECT_EQ(clock.GetSystemTime(), Time(2024, 3, 1, 7, 8, 9, 0, 5));

    const SystemTime bad = Time(2024, 2, 30, 1);
    EXPECT_FALSE(clock.SetSystemTime(bad));
    EXPECT_EQ(clock.SetCount(), 2u);
    EXPECT_EQ(clock.LastSet(), bad);
    EXPECT_EQ(clock.GetSystemTime(), Time(2024, 3, 1, 7, 8, 9, 0, 5));

    clock.SetNow(Time(2030, 1, 1));
    EXPECT_EQ(clock.SetCount(), 2u);
    EXPECT_EQ(clock.GetSystemTime(), Time(2030, 1, 1, 0, 0, 0, 0, 2));

    clock.Reset();
    EXPECT_EQ(clock.SetCount(), 0u);
    EXPECT_EQ(clock.GetSystemTime(), CFakeClock::DefaultTime());
}

TEST(SystemClock, WithNothingInstalledReadsTheRealTimeAndNeverSets) {
    auto fake = platform::InstallSystemClock(nullptr);
    ISystemClock& clock = platform::SystemClock();
    const SystemTime now = clock.GetSystemTime();
    const qint64 drift = platform::ToQDateTime(now).msecsTo(QDateTime::currentDateTimeUtc());
    // Asking it to set the time it has just read: even a clock that wrongly reached the real
    // setter could not move the machine's time in this test.
    const bool set = clock.SetSystemTime(now);
    platform::InstallSystemClock(std::move(fake));

    ASSERT_TRUE(platform::IsValidSystemTime(now));
    EXPECT_EQ(platform::FromEpochMs(*platform::ToEpochMs(now)), now); // dayOfWeek agrees with the date
    EXPECT_LT(std::abs(drift), 5000);
    EXPECT_FALSE(set);
}

} // namespace
