// The read-out strip's texts.
#include "imagery/CursorReadout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

WaterfallPick PickWith(bool position) {
    WaterfallPick p;
    p.facts.time = 1'709'276'889.756; // 2024-03-01 07:08:09.756 UTC
    p.facts.range = 100;
    p.facts.samplesPerSide = 200;
    p.facts.nav = geo::NavFix{p.facts.time, 28.647889757, -0.5, 123.45, 15.04, 12.26};
    p.sample = {geo::Side::Port, 90};
    p.slantRange = 45.24;
    p.groundRange = 42.66;
    if (position)
        p.position = geo::GeoPoint{28.647889757, -0.5};
    return p;
}

} // namespace

TEST(CursorReadout, SideScanInEachPositionFormatAndWithoutAPosition) {
    const struct {
        int format;
        bool position;
        const char* text;
    } cases[] = {
        {0, true,
         "Port  Slant 45.2 m  Ground 42.7 m  28 : 38 : 52   N  0 : 30 : 00   W  07:08:09.75  Hdg 123.5  "
         "Depth 12.3 m  "
         "Alt 15.0 m"},
        {1, true,
         "Port  Slant 45.2 m  Ground 42.7 m  28.647890  N  0.500000  W  07:08:09.75  Hdg 123.5  Depth 12.3 m "
         " Alt 15.0 m"},
        // Radians from degrees with the exact factor: 28.647889757 degrees is 0.5 rad.
        {2, true,
         "Port  Slant 45.2 m  Ground 42.7 m  0.500000  -0.008727  07:08:09.75  Hdg 123.5  Depth 12.3 m  Alt "
         "15.0 m"},
        {0, false,
         "Port  Slant 45.2 m  Ground 42.7 m  no position  07:08:09.75  Hdg 123.5  Depth 12.3 m  Alt 15.0 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(readout::SideScan(PickWith(c.position), c.format).toStdString(), c.text);
    }
    // A line with neither range nor navigation nor time.
    WaterfallPick bare;
    bare.sample = {geo::Side::Starboard, 3};
    EXPECT_EQ(readout::SideScan(bare, 0).toStdString(), "Stbd  no range  no position  --:--:--");
    // A ground range that could not be worked out.
    WaterfallPick noGround = PickWith(false);
    noGround.groundRange = std::nan("");
    EXPECT_TRUE(readout::SideScan(noGround, 0).startsWith("Port  Slant 45.2 m  Ground -- m  no position"));
}

TEST(CursorReadout, ProfilerTwoWayTimeAndDepth) {
    WaterfallPick p;
    p.facts.time = 86'400.0 * 3 + 3600 * 23 + 59 * 60 + 59.999;
    p.facts.range = 150;
    p.facts.samplesPerSide = 1000;
    p.slantRange = 75.0; // 75 m there and back at 1500 m/s: 100 ms
    EXPECT_EQ(readout::Profiler(p).toStdString(),
              "TWT 100.000 ms  Depth 75.00 m below the transducer  23:59:59.99");
    WaterfallPick none;
    EXPECT_EQ(readout::Profiler(none).toStdString(), "no range  --:--:--");
    EXPECT_EQ(readout::TimeOfDay(0.0).toStdString(), "00:00:00.00");
}
