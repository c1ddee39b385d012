// The simulator's XTF writer: the ping header's time fields, the day of the year across leap
// years, and the byte count and padding of every packet.

#include "sim/XtfWriter.h"

#include "SimTestSupport.h"
#include "sim/SimulatedXtf.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using vesksim::CXtfWriter;
using vesksim::XtfPing;

template <typename T> T At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(XtfWriter, FileHeaderDescribesPortThenStarboard) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 8192});
    const std::vector<std::uint8_t>& b = xtf.Bytes();
    ASSERT_EQ(b.size(), vesksim::xtf::kFileHeaderSize);
    EXPECT_EQ(b[0], 123);                     // the XTF file format byte
    EXPECT_EQ(At<std::uint16_t>(b, 166), 2u); // sonar channels
    struct Channel {
        std::size_t info;
        std::uint8_t type; // 1 port, 2 starboard
    };
    for (const Channel& c : {Channel{256, 1}, Channel{256 + 128, 2}}) {
        SCOPED_TRACE(c.info);
        EXPECT_EQ(b[c.info], c.type);
        EXPECT_EQ(At<std::uint16_t>(b, c.info + 6), 2u);
        EXPECT_EQ(At<std::uint32_t>(b, c.info + 8), 8192u);
    }
}

TEST(XtfWriter, PingTimeAndDayOfTheYear) {
    struct Case {
        std::uint16_t year;
        std::uint8_t month, day;
        std::uint16_t julian; // counted by hand from January 1st = 1
    };
    const Case cases[] = {
        {2023, 1, 1, 1},    {2023, 12, 31, 365}, {2024, 2, 29, 60}, {2024, 3, 1, 61},
        {2023, 3, 1, 60},   {2024, 12, 31, 366}, {2023, 4, 1, 91},  {2023, 7, 4, 185},
        {2024, 10, 1, 275}, {2000, 3, 1, 61}, // divisible by 400: leap
        {1900, 3, 1, 60},                     // by 100 only: not leap
    };
    for (const Case& c : cases) {
        CXtfWriter xtf;
        xtf.WriteFileHeader({});
        XtfPing ping;
        ping.year = c.year;
        ping.month = c.month;
        ping.day = c.day;
        ping.hour = 13;
        ping.minute = 45;
        ping.second = 7;
        ping.hundredths = 99;
        ping.pingNumber = 4242;
        xtf.WritePing(ping, std::vector<std::uint16_t>{1}, std::vector<std::uint16_t>{2});
        const std::vector<std::uint8_t>& b = xtf.Bytes();
        const std::size_t p = vesksim::xtf::kFileHeaderSize;
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(At<std::uint16_t>(b, p + 14), c.year);
        EXPECT_EQ(b[p + 16], c.month);
        EXPECT_EQ(b[p + 17], c.day);
        EXPECT_EQ((std::vector<std::uint8_t>{b[p + 18], b[p + 19], b[p + 20], b[p + 21]}),
                  (std::vector<std::uint8_t>{13, 45, 7, 99}));
        EXPECT_EQ(At<std::uint16_t>(b, p + 22), c.julian);
        EXPECT_EQ(At<std::uint32_t>(b, p + 28), 4242u);
    }
}

TEST(XtfWriter, EveryPacketCountsItsPaddedBytes) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 3});
    xtf.WritePing({}, std::vector<std::uint16_t>{1, 2, 3}, std::vector<std::uint16_t>{4, 5, 6});
    const std::uint8_t body[10] = {};
    xtf.WritePacket(vesksim::xtf::kNotes, body);
    const std::vector<std::uint8_t>& b = xtf.Bytes();
    // 256 + 2 x (64 + 3 x 2) = 396, padded to 448; the notes packet 14 + 10 = 24, padded to 64.
    const std::size_t ping = vesksim::xtf::kFileHeaderSize, notes = ping + 448;
    ASSERT_EQ(b.size(), notes + 64);
    EXPECT_EQ(At<std::uint32_t>(b, ping + 10), 448u);
    EXPECT_EQ(At<std::uint32_t>(b, notes + 10), 64u);
    EXPECT_EQ(At<std::uint16_t>(b, notes), 0xFACE);
    EXPECT_EQ(b[notes + 2], vesksim::xtf::kNotes);
    // Each channel header declares its samples at offset 42; the samples follow it, port's far
    // range first as recordings store it, starboard's near range first.
    EXPECT_EQ(At<std::uint32_t>(b, ping + 256 + 42), 3u);
    EXPECT_EQ((std::vector<std::uint16_t>{At<std::uint16_t>(b, ping + 256 + 64),
                                          At<std::uint16_t>(b, ping + 256 + 66),
                                          At<std::uint16_t>(b, ping + 256 + 68)}),
              (std::vector<std::uint16_t>{3, 2, 1}));
    EXPECT_EQ(At<std::uint32_t>(b, ping + 256 + 70 + 42), 3u);
    EXPECT_EQ((std::vector<std::uint16_t>{At<std::uint16_t>(b, ping + 256 + 70 + 64),
                                          At<std::uint16_t>(b, ping + 256 + 70 + 66),
                                          At<std::uint16_t>(b, ping + 256 + 70 + 68)}),
              (std::vector<std::uint16_t>{4, 5, 6}));
}

// A file of several megabytes (written out in pieces as it grows) holds exactly the bytes the
// same writing collects in memory; a file that cannot take them reports it on Close.
TEST(XtfWriter, AFileHoldsWhatIsWrittenAndAFullDeviceIsReported) {
    auto write = [](CXtfWriter& xtf) {
        xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 4000});
        std::vector<std::uint16_t> side(4000);
        for (std::uint32_t p = 0; p < 300; ++p) {
            for (std::size_t k = 0; k < side.size(); ++k)
                side[k] = static_cast<std::uint16_t>(p * 131 + k);
            XtfPing ping;
            ping.pingNumber = p;
            xtf.WritePing(ping, side, side);
            const std::uint8_t junk[3] = {1, 2, 3};
            xtf.WriteRaw(junk);
        }
    };
    CXtfWriter memory;
    write(memory);
    ASSERT_GT(memory.Bytes().size(), 4u << 20);
    char folder[] = "/tmp/vesk-xtf-writer-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/w.xtf";
    CXtfWriter file;
    ASSERT_TRUE(file.Open(path));
    write(file);
    EXPECT_EQ(file.BytesWritten(), memory.Bytes().size());
    ASSERT_TRUE(file.Close());
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> back{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(back == memory.Bytes());
    std::filesystem::remove_all(folder);

    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CXtfWriter full;
    ASSERT_TRUE(full.Open("/dev/full"));
    full.WriteFileHeader({});
    EXPECT_FALSE(full.Close());
}

// The simulator's survey as a file: ping i stamped i / 10 s after 2024-03-01 12:00:00 UTC at ten
// pings a second, at the height asked for; on each side the water column, then the first return at
// the altitude, then the seabed, port stored far range first.
TEST(XtfWriter, TheSimulatedSurveyIsStampedAtItsPingRateAndEachSideStartsAtTheAltitude) {
    const simtest::CTempDir dir;
    const std::filesystem::path file = dir.Path() / "survey.xtf";
    vesksim::SimulatedXtfOptions options;
    options.path = file.string();
    options.pings = 24;
    options.samples = 512;
    options.altitude = 7;
    options.altitudeSwing = 0;
    std::string why;
    ASSERT_TRUE(vesksim::WriteSimulatedXtf(options, &why)) << why;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    constexpr std::size_t kPacket = 256 + 2 * (64 + 512); // a multiple of 64
    ASSERT_EQ(b.size(), vesksim::xtf::kFileHeaderSize + 24 * kPacket);
    const double perSample = 60.0 / 512;
    for (std::size_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const std::size_t ping = vesksim::xtf::kFileHeaderSize + i * kPacket;
        EXPECT_EQ(At<std::uint32_t>(b, ping + 28), i + 1); // pings numbered from 1
        EXPECT_EQ(At<std::uint16_t>(b, ping + 14), 2024);
        EXPECT_EQ(b[ping + 16], 3);
        EXPECT_EQ(b[ping + 17], 1);
        EXPECT_EQ(b[ping + 18], 12);
        EXPECT_EQ(b[ping + 19], 0);
        EXPECT_EQ(b[ping + 20], i / 10);
        EXPECT_NEAR(b[ping + 21], i % 10 * 10, 1);
        const float altitude = At<float>(b, ping + 196);
        // The seabed's relief, which the altitude keeping does not follow, moves it a little.
        EXPECT_NEAR(altitude, 7.0, 0.6);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "port" : "starboard");
            const std::size_t samples = ping + 256 + std::size_t(side) * (64 + 512) + 64;
            // The k-th sample out from the vehicle.
            const auto near = [&](std::size_t k) { return b[samples + (side == 0 ? 511 - k : k)]; };
            const auto mean = [&](double from, double to) {
                double sum = 0;
                const auto k0 = std::size_t(from / perSample), k1 = std::size_t(to / perSample);
                for (std::size_t k = k0; k < k1; ++k)
                    sum += near(k);
                return sum / double(k1 - k0);
            };
            // The seabed mid-grey (the level 1,600 / 16 the samples are brought to, give or take its
            // backscatter), the water column between the vehicle and the seabed below it darker,
            // and from the first return out as bright as the seabed farther out, give or take its
            // speckle: a side stored the wrong way round would put the dim far range there.
            const double water = mean(0, 0.7 * altitude), seabed = mean(20, 40);
            EXPECT_GT(mean(altitude, 1.5 * altitude), 0.8 * seabed);
            EXPECT_GT(seabed, 60);
            EXPECT_LT(seabed, 160);
            EXPECT_LT(water, 0.85 * seabed) << water << " in the water, " << seabed << " on the seabed";
        }
    }
}

} // namespace
