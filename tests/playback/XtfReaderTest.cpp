#include "playback/XtfReader.h"

#include "XtfFixture.h"

#include <cmath>
#include <gtest/gtest.h>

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

// Sixteen-bit samples: each read whole and mapped through floor(sqrt(v)).
TEST_F(XtfReaderTest, SixteenBitSamplesAreReadAtTheirWidthAndCompressedBySquareRoot) {
    const Samples starboard{0, 1, 4, 99, 100, 10'000, 40'000, 65'535};
    const Samples port{300, 256, 255, 2, 1, 0, 0, 0};
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = 8});
    xtf.WritePing({}, port, starboard);
    OpenBytes(xtf.Bytes());
    ASSERT_TRUE(Next());
    ASSERT_EQ(reader_.LineLength(), 16u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(line_[8 + i], static_cast<std::uint8_t>(std::floor(std::sqrt(double(starboard[i])))))
            << "starboard " << i;
        EXPECT_EQ(line_[7 - i], static_cast<std::uint8_t>(std::floor(std::sqrt(double(port[i])))))
            << "port " << i;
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

// 32-bit samples: the two most significant bytes carry the echo; the low two are left out.
TEST_F(XtfReaderTest, ThirtyTwoBitSamplesAreReadFromTheirHighBytes) {
    const Samples values{0, 100, 10'000, 65'535};
    CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 4, .samplesPerChannel = 4});
    xtf.WritePing({}, values, values);
    std::vector<std::uint8_t> bytes = xtf.Bytes();
    // The writer puts each value in the low bytes; move it to the high bytes under low-byte junk.
    for (std::size_t channel : {1024u + 256u + 64u, 1024u + 256u + 64u + 16u + 64u})
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t* sample = bytes.data() + channel + 4 * k;
            sample[2] = static_cast<std::uint8_t>(values[k]);
            sample[3] = static_cast<std::uint8_t>(values[k] >> 8);
            sample[0] = 0xAB;
            sample[1] = 0xCD;
        }
    OpenBytes(bytes);
    ASSERT_TRUE(Next());
    for (std::size_t k = 0; k < 4; ++k) {
        const auto expected = static_cast<std::uint8_t>(std::floor(std::sqrt(double(values[k]))));
        EXPECT_EQ(line_[4 + k], expected) << "starboard " << k;
        EXPECT_EQ(line_[3 - k], expected) << "port " << k;
    }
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

INSTANTIATE_TEST_SUITE_P(Packets, XtfDamageTest,
                         ::testing::Values(DamageCase{"BadMagic", BadMagic, true},
                                           DamageCase{"CountBelowHeader", CountBelowHeader, true},
                                           DamageCase{"CountBelowPingHeader", CountBelowPingHeader, true},
                                           DamageCase{"CountPastTheEnd", CountPastTheEnd, true},
                                           DamageCase{"SamplesPastThePacket", SamplesPastThePacket, true},
                                           DamageCase{"Junk", Junk, true},
                                           DamageCase{"OneStrayByte", OneStrayByte, true},
                                           DamageCase{"BadMagicAtTheEnd", BadMagic, false},
                                           DamageCase{"CountPastTheEndAtTheEnd", CountPastTheEnd, false},
                                           DamageCase{"JunkAtTheEnd", Junk, false}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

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

} // namespace
