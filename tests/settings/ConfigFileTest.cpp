#include "settings/ConfigFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-config-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
    }
    void TearDown() override {
        std::remove(Path().c_str());
        std::remove((Path() + ".saving").c_str());
        ::rmdir(folder_.c_str());
    }
    std::string Path() const { return folder_ + CConfigFile::kFileName; }
    Bytes ReadFile() const {
        std::ifstream in(Path(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const Bytes& bytes) const {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::uint32_t U32At(const Bytes& b, std::size_t offset) {
        return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
               static_cast<std::uint32_t>(b[offset + 3]) << 24;
    }

    std::string folder_;
};

// Every non-zero default of a new settings file, by FILE offset (record offset + 4), written out
// here independently of the record's declaration.
struct DefaultWord {
    std::size_t fileOffset;
    std::uint32_t value;
};
const DefaultWord kDefaultWords[] = {
    {44, 100},
    {48, 100}, // console left, top
    {180, 0x0000FF},
    {184, 0x00FF00},
    {188, 0xFF0000}, // graph 1 colours
    {196, 0x0000FF},
    {200, 0x00FF00},
    {204, 0xFF0000}, // graph 2 colours
    {208, 0x373737},
    {212, 0x00E2E7},
    {216, 0xFFFFFF},
    {220, 0xFFFFFF}, // graph 1
    {224, 0x373737},
    {228, 0x00E2E7},
    {232, 0xFFFFFF},
    {236, 0xFFFFFF}, // graph 2
    {240, 15},
    {244, 15}, // graph scales
    {256, 400},
    {260, 300}, // reserved
    {272, 200},
    {276, 200}, // depth window corner
    {280, 0xC81919},
    {284, 0x0000FF},
    {288, 0xFFFFFF},
    {292, 0xFFFFFF}, // depth colours
    {296, 0xBEBEBE},
    {300, 0x82C814},        //
    {341, 10},              // health check interval
    {345, 0x7F000001},      // PLC address
    {349, kDefaultPlcPort}, // PLC port
    {365, 10},
    {369, 200},
    {373, 100}, // refresh s, MB, overlap
};

// Fields of the packed record are compared through a unary + so that no reference is bound to a
// misaligned field.
TEST_F(ConfigFileTest, FirstLoadCreatesTheDefaultFileByteForByte) {
    CConfigFile config(folder_);
    ASSERT_TRUE(config.Load());

    const Bytes file = ReadFile();
    ASSERT_EQ(file.size(), 665u);
    EXPECT_EQ(file[0], 0xC0);
    EXPECT_EQ(file[1], 0xB1);
    EXPECT_EQ(file[2], 0x42);
    EXPECT_EQ(file[3], 0x00);

    Bytes expected(665, 0);
    std::memcpy(expected.data(), file.data(), 4);
    for (const auto& w : kDefaultWords)
        for (int i = 0; i < 4; ++i)
            expected[w.fileOffset + i] = static_cast<unsigned char>(w.value >> (8 * i));
    const char folder[] = "C:\\DatastoreVesk";
    std::memcpy(expected.data() + 377, folder, sizeof folder - 1);

    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(file[i], expected[i]) << "file offset " << i;

    // The record in memory is what was read back.
    EXPECT_EQ(+config.Record().plcAddress, 0x7F000001u);
    EXPECT_EQ(config.RecordFolder(), "C:\\DatastoreVesk");
    EXPECT_FALSE(::access((Path() + ".saving").c_str(), F_OK) == 0);
}

TEST_F(ConfigFileTest, FileShorterThanOneBlockGivesAllZeros) {
    WriteFile(Bytes(100, 0x5A));
    CConfigFile config(folder_);
    config.SetDefaults();
    EXPECT_FALSE(config.Load());
    const auto& r = config.Record();
    EXPECT_EQ(+r.plcAddress, 0u);
    EXPECT_EQ(+r.plcPort, 0u);
    EXPECT_EQ(config.RecordFolder(), "");
    const VedAruConfig zero{};
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
    // The short file is left as it was until the next save.
    EXPECT_EQ(ReadFile().size(), 100u);
}

TEST_F(ConfigFileTest, LongerFileIsReadByItsFirstBlockAndTheLeadingWordIsIgnored) {
    // A block whose every field holds a usable value other than its default: the port, the
    // folder's text and the scales, each a byte pattern of its own, the rest zero.
    Bytes bytes(900, 0xEE);
    std::fill(bytes.begin() + 4, bytes.begin() + 665, 0);
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;
    const unsigned char port[4] = {0x39, 0x30, 0, 0}; // 12345
    std::copy(std::begin(port), std::end(port), bytes.begin() + 349);
    const char folder[] = "E:\\Line 4";
    std::copy(std::begin(folder), std::end(folder) - 1, bytes.begin() + 377);
    bytes[240] = 45;
    bytes[244] = 90; // graph scales
    bytes[365] = 30; // refresh seconds
    bytes[369] = 0xF4;
    bytes[370] = 0x01; // 500 MB
    for (std::size_t i : {4, 5, 6, 7, 8, 9, 10, 11, 44, 45, 46, 47, 48, 49, 50, 51})
        bytes[i] = static_cast<unsigned char>(i * 7); // reserved words and console corner: any value
    WriteFile(bytes);

    CConfigFile config(folder_);
    ASSERT_TRUE(config.Load());
    const auto* raw = reinterpret_cast<const unsigned char*>(&config.Record());
    for (std::size_t i = 0; i < sizeof(VedAruConfig); ++i)
        ASSERT_EQ(raw[i], bytes[i + 4]) << "record offset " << i;
}

// Every field of the record by its RECORD offset: a value stored in an otherwise new file, and
// what the record holds after the load and the file after the next save. kNewFile: what a new
// file holds at that place. Fields that take any value (reserved words, window corners, the
// address) are stored with an odd value that must survive.
constexpr std::uint32_t kNewFile = 0xA5A5A5A5;
struct FieldRow {
    const char* field;
    std::size_t offset;
    int count; // elements of an array, 4 bytes apart
    int width; // bytes: 4, or 1 for the health check flag
    std::uint32_t stored, expected;
};
const FieldRow kFieldRows[] = {
    {"reserved0", 0, 2, 4, 0xDEADBEEF, 0xDEADBEEF},
    {"displayOpen", 8, 8, 4, 2, kNewFile},
    {"displayOpen", 8, 8, 4, 1, 1},
    {"consoleLeft/Top", 40, 2, 4, 0x80000000, 0x80000000},
    {"consoleSize", 48, 1, 4, 3, kNewFile},
    {"consoleSize", 48, 1, 4, 2, 2},
    {"hf rectangle", 52, 4, 4, 0x7FFFFFFF, 0x7FFFFFFF},
    {"hf palette", 68, 1, 4, 8, kNewFile},
    {"hf palette", 68, 1, 4, 7, 7},
    {"hf brightness, contrast", 72, 2, 4, 101, kNewFile},
    {"hf brightness, contrast", 72, 2, 4, 0xFFFFFFFF, kNewFile},
    {"hf brightness, contrast", 72, 2, 4, 100, 100},
    {"reserved80", 80, 1, 4, 0xFFFFFFFF, 0xFFFFFFFF},
    {"lf rectangle", 84, 4, 4, 0x80000001, 0x80000001},
    {"lf palette", 100, 1, 4, 0xFFFFFFFF, kNewFile},
    {"lf brightness, contrast", 104, 2, 4, 250, kNewFile},
    {"lf brightness, contrast", 104, 2, 4, 55, 55},
    {"reserved112", 112, 1, 4, 0x01020304, 0x01020304},
    {"sbp rectangle", 116, 4, 4, 0xFFFFFF00, 0xFFFFFF00},
    {"sbp palette", 132, 1, 4, 9, kNewFile},
    {"sbp brightness, contrast", 136, 2, 4, 0x80000000, kNewFile},
    {"reserved144", 144, 1, 4, 0xCAFEF00D, 0xCAFEF00D},
    {"attitudeSeriesShown", 148, 7, 4, 0xFFFFFFFF, kNewFile},
    {"attitudeSeriesShown", 148, 7, 4, 1, 1},
    {"attitudeColours1", 176, 4, 4, 0x01000000, kNewFile},
    {"attitudeColours1", 176, 4, 4, 0x00FFFFFF, 0x00FFFFFF},
    {"attitudeColours2", 192, 3, 4, 0xFF123456, kNewFile},
    {"graph1Background, Axes", 204, 2, 4, 0x80000000, kNewFile},
    {"graph1Background, Axes", 204, 2, 4, 0x00ABCDEF, 0x00ABCDEF},
    {"reserved212", 212, 1, 4, 0xFF000000, 0xFF000000},
    {"graph1Text", 216, 1, 4, 0x10FFFFFF, kNewFile},
    {"graph2Background, Axes", 220, 2, 4, 0xFFFFFFFF, kNewFile},
    {"reserved228", 228, 1, 4, 0xFF000000, 0xFF000000},
    {"graph2Text", 232, 1, 4, 0x02000000, kNewFile},
    {"graph2Text", 232, 1, 4, 0, 0},
    {"graph1Scale, graph2Scale", 236, 2, 4, 1001090105, kNewFile},
    {"graph1Scale, graph2Scale", 236, 2, 4, 0, kNewFile},
    {"graph1Scale, graph2Scale", 236, 2, 4, 181, kNewFile},
    {"graph1Scale, graph2Scale", 236, 2, 4, 180, 180},
    {"graph1Scale, graph2Scale", 236, 2, 4, 1, 1},
    {"attitudeLeft/Top", 244, 2, 4, 0xFFFFFC18, 0xFFFFFC18},
    {"reserved252", 252, 3, 4, 0x7F7F7F7F, 0x7F7F7F7F},
    {"attitudeUpdateRate", 264, 1, 4, 0xFFFFFFFF, kNewFile},
    {"attitudeUpdateRate", 264, 1, 4, 6, kNewFile},
    {"attitudeUpdateRate", 264, 1, 4, 5, 5},
    {"depthLeft/Top", 268, 2, 4, 0x80000000, 0x80000000},
    {"depthColours", 276, 6, 4, 0x80000000, kNewFile},
    {"depthColours", 276, 6, 4, 0x00010203, 0x00010203},
    {"headingLeft/Top", 300, 2, 4, 0x7FFFFFFF, 0x7FFFFFFF},
    {"reserved308", 308, 1, 4, 0xFFFFFFFF, 0xFFFFFFFF},
    {"positionLeft/Top, tableLeft/Top", 312, 4, 4, 0xFFFFFFFF, 0xFFFFFFFF},
    {"queryAllOnConnect", 328, 1, 4, 9, kNewFile},
    {"queryAllOnConnect", 328, 1, 4, 1, 1},
    {"autoHealthCheck", 332, 1, 1, 0xC3, kNewFile},
    {"autoHealthCheck", 332, 1, 1, 1, 1},
    {"positionFormat", 333, 1, 4, 3, kNewFile},
    {"positionFormat", 333, 1, 4, 0xFFFFFFFF, kNewFile},
    {"positionFormat", 333, 1, 4, 2, 2},
    {"healthCheckInterval", 337, 1, 4, 1000, kNewFile},
    {"healthCheckInterval", 337, 1, 4, 999, 999},
    {"healthCheckInterval", 337, 1, 4, 0, 0}, // what OK stores for an empty box
    {"plcAddress", 341, 1, 4, 0xFFFFFFFF, 0xFFFFFFFF},
    {"plcPort", 345, 1, 4, 0, kNewFile},
    {"plcPort", 345, 1, 4, 65536, kNewFile},
    {"plcPort", 345, 1, 4, 65535, 65535},
    {"plcPort", 345, 1, 4, 1, 1},
    {"timeSync, autoSyncOnConnect, reportRefreshOn", 349, 3, 4, 0xFFFFFFFF, kNewFile},
    {"timeSync, autoSyncOnConnect, reportRefreshOn", 349, 3, 4, 1, 1},
    {"reportRefreshSeconds", 361, 1, 4, 9, kNewFile},
    {"reportRefreshSeconds", 361, 1, 4, 1000, kNewFile},
    {"reportRefreshSeconds", 361, 1, 4, 999, 999},
    {"maxFileSizeMB", 365, 1, 4, 0, kNewFile},
    {"maxFileSizeMB", 365, 1, 4, 100000, kNewFile},
    {"maxFileSizeMB", 365, 1, 4, 99999, 99999},
    {"loggingOverlap", 369, 1, 4, 1001, kNewFile},
    {"loggingOverlap", 369, 1, 4, 1000, 1000},
    {"loggingOverlap", 369, 1, 4, 0, 0},
    {"hfRangeIndex, lfRangeIndex", 633, 1, 4, 7, kNewFile},
    {"hfRangeIndex, lfRangeIndex", 633, 1, 4, 0xFFFFFFFF, kNewFile},
    {"hfRangeIndex, lfRangeIndex", 633, 1, 4, 6, 6},
    {"hfPowerIndex", 637, 1, 4, 101, kNewFile},
    {"hfPowerIndex", 637, 1, 4, 100, 100},
    {"lfRangeIndex", 641, 1, 4, 0x7FFFFFFF, kNewFile},
    {"lfRangeIndex", 641, 1, 4, 6, 6},
    {"lfPowerIndex", 645, 1, 4, 0xFFFFFFFF, kNewFile},
    {"lfPowerIndex", 645, 1, 4, 100, 100},
    {"sbpPingPeriod", 649, 1, 4, 0x7FC00000, kNewFile},   // NaN
    {"sbpPingPeriod", 649, 1, 4, 0x476A6000, 0x476A6000}, // 60000.0
    {"sbpPingPeriod", 649, 1, 4, 0x476A6080, kNewFile},   // 60000.5
    {"sbpPowerIndex", 653, 1, 4, 0xFFFFFFFB, kNewFile},   // -5
    {"sbpPowerIndex", 653, 1, 4, 100, 100},
    {"sbpGainIndex", 657, 1, 4, 12, kNewFile},
    {"sbpGainIndex", 657, 1, 4, 11, 11},
};

TEST_F(ConfigFileTest, EveryFieldAWindowReadsIsItsDefaultWhereNoControlCanTakeItAndTheNextSaveWritesThat) {
    CConfigFile fresh(folder_);
    ASSERT_TRUE(fresh.Load());
    const Bytes newFile = ReadFile();
    ASSERT_EQ(newFile.size(), CConfigFile::kFileSize);

    std::vector<bool> covered(sizeof(VedAruConfig), false);
    const auto check = [&](const char* field, const Bytes& stored, const Bytes& expected) {
        SCOPED_TRACE(field);
        WriteFile(stored);
        CConfigFile config(folder_);
        ASSERT_TRUE(config.Load());
        const auto* raw = reinterpret_cast<const unsigned char*>(&config.Record());
        for (std::size_t i = 0; i < sizeof(VedAruConfig); ++i)
            ASSERT_EQ(raw[i], expected[i + 4]) << "record offset " << i;
        ASSERT_TRUE(config.Save());
        EXPECT_EQ(ReadFile(), expected);
    };
    for (const FieldRow& row : kFieldRows) {
        Bytes stored = newFile;
        Bytes expected = newFile;
        for (int k = 0; k < row.count; ++k)
            for (int b = 0; b < row.width; ++b) {
                const std::size_t at = 4 + row.offset + static_cast<std::size_t>(k) * 4 + b;
                stored[at] = static_cast<unsigned char>(row.stored >> (8 * b));
                if (row.expected != kNewFile)
                    expected[at] = static_cast<unsigned char>(row.expected >> (8 * b));
                covered[at - 4] = true;
            }
        check(row.field, stored, expected);
    }

    // The record folder: a text that does not end within its field, or holds a control
    // character, is the new file's folder.
    Bytes stored = newFile;
    std::fill(stored.begin() + 4 + 373, stored.begin() + 4 + 633, 'a');
    check("recordFolder without its zero", stored, newFile);
    stored = newFile;
    const char tabbed[] = "D:\\a\tb";
    std::copy(std::begin(tabbed), std::end(tabbed), stored.begin() + 4 + 373);
    check("recordFolder with a tab", stored, newFile);
    for (std::size_t i = 373; i < 633; ++i)
        covered[i] = true;

    for (std::size_t i = 0; i < covered.size(); ++i)
        EXPECT_TRUE(covered[i]) << "no row for record offset " << i;
}

TEST_F(ConfigFileTest, SaveWritesTheLeadingWordAndTheRecordAtTheirOffsets) {
    CConfigFile config(folder_);
    config.SetDefaults();
    auto& r = config.Record();
    r.plcPort = 0x01020304;
    r.autoHealthCheck = 1;
    r.positionFormat = 0xA1B2C3D4;
    r.hfWaterfall.left = -5;
    r.sbpPingPeriod = 1.5f;
    r.sbpGainIndex = 7;
    ASSERT_TRUE(config.Save());

    const Bytes file = ReadFile();
    ASSERT_EQ(file.size(), 665u);
    EXPECT_EQ(U32At(file, 0), 0x0042B1C0u);
    EXPECT_EQ(U32At(file, 349), 0x01020304u);
    EXPECT_EQ(file[336], 1);
    EXPECT_EQ(U32At(file, 337), 0xA1B2C3D4u); // odd offset, packed
    EXPECT_EQ(U32At(file, 56), 0xFFFFFFFBu);
    float f;
    std::memcpy(&f, file.data() + 653, 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(U32At(file, 661), 7u);

    // Read back, the two values no control can take are the defaults; the rest as written.
    CConfigFile again(folder_);
    ASSERT_TRUE(again.Load());
    VedAruConfig usable = r;
    usable.plcPort = kDefaultPlcPort;
    usable.positionFormat = 0;
    EXPECT_EQ(std::memcmp(&again.Record(), &usable, sizeof usable), 0);
}

TEST_F(ConfigFileTest, OpenModes) {
    CConfigFile config(folder_);
    EXPECT_FALSE(config.OpenFile(2));
    EXPECT_FALSE(config.OpenFile(-1));
    EXPECT_TRUE(config.CloseFile());
    // Reading through a file opened for writing gives zeros.
    config.SetDefaults();
    ASSERT_TRUE(config.OpenFile(0));
    EXPECT_FALSE(config.ReadRecord());
    EXPECT_EQ(+config.Record().plcPort, 0u);
    EXPECT_TRUE(config.CloseFile());
    // Writing without an open file fails.
    EXPECT_FALSE(config.WriteRecord());
}

TEST_F(ConfigFileTest, ADeathMidSaveLeavesThePreviousFileWhole) {
    {
        CConfigFile config(folder_);
        ASSERT_TRUE(config.Load()); // creates the defaults
    }
    const Bytes before = ReadFile();
    {
        CConfigFile config(folder_);
        config.Record().plcPort = 1234;
        ASSERT_TRUE(config.OpenFile(0));
        // The program dies here: the block is never written, the handle never closed by us.
        // (The destructor closes it, as the kernel would, without a whole block.)
    }
    EXPECT_EQ(ReadFile(), before);

    // A stale temporary file from an earlier death does not disturb the next load or save.
    WriteFile(before);
    {
        std::ofstream stale(Path() + ".saving", std::ios::binary);
        stale << "half";
    }
    CConfigFile config(folder_);
    ASSERT_TRUE(config.Load());
    config.Record().plcPort = 4321;
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(U32At(ReadFile(), 349), 4321u);
    EXPECT_EQ(ReadFile().size(), 665u);
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

TEST_F(ConfigFileTest, AnAbortedSaveLeavesNoTemporaryFileAndThePreviousFile) {
    {
        CConfigFile config(folder_);
        ASSERT_TRUE(config.Load());
    }
    const Bytes before = ReadFile();
    // Three ways a save ends short: closed before the block, reopened for reading, and a sync
    // that fails.
    const std::function<void(CConfigFile&)> aborts[] = {
        [](CConfigFile& c) {
            ASSERT_TRUE(c.OpenFile(0));
            c.CloseFile();
        },
        [](CConfigFile& c) {
            ASSERT_TRUE(c.OpenFile(0));
            ASSERT_TRUE(c.OpenFile(1));
            c.CloseFile();
        },
        [](CConfigFile& c) {
            c.SetSyncFunction([](int) { return -1; });
            EXPECT_FALSE(c.Save()) << "a block that never replaced the file is no saved file";
        },
    };
    for (std::size_t i = 0; i < std::size(aborts); ++i) {
        SCOPED_TRACE(i);
        CConfigFile config(folder_);
        config.Record().plcPort = 1234;
        aborts[i](config);
        EXPECT_FALSE(Exists(Path() + ".saving"));
        EXPECT_EQ(ReadFile(), before);
    }
}

TEST_F(ConfigFileTest, AStaleLongerTemporaryFileStillGivesExactlyOneBlock) {
    {
        std::ofstream stale(Path() + ".saving", std::ios::binary);
        stale << std::string(4000, 'x');
    }
    CConfigFile config(folder_);
    config.SetDefaults();
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(ReadFile().size(), 665u);
    EXPECT_FALSE(Exists(Path() + ".saving"));
}

TEST_F(ConfigFileTest, TheBlockIsSyncedBeforeItReplacesTheFile) {
    WriteFile(Bytes(665, 0x11));
    CConfigFile config(folder_);
    config.SetDefaults();
    int calls = 0;
    off_t syncedSize = -1;
    Bytes fileWhileSyncing;
    config.SetSyncFunction([&](int fd) {
        ++calls;
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            syncedSize = st.st_size;
        fileWhileSyncing = ReadFile();
        return ::fsync(fd);
    });
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(syncedSize, 665);                         // the whole new block is what is synced
    EXPECT_EQ(fileWhileSyncing, Bytes(665, 0x11));      // and the old file is still in place
    EXPECT_EQ(U32At(ReadFile(), 349), kDefaultPlcPort); // until the rename
}

TEST_F(ConfigFileTest, UnwritableFolderLeavesTheRecordUnchangedAndSavesDoNothing) {
    CConfigFile config("/proc/vesk-no-such-folder/");
    config.SetDefaults();
    config.Record().plcPort = 99;
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(+config.Record().plcPort, 99u);
    EXPECT_FALSE(config.Save());
}

TEST_F(ConfigFileTest, RecordFolderKeepsAtMost259CharactersAndItsZero) {
    CConfigFile config(folder_);
    config.SetRecordFolder(std::string(300, 'x'));
    EXPECT_EQ(config.RecordFolder(), std::string(259, 'x'));
    EXPECT_EQ(config.Record().recordFolder[259], '\0');
    config.SetRecordFolder("D:\\Logs");
    EXPECT_EQ(config.RecordFolder(), "D:\\Logs");
    EXPECT_EQ(config.Record().recordFolder[7], '\0');
    // A file whose folder field has no terminating zero is read without running past it.
    std::memset(config.Record().recordFolder, 'y', sizeof config.Record().recordFolder);
    EXPECT_EQ(config.RecordFolder(), std::string(260, 'y'));
}

TEST(ConfigFilePaths, ProgramFolderEndsWithItsSeparator) {
    const std::string folder = CConfigFile::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    CConfigFile config;
    EXPECT_EQ(config.FilePath(), folder + "VedAruConfig.cfg");
}

} // namespace
