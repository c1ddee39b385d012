#include "settings/UsableValues.h"

#include "settings/VedAruConfig.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Each value a damaged file may hold against what its user gets: the value itself inside the
// range, the new file's default outside it.
struct Case {
    const char* what;
    std::function<std::uint32_t(std::uint32_t)> usable;
    std::uint32_t stored, expected;
};

TEST(UsableValues, InsideTheRangeTheStoredValueOutsideItTheDefault) {
    const auto palette = [](std::uint32_t v) {
        return static_cast<std::uint32_t>(usable::Palette(static_cast<std::int32_t>(v)));
    };
    const Case cases[] = {
        {"palette", palette, 0, 0},
        {"palette", palette, 7, 7},
        {"palette", palette, 8, 0},
        {"palette", palette, 0xFFFFFFFFu, 0}, // -1
        {"port", usable::PlcPort, 1, 1},
        {"port", usable::PlcPort, 65535, 65535},
        {"port", usable::PlcPort, 0, 47800},
        {"port", usable::PlcPort, 65536, 47800},
        {"flag", usable::Flag, 1, 1},
        {"flag", usable::Flag, 0, 0},
        {"flag", usable::Flag, 2, 0},
        {"flag", usable::Flag, 0x8D3F11A0u, 0},
        {"refresh", usable::RefreshSeconds, 10, 10},
        {"refresh", usable::RefreshSeconds, 999, 999},
        {"refresh", usable::RefreshSeconds, 9, 10},
        {"refresh", usable::RefreshSeconds, 1000, 10},
        {"file size", usable::MaxFileSizeMB, 1, 1},
        {"file size", usable::MaxFileSizeMB, 99999, 99999},
        {"file size", usable::MaxFileSizeMB, 0, 200},
        {"file size", usable::MaxFileSizeMB, 100000, 200},
        {"overlap", usable::LoggingOverlap, 0, 0},
        {"overlap", usable::LoggingOverlap, 1000, 1000},
        {"overlap", usable::LoggingOverlap, 1001, 100},
        {"health", usable::HealthCheckSeconds, 1, 1},
        {"health", usable::HealthCheckSeconds, 999, 999},
        {"health", usable::HealthCheckSeconds, 1000, 10},
        {"health", usable::HealthCheckSeconds, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.usable(c.stored), c.expected) << c.what << " " << c.stored;
}

TEST(UsableValues, PingPeriodIsAFiniteNumberOfMillisecondsUpTo60000) {
    struct PeriodCase {
        float stored, expected;
    };
    const PeriodCase cases[] = {
        {0.0f, 0.0f},
        {250.5f, 250.5f},
        {60'000.0f, 60'000.0f},
        {60'000.5f, 0.0f},
        {-1.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const PeriodCase& c : cases)
        EXPECT_EQ(usable::PingPeriodMs(c.stored), c.expected) << c.stored;
}

TEST(UsableValues, RecordFolderNeedsItsZeroWithinTheFieldAndNoControlCharacters) {
    struct FolderCase {
        std::string stored; // at most the field; the rest of the field stays zero
        bool fill;          // fill the whole field with 'a' instead: no terminator
        std::string expected;
    };
    const FolderCase cases[] = {
        {"D:\\Survey 7", false, "D:\\Survey 7"},
        {"", false, ""},
        {std::string(259, 'b'), false, std::string(259, 'b')},
        {"", true, "C:\\DatastoreVesk"},
        {"bad\x01name", false, "C:\\DatastoreVesk"},
        {"tab\tname", false, "C:\\DatastoreVesk"},
        {"\x02" "first", false, "C:\\DatastoreVesk"},
    };
    for (const FolderCase& c : cases) {
        VedAruConfig record{};
        if (c.fill)
            std::memset(record.recordFolder, 'a', sizeof record.recordFolder);
        else
            std::memcpy(record.recordFolder, c.stored.data(), c.stored.size());
        EXPECT_EQ(usable::RecordFolder(record), c.expected) << c.stored;
    }
}

} // namespace
