#include "playback/XtfReader.h"

#include "XtfFixture.h"

#include "sim/SimulatedXtf.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace playback_test;
using vesksim::CXtfWriter;
using vesksim::XtfPing;

namespace {

class XtfReaderTest : public ::testing::Test {
protected:
    // Opens the bytes as a file; the reader counts its end notices in ends_.
    void OpenBytes(const std::vector<std::uint8_t>& bytes) {
        path_ = files_.Write("t.xtf", bytes);
        ASSERT_TRUE(reader_.Open(path_, [this] { ++ends_; }));
    }
    std::vector<std::uint8_t> Line() const { return {line_, line_ + reader_.LineLength()}; }
    bool Next() {
        line_ = reader_.ReadNextPing();
        return line_ != nullptr;
    }
    // The ping numbers of every line up to the end, 0 for a call without a line.
    std::vector<int> ReadAll(int limit = 100) {
        std::vector<int> seen;
        while (ends_ == 0 && limit-- > 0)
            seen.push_back(Next() ? line_[reader_.LineLength() / 2] : 0);
        return seen;
    }

    TempFiles files_;
    std::string path_;
    CXtfReader reader_;
    const std::uint8_t* line_ = nullptr;
    int ends_ = 0;
};

TEST_F(XtfReaderTest, LineIsPortFarRangeLeftThenStarboardWithTheTrackInTheMiddle) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    // Range order, nearest first; the strong echo at port's far range must end up leftmost.
    xtf.WritePing({}, Samples{1, 2, 3, 200}, Samples{5, 6, 7, 8});
    OpenBytes(xtf.Bytes());
    EXPECT_EQ(reader_.LineLength(), 8u);
    ASSERT_TRUE(Next());
    EXPECT_EQ(Line(), (std::vector<std::uint8_t>{200, 3, 2, 1, 5, 6, 7, 8}));
}

TEST_F(XtfReaderTest, OtherPacketsYieldNoLineAndNoNoticeThenTheNextPingFollows) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    WriteNumberedPing(xtf, 1);
    const std::vector<std::uint8_t> attitude(50, 9), notes(242, 'n');
    xtf.WritePacket(vesksim::xtf::kAttitude, attitude);
    xtf.WritePacket(vesksim::xtf::kNotes, notes);
    WriteNumberedPing(xtf, 2);
    OpenBytes(xtf.Bytes());
    EXPECT_EQ(ReadAll(), (std::vector<int>{1, 0, 0, 2, 0}));
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(reader_.Resyncs(), 0u);
    // At the end every further call notices again.
    EXPECT_FALSE(Next());
    EXPECT_FALSE(Next());
    EXPECT_EQ(ends_, 3);
}

TEST_F(XtfReaderTest, ReopenStartsAgainAtTheFirstPing) {
    OpenBytes(XtfWith(3));
    ASSERT_TRUE(Next());
    ASSERT_TRUE(Next());
    EXPECT_EQ(line_[4], 2);
    ASSERT_TRUE(reader_.Reopen());
    ASSERT_TRUE(Next());
    EXPECT_EQ(line_[4], 1);
    // The notice survives the reopen.
    EXPECT_EQ(ReadAll(), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(ends_, 1);
}

TEST_F(XtfReaderTest, OpenRefusesAnEmptyPathAMissingFileAndAFileShorterThanItsHeader) {
    CXtfReader reader;
    EXPECT_FALSE(reader.Open(""));
    EXPECT_FALSE(reader.Open(files_.Folder() + "/missing.xtf"));
    EXPECT_FALSE(reader.Open(files_.Folder())); // a folder
    std::vector<std::uint8_t> bytes = XtfWith(0);
    bytes.resize(1023);
    EXPECT_FALSE(reader.Open(files_.Write("short.xtf", bytes)));
    EXPECT_FALSE(reader.IsOpen());
    bytes.resize(1024);
    EXPECT_TRUE(reader.Open(files_.Write("header.xtf", bytes)));
    EXPECT_EQ(reader.ReadNextPing(), nullptr);
}

// Wide samples are mapped by floor(255 * sqrt(v / P)), P the 99.5th percentile of the file's
// first 300 pings: here all their samples are 4,000 but two of 60,000, so P is 4,000, and the
// pings after them change nothing.
TEST_F(XtfReaderTest, WideSamplesAreScaledByASquareRootAgainstTheFilesOwnLevel) {
    for (std::uint16_t width : {2, 4}) {
        SCOPED_TRACE(width);
        CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = width, .samplesPerChannel = 100});
        Samples port(100, 4000), starboard(100, 4000);
        starboard[0] = 60'000;
        starboard[1] = 60'000;
        xtf.WritePing({}, port, starboard);
        for (int i = 2; i <= 300; ++i)
            xtf.WritePing({}, port, Samples(100, 4000));
        // A later ping of other levels: 0, a quarter and a ninth of P, P, and above it.
        const Samples probe{0, 1000, 444, 4000, 30'000};
        xtf.WritePing({}, probe, probe);
        OpenBytes(xtf.Bytes());
        EXPECT_EQ(reader_.ScaleReference(), 4000u);
        ASSERT_TRUE(Next());
        EXPECT_EQ(line_[100], 255);
        EXPECT_EQ(line_[102], 255); // P itself
        for (int i = 2; i <= 301; ++i)
            ASSERT_TRUE(Next());
        // sqrt(1/4) = 0.5, sqrt(444/4000) = 0.333...: 127 and 84. Port stored far range first
        // ends at the middle with its nearest sample.
        const std::vector<std::uint8_t> line = Line();
        ASSERT_EQ(line.size(), 200u);
        EXPECT_EQ(std::vector<std::uint8_t>(line.begin() + 95, line.begin() + 105),
                  (std::vector<std::uint8_t>{255, 255, 84, 127, 0, 0, 127, 84, 255, 255}));
        EXPECT_EQ(line[94], 0);
    }
}

// The level comes from at most the first 2,000,000 samples: a loud ping straddling that count
// adds only the samples before it, however long it is.
TEST_F(XtfReaderTest, TheLevelIsTakenFromTheFirstTwoMillionSamples) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 0});
    for (int i = 0; i < 244; ++i) // 244 x 8,192 = 1,998,848 samples at 1000
        xtf.WritePing({}, Samples(4096, 1000), Samples(4096, 1000));
    // 1,152 more reach 2,000,000: 0.06 % of them at 4000, below the 99.5th percentile's 0.5 %.
    xtf.WritePing({}, Samples(100'000, 4000), Samples(100'000, 4000));
    CXtfReader reader;
    ASSERT_TRUE(reader.OpenMemory(xtf.Bytes().data(), xtf.Bytes().size()));
    EXPECT_EQ(reader.ScaleReference(), 1000u);
}

// 3-byte samples (each stored as three equal bytes here, so that the far-range-first order of the
// port bytes changes nothing) set the level by their own values and play at it.
TEST_F(XtfReaderTest, ThreeByteSamplesSetTheLevelByTheirOwnValues) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 3, .samplesPerChannel = 4});
    XtfPing ping;
    ping.declaredSamples[0] = ping.declaredSamples[1] = 4; // 12 bytes a channel
    for (int i = 0; i < 3; ++i)
        xtf.WritePing(ping, Samples(12, 0x20), Samples(12, 0x20));
    OpenBytes(xtf.Bytes());
    EXPECT_EQ(reader_.ScaleReference(), 0x202020u);
    ASSERT_TRUE(Next());
    EXPECT_EQ(reader_.PingBytesPerSample(), 3);
    // At the level itself: white, or a step below it (the table takes a level this high by its
    // top bits, dropping a little of every value).
    for (const std::uint8_t v : Line())
        EXPECT_GE(v, 254);
}

// A 32-bit survey whose level lies above 65,535 takes it from its own wide values: the 99.5th
// percentile of all of them.
TEST_F(XtfReaderTest, AThirtyTwoBitLevelAboveSixteenBitsIsThePercentileOfTheWideValues) {
    constexpr std::size_t kPings = 10, kSide = 16;
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 4, .samplesPerChannel = kSide});
    for (std::size_t p = 0; p < kPings; ++p)
        xtf.WritePing({}, Samples(kSide, 0), Samples(kSide, 0));
    // Each packet: 256 + 2 x (64 + 64) = 512 bytes. Half the samples small, half wide and distinct.
    std::vector<std::uint8_t> bytes = xtf.Bytes();
    ASSERT_EQ(bytes.size(), 1024 + kPings * 512);
    std::vector<std::uint32_t> values;
    for (std::size_t p = 0; p < kPings; ++p)
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t k = 0; k < kSide; ++k) {
                const std::uint32_t v =
                    k % 2 == 0 ? 10 : static_cast<std::uint32_t>(70'000 + 977 * values.size());
                values.push_back(v);
                for (int b = 0; b < 4; ++b)
                    bytes[1024 + p * 512 + 256 + c * 128 + 64 + 4 * k + b] =
                        static_cast<std::uint8_t>(v >> (8 * b));
            }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(0.995 * static_cast<double>(values.size() - 1));
    CXtfReader reader;
    ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(reader.ScaleReference(), values[rank]);
}

// The slant range is the first channel's, for any ping with a sample.
TEST_F(XtfReaderTest, APingsSlantRangeComesFromItsFirstChannel) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 0});
    XtfPing ping;
    ping.slantRange = 75;
    xtf.WritePing(ping, Samples{5}, Samples{});
    ping.slantRange = 150;
    xtf.WritePing(ping, Samples{5, 6}, Samples{7, 8});
    OpenBytes(xtf.Bytes());
    ASSERT_TRUE(Next());
    EXPECT_EQ(reader_.LastSlantRange(), 75.0f);
    ASSERT_TRUE(Next());
    EXPECT_EQ(reader_.LastSlantRange(), 150.0f);
}

// Sides long enough for the vector kernels and their tails (1,001 samples), at a level whose
// roots land on whole numbers (P = 255^2, with every square k^2 among the samples): the line is
// the rule's byte at every position, whether the samples go by vectors or by the table alone.
TEST_F(XtfReaderTest, LongWideSidesMapToTheRulesBytesByVectorsAsByTheTable) {
    constexpr std::uint32_t kSamples = 1001;
    constexpr std::uint32_t kLevel = 65'025;
    for (const std::uint16_t width : {2, 4}) {
        SCOPED_TRACE(width);
        CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = width, .samplesPerChannel = kSamples});
        for (int i = 0; i < 300; ++i)
            xtf.WritePing({}, Samples(kSamples, kLevel), Samples(kSamples, kLevel));
        Samples port(kSamples), starboard(kSamples);
        for (std::uint32_t k = 0; k < kSamples; ++k) {
            port[k] = static_cast<std::uint16_t>((k % 256) * (k % 256));
            starboard[k] = static_cast<std::uint16_t>(k * 40'503u);
        }
        xtf.WritePing({}, port, starboard);
        // At this level the rule is the whole square root of v, up to 255.
        const auto rule = [](std::uint32_t v) {
            std::uint32_t root = 0;
            while (root < 255 && (root + 1) * (root + 1) <= v)
                ++root;
            return static_cast<std::uint8_t>(root);
        };
        // The writer stores port far range first: the line shows it in that order.
        std::vector<std::uint8_t> expected;
        for (auto v = port.rbegin(); v != port.rend(); ++v)
            expected.push_back(rule(*v));
        for (const std::uint16_t v : starboard)
            expected.push_back(rule(v));
        const std::vector<std::uint8_t> bytes = xtf.Bytes();
        for (const auto kernel : {CXtfSampleScale::Kernel::Avx512, CXtfSampleScale::Kernel::Table}) {
            CXtfReader reader;
            reader.LimitScale(kernel);
            ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size()));
            EXPECT_EQ(reader.ScaleReference(), kLevel);
            const std::uint8_t* line = nullptr;
            for (int i = 0; i <= 300; ++i)
                line = reader.ReadNextPing();
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(reader.LineLength(), 2 * kSamples);
            EXPECT_EQ(std::vector<std::uint8_t>(line, line + 2 * kSamples), expected)
                << (kernel == CXtfSampleScale::Kernel::Table ? "table" : "vectors");
        }
    }
}

struct WidthCase {
    const char* name;
    std::uint32_t headerSamples;
    Samples port, starboard;
    std::vector<std::uint8_t> line;
};

class XtfLineWidthTest : public XtfReaderTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(XtfLineWidthTest, SidesAreAsWideAsTheLargestCountAndUnfilledPositionsAreZero) {
    const WidthCase& c = GetParam();
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = c.headerSamples});
    xtf.WritePing({}, c.port, c.starboard);
    OpenBytes(xtf.Bytes());
    ASSERT_TRUE(Next());
    EXPECT_EQ(Line(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, XtfLineWidthTest,
    ::testing::Values(WidthCase{"HeaderCountZero", 0, {1, 2, 3}, {4, 5, 6}, {3, 2, 1, 4, 5, 6}},
                      WidthCase{"HeaderLargerThanThePing", 4, {1, 2}, {3, 4}, {0, 0, 2, 1, 3, 4, 0, 0}},
                      WidthCase{"HeaderSmallerThanThePing", 1, {1, 2}, {3, 4}, {2, 1, 3, 4}},
                      WidthCase{"ChannelsOfDifferentCounts", 0, {1}, {2, 3, 4}, {0, 0, 1, 2, 3, 4}},
                      WidthCase{"PortWithoutSamples", 0, {}, {5, 6}, {0, 0, 5, 6}},
                      WidthCase{"StarboardWithoutSamples", 2, {5, 6}, {}, {6, 5, 0, 0}}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// Packets of shapes writers produce: one whose last sample ends it without padding, and a ping
// with a single channel (its packet ends after the first channel's samples).
TEST_F(XtfReaderTest, APingEndingAtItsLastSampleAndAOneChannelPingAreRead) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    // 256 + 64 + 32 + 64 + 32 = 448, a multiple of the writer's 64-byte padding: nothing follows.
    xtf.WritePing({}, Samples(32, 5), Samples(32, 6));
    const std::size_t exactEnd = xtf.Bytes().size();
    ASSERT_EQ(exactEnd, 1024u + 448u);
    xtf.WritePing({}, Samples{1, 2, 3, 4}, Samples{});
    WriteNumberedPing(xtf, 9);
    std::vector<std::uint8_t> bytes = xtf.Bytes();
    // The second ping cut to its ping header, the port channel header and its 4 samples.
    const std::size_t oneChannel = 256 + 64 + 4;
    const std::size_t secondEnd = exactEnd + 448;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(exactEnd + oneChannel),
                bytes.begin() + static_cast<std::ptrdiff_t>(secondEnd));
    for (int i = 0; i < 4; ++i)
        bytes[exactEnd + 10 + i] = static_cast<std::uint8_t>(oneChannel >> (8 * i));
    OpenBytes(bytes);
    ASSERT_TRUE(Next());
    std::vector<std::uint8_t> first(32, 5);
    first.insert(first.end(), 32, 6);
    EXPECT_EQ(Line(), first);
    ASSERT_TRUE(Next());
    EXPECT_EQ(Line(), (std::vector<std::uint8_t>{4, 3, 2, 1, 0, 0, 0, 0}));
    ASSERT_TRUE(Next());
    EXPECT_EQ(line_[4], 9);
    EXPECT_EQ(reader_.Resyncs(), 0u);
}

// A survey written at 2 and at 4 bytes a sample (the same values) plays the same lines.
TEST_F(XtfReaderTest, ThirtyTwoBitSamplesPlayAsTheSameSurveyAtSixteenBits) {
    auto survey = [](std::uint16_t width) {
        CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = width, .samplesPerChannel = 64});
        for (std::uint32_t p = 0; p < 20; ++p) {
            Samples port(64), starboard(64);
            for (std::uint32_t k = 0; k < 64; ++k) {
                port[k] = static_cast<std::uint16_t>((p * 977 + k * 131) % 9000);
                starboard[k] = static_cast<std::uint16_t>((p * 31 + k * 1013) % 65'000);
            }
            xtf.WritePing({}, port, starboard);
        }
        return xtf.Bytes();
    };
    const std::vector<std::uint8_t> sixteen = survey(2), thirtyTwo = survey(4);
    CXtfReader a, b;
    ASSERT_TRUE(a.OpenMemory(sixteen.data(), sixteen.size()));
    ASSERT_TRUE(b.OpenMemory(thirtyTwo.data(), thirtyTwo.size()));
    EXPECT_EQ(a.ScaleReference(), b.ScaleReference());
    int lines = 0;
    for (;;) {
        const std::uint8_t* x = a.ReadNextPing();
        const std::uint8_t* y = b.ReadNextPing();
        ASSERT_EQ(x == nullptr, y == nullptr);
        if (x == nullptr)
            break;
        ++lines;
        ASSERT_EQ(a.LineLength(), b.LineLength());
        EXPECT_EQ(std::vector<std::uint8_t>(x, x + a.LineLength()),
                  std::vector<std::uint8_t>(y, y + b.LineLength()));
        // Not all black or all white: the values reached the scale.
        EXPECT_GT(*std::max_element(y, y + b.LineLength()), 100);
    }
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(b.WidthMismatches(), 0u);
}

TEST_F(XtfReaderTest, APingWithoutAnySamplesGivesNoLineRatherThanAnEmptyOne) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 0});
    xtf.WritePing({}, Samples{}, Samples{});
    xtf.WritePing({}, Samples{1}, Samples{2});
    OpenBytes(xtf.Bytes());
    EXPECT_FALSE(Next());
    EXPECT_EQ(ends_, 0);
    ASSERT_TRUE(Next());
    EXPECT_EQ(Line(), (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(XtfReaderTest, APingTooLargeForTheLineIsSkippedAndTheNextOneRead) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 0});
    xtf.WritePing({}, Samples(250'001, 1), Samples(10, 1)); // 2 x 250,001 > 500,000
    xtf.WritePing({}, Samples(250'000, 2), Samples(250'000, 3));
    OpenBytes(xtf.Bytes());
    EXPECT_FALSE(Next());
    EXPECT_EQ(ends_, 0);
    ASSERT_TRUE(Next());
    EXPECT_EQ(reader_.LineLength(), 500'000u);
    EXPECT_EQ(line_[0], 2);
    EXPECT_EQ(line_[499'999], 3);
}

// Cutting the file anywhere inside the last ping ends the file there, like an end between packets.
TEST_F(XtfReaderTest, AFileCutInsideAPingEndsWithTheWholePingsBeforeIt) {
    const std::vector<std::uint8_t> whole = XtfWith(2);
    const std::size_t secondPing = (whole.size() - 1024) / 2 + 1024;
    for (std::size_t cut : {secondPing + 10, secondPing + 100, secondPing + 256 + 30,
                            secondPing + 256 + 64 + 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        CXtfReader reader;
        int ends = 0;
        std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_TRUE(reader.Open(files_.Write("cut.xtf", bytes), [&] { ++ends; }));
        ASSERT_NE(reader.ReadNextPing(), nullptr);
        EXPECT_EQ(reader.ReadNextPing(), nullptr);
        EXPECT_EQ(ends, 1);
    }
}

struct DamageCase {
    const char* name;
    // Builds the file: ping 1, the damage, then (when resumes) ping 2.
    void (*damage)(CXtfWriter&);
    bool resumes;
};

void BadMagic(CXtfWriter& x) {
    XtfPing p;
    p.magic = 0x1234;
    x.WritePing(p, Samples{9}, Samples{9});
}
void CountBelowHeader(CXtfWriter& x) {
    XtfPing p;
    p.byteCountOverride = 5;
    x.WritePing(p, Samples{9}, Samples{9});
}
void CountBelowPingHeader(CXtfWriter& x) {
    XtfPing p;
    p.byteCountOverride = 100;
    x.WritePing(p, Samples{9}, Samples{9});
}
void CountPastTheEnd(CXtfWriter& x) {
    XtfPing p;
    p.byteCountOverride = 0x7FFFFFFF;
    x.WritePing(p, Samples{9}, Samples{9});
}
void SamplesPastThePacket(CXtfWriter& x) {
    XtfPing p;
    p.declaredSamples[0] = 100'000;
    x.WritePing(p, Samples{9}, Samples{9});
}
void StarboardJustPastThePacket(CXtfWriter& x) {
    XtfPing p;
    p.declaredSamples[1] = 100; // 100 bytes from its place reach 37 bytes past the packet's end
    x.WritePing(p, Samples{9}, Samples{9});
}
void OneStrayByte(CXtfWriter& x) {
    const std::uint8_t stray[1] = {0};
    x.WriteRaw(stray); // the next packet starts one byte late
}
void Junk(CXtfWriter& x) {
    std::vector<std::uint8_t> junk(333);
    for (std::size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<std::uint8_t>(i * 37 + 11);
    junk[40] = 0xCE; // a stray magic whose header does not hold up
    junk[41] = 0xFA;
    x.WriteRaw(junk);
}

void MagicInTheLastBytes(CXtfWriter& x) {
    BadMagic(x);
    const std::uint8_t tail[5] = {0xCE, 0xFA, 0, 0, 0}; // too short for a packet header
    x.WriteRaw(tail);
}

class XtfDamageTest : public XtfReaderTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(XtfDamageTest, DamageIsSteppedOverToTheNextPingOrEndsTheFile) {
    const DamageCase& c = GetParam();
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    WriteNumberedPing(xtf, 1);
    c.damage(xtf);
    if (c.resumes)
        WriteNumberedPing(xtf, 2);
    OpenBytes(xtf.Bytes());
    std::vector<int> lines;
    for (int n : ReadAll())
        if (n != 0)
            lines.push_back(n);
    const std::vector<int> expected = c.resumes ? std::vector<int>{1, 2} : std::vector<int>{1};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ends_, 1);
    EXPECT_GE(reader_.Resyncs(), 1u);
    EXPECT_EQ(reader_.EndedAtDamage(), !c.resumes);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, XtfDamageTest,
    ::testing::Values(DamageCase{"BadMagic", BadMagic, true},
                      DamageCase{"CountBelowHeader", CountBelowHeader, true},
                      DamageCase{"CountBelowPingHeader", CountBelowPingHeader, true},
                      DamageCase{"CountPastTheEnd", CountPastTheEnd, true},
                      DamageCase{"SamplesPastThePacket", SamplesPastThePacket, true},
                      DamageCase{"StarboardJustPastThePacket", StarboardJustPastThePacket, true},
                      DamageCase{"Junk", Junk, true}, DamageCase{"OneStrayByte", OneStrayByte, true},
                      DamageCase{"BadMagicAtTheEnd", BadMagic, false},
                      DamageCase{"CountPastTheEndAtTheEnd", CountPastTheEnd, false},
                      DamageCase{"JunkAtTheEnd", Junk, false},
                      DamageCase{"MagicInTheLastBytesAtTheEnd", MagicInTheLastBytes, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(XtfReaderTest, ReadsTheSameFromMemoryAsFromAFile) {
    const std::vector<std::uint8_t> bytes = XtfWith(3, 2);
    OpenBytes(bytes);
    CXtfReader memory;
    int memoryEnds = 0;
    ASSERT_TRUE(memory.OpenMemory(bytes.data(), bytes.size(), [&] { ++memoryEnds; }));
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* a = reader_.ReadNextPing();
        const std::uint8_t* b = memory.ReadNextPing();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a != nullptr) {
            EXPECT_EQ(std::vector<std::uint8_t>(a, a + reader_.LineLength()),
                      std::vector<std::uint8_t>(b, b + memory.LineLength()));
        }
    }
    EXPECT_EQ(memoryEnds, 1);
}

// Recordings store port far range first: a target near port's far edge comes first in the port
// array and is drawn at the left edge; both water columns (port's last samples, starboard's
// first) meet in the middle.
TEST_F(XtfReaderTest, PortIsStoredFarRangeFirstAndDrawnInFileOrder) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 6});
    // Range order, nearest first: water column 0, seabed 60, a target of 250 at port's far range.
    xtf.WritePing({}, Samples{0, 0, 60, 60, 60, 250}, Samples{0, 0, 60, 60, 60, 60});
    const std::vector<std::uint8_t>& bytes = xtf.Bytes();
    const std::size_t portSamples = 1024 + 256 + 64;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + portSamples, bytes.begin() + portSamples + 6),
              (std::vector<std::uint8_t>{250, 60, 60, 60, 0, 0}));
    const std::size_t starboardSamples = portSamples + 6 + 64;
    EXPECT_EQ(
        std::vector<std::uint8_t>(bytes.begin() + starboardSamples, bytes.begin() + starboardSamples + 6),
        (std::vector<std::uint8_t>{0, 0, 60, 60, 60, 60}));
    OpenBytes(bytes);
    ASSERT_TRUE(Next());
    EXPECT_EQ(Line(), (std::vector<std::uint8_t>{250, 60, 60, 60, 0, 0, 0, 0, 60, 60, 60, 60}));
}

// The file header's bytes per sample against what the pings hold: each ping is read at the width
// its packet shows, and the mismatches are counted.
TEST_F(XtfReaderTest, PingsAreReadAtTheWidthTheirPacketsShowWhenTheHeaderSaysOtherwise) {
    struct Case {
        std::uint16_t written, declared;
    };
    for (const Case c : {Case{2, 1}, Case{2, 0}, Case{1, 2}, Case{4, 2}, Case{2, 4}}) {
        SCOPED_TRACE(std::to_string(c.written) + " bytes written, header " + std::to_string(c.declared));
        CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = c.written, .samplesPerChannel = 0});
        for (std::uint32_t p = 1; p <= 3; ++p)
            xtf.WritePing({}, Samples{7, 30, 200, static_cast<std::uint16_t>(p)},
                          Samples{static_cast<std::uint16_t>(p), 100, 150, 250});
        const std::vector<std::uint8_t> truthful = xtf.Bytes();
        std::vector<std::uint8_t> lying = truthful;
        for (std::size_t info : {256u + 6u, 256u + 128u + 6u})
            lying[info] = static_cast<std::uint8_t>(c.declared);
        CXtfReader right, wrong;
        ASSERT_TRUE(right.OpenMemory(truthful.data(), truthful.size()));
        ASSERT_TRUE(wrong.OpenMemory(lying.data(), lying.size()));
        for (std::uint32_t p = 1; p <= 3; ++p) {
            const std::uint8_t* expected = right.ReadNextPing();
            const std::uint8_t* line = wrong.ReadNextPing();
            ASSERT_NE(expected, nullptr);
            ASSERT_NE(line, nullptr) << "ping " << p;
            ASSERT_EQ(wrong.LineLength(), 8u);
            EXPECT_EQ(std::vector<std::uint8_t>(line, line + 8),
                      std::vector<std::uint8_t>(expected, expected + 8));
            EXPECT_EQ(wrong.PingBytesPerSample(), c.written);
        }
        EXPECT_EQ(wrong.WidthMismatches(), 3u);
        EXPECT_EQ(right.WidthMismatches(), 0u);
    }
}

// A byte count too large by a little or by more than the padding: the next packet, starting
// where the samples and their padding end, is still read.
TEST_F(XtfReaderTest, AByteCountTooLargeDoesNotSwallowTheNextPacket) {
    for (std::uint32_t over : {1u, 2u, 63u, 64u, 300u}) {
        SCOPED_TRACE(over);
        CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
        WriteNumberedPing(xtf, 1);
        const std::size_t second = xtf.Bytes().size();
        WriteNumberedPing(xtf, 2);
        const std::size_t size = xtf.Bytes().size() - second;
        WriteNumberedPing(xtf, 3);
        xtf.WritePacket(vesksim::xtf::kNotes, std::vector<std::uint8_t>(400, 'n'));
        WriteNumberedPing(xtf, 4);
        std::vector<std::uint8_t> bytes = xtf.Bytes();
        const std::uint32_t count = static_cast<std::uint32_t>(size) + over;
        for (int i = 0; i < 4; ++i)
            bytes[second + 10 + i] = static_cast<std::uint8_t>(count >> (8 * i));
        ends_ = 0;
        OpenBytes(bytes);
        std::vector<int> lines;
        for (int n : ReadAll())
            if (n != 0)
                lines.push_back(n);
        EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(ends_, 1);
    }
}

// The simulator's 16-bit survey, spread over the range and a quiet one far below half of it,
// both reach the top of the 8-bit range: the played lines' 99th percentile at 200 or more, the
// seabed (the median) in the middle greys.
TEST_F(XtfReaderTest, SixteenBitSurveysOfDifferentLevelsPlayBright) {
    struct Level {
        double gain;
        bool belowHalf;
    };
    for (const Level level : {Level{8, false}, Level{2, true}}) {
        SCOPED_TRACE(level.gain);
        vesksim::SimulatedXtfOptions options;
        options.path = files_.Folder() + "/survey.xtf";
        options.pings = 120;
        options.bytesPerSample = 2;
        options.samples = 512;
        options.gain = level.gain;
        std::string why;
        ASSERT_TRUE(vesksim::WriteSimulatedXtf(options, &why)) << why;
        // Every ping packet: 256 + 2 x (64 + 1024) = 2432 bytes, a multiple of 64.
        std::ifstream in(options.path, std::ios::binary);
        const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(file.size(), 1024u + 120u * 2432u);
        std::uint16_t loudest = 0;
        for (std::size_t p = 0; p < 120; ++p)
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t k = 0; k < 512; ++k) {
                    const std::size_t at = 1024 + p * 2432 + 256 + c * 1088 + 64 + 2 * k;
                    loudest =
                        std::max<std::uint16_t>(loudest, static_cast<std::uint8_t>(file[at]) |
                                                             (static_cast<std::uint8_t>(file[at + 1]) << 8));
                }
        EXPECT_EQ(loudest < 32'768, level.belowHalf) << loudest;
        CXtfReader reader;
        ASSERT_TRUE(reader.Open(options.path));
        std::vector<std::uint8_t> all;
        while (const std::uint8_t* line = reader.ReadNextPing())
            all.insert(all.end(), line, line + reader.LineLength());
        ASSERT_EQ(all.size(), 120u * 1024u);
        auto percentile = [&](double q) {
            std::vector<std::uint8_t> sorted = all;
            const auto at =
                sorted.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(sorted.size() - 1));
            std::nth_element(sorted.begin(), at, sorted.end());
            return *at;
        };
        EXPECT_GE(percentile(0.99), 200);
        EXPECT_GE(percentile(0.5), 70);
        EXPECT_LE(percentile(0.5), 190);
    }
}

// A file many times larger than the read window (256 KB a refill) reads as its image in memory
// does: the window moves on in the middle of pings and samples.
TEST_F(XtfReaderTest, AFileLargerThanTheReadWindowReadsAsFromMemory) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 3000});
    for (std::uint32_t p = 0; p < 400; ++p) {
        Samples port(3000), starboard(3000);
        for (std::uint32_t k = 0; k < 3000; ++k) {
            port[k] = static_cast<std::uint16_t>((p * 7919 + k * 104'729) % 60'000);
            starboard[k] = static_cast<std::uint16_t>((p * 31 + k * 7) % 60'000);
        }
        xtf.WritePing({}, port, starboard);
    }
    const std::vector<std::uint8_t>& bytes = xtf.Bytes();
    ASSERT_GT(bytes.size(), 4u << 20);
    OpenBytes(bytes);
    CXtfReader memory;
    ASSERT_TRUE(memory.OpenMemory(bytes.data(), bytes.size()));
    int lines = 0;
    for (;;) {
        const std::uint8_t* a = reader_.ReadNextPing();
        const std::uint8_t* b = memory.ReadNextPing();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a == nullptr)
            break;
        ++lines;
        ASSERT_EQ(std::vector<std::uint8_t>(a, a + reader_.LineLength()),
                  std::vector<std::uint8_t>(b, b + memory.LineLength()))
            << "ping " << lines;
    }
    EXPECT_EQ(lines, 400);
}

// The search after damage reads 64 KB windows: a packet starting on the last bytes of one is found.
TEST_F(XtfReaderTest, ThePacketAfterDamageIsFoundAtTheEdgeOfASearchWindow) {
    for (std::size_t edge : {65'533u, 65'534u, 65'535u}) {
        SCOPED_TRACE(edge);
        CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
        WriteNumberedPing(xtf, 1);
        const std::size_t damaged = xtf.Bytes().size();
        XtfPing bad;
        bad.magic = 0x1234;
        xtf.WritePing(bad, Samples{9}, Samples{9});
        // The search starts one byte after the damaged packet: ping 2 starts edge bytes after that.
        const std::vector<std::uint8_t> junk(damaged + 1 + edge - xtf.Bytes().size(), 0x11);
        xtf.WriteRaw(junk);
        WriteNumberedPing(xtf, 2);
        ends_ = 0;
        OpenBytes(xtf.Bytes());
        std::vector<int> lines;
        for (int n : ReadAll())
            if (n != 0)
                lines.push_back(n);
        EXPECT_EQ(lines, (std::vector<int>{1, 2}));
    }
}

} // namespace

TEST_F(XtfReaderTest, EachPingsNavigationComesFromItsHeaderInTheFilesUnits) {
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    for (int i = 0; i < 2; ++i) {
        XtfPing ping;
        ping.latitude = -33.5 - i;
        ping.longitude = 151.25 + i;
        ping.heading = 12.5f + i;
        ping.altitude = 7.5f + i;
        ping.depth = 30.0f + i;
        xtf.WritePing(ping, Samples(4, 1), Samples(4, 2));
    }
    std::vector<std::uint8_t> bytes = xtf.Bytes();
    OpenBytes(bytes);
    EXPECT_FALSE(reader_.LastNav().latLong) << "nothing read yet";
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Next());
        const XtfPingNav& nav = reader_.LastNav();
        EXPECT_TRUE(nav.latLong);
        EXPECT_DOUBLE_EQ(nav.latitude, -33.5 - i);
        EXPECT_DOUBLE_EQ(nav.longitude, 151.25 + i);
        EXPECT_FLOAT_EQ(nav.heading, 12.5f + i);
        EXPECT_FLOAT_EQ(nav.altitude, 7.5f + i);
        EXPECT_FLOAT_EQ(nav.depth, 30.0f + i);
    }
    ASSERT_TRUE(reader_.Reopen());
    EXPECT_EQ(reader_.LastNav().latitude, 0.0);

    // Navigation units other than latitude and longitude (0: metres of a projection).
    bytes[164] = 0;
    OpenBytes(bytes);
    ASSERT_TRUE(Next());
    EXPECT_FALSE(reader_.LastNav().latLong);
    EXPECT_DOUBLE_EQ(reader_.LastNav().latitude, -33.5);
}
