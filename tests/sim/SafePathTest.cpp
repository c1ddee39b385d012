// Record folders from the network mapped under the data root, and the logger's files with their
// rollover and overlap, read back with the codec's reader.

#include "SimTestSupport.h"

#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFile.h"
#include "sim/RecordLogger.h"
#include "sim/SafePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace vesksim;
namespace fs = std::filesystem;

TEST(SafePath, MapsFoldersUnderTheRootOrRefusesThem) {
    struct Case {
        std::string remote;
        bool accepted;
        std::string mapped;
    };
    const std::string longName(300, 'a');
    // 259 characters in all, the longest folder the console can name, and one more.
    const std::string longest = "C:\\" + std::string(128, 'a') + "\\" + std::string(127, 'b');
    const Case cases[] = {
        {longest, true, std::string(128, 'a') + "/" + std::string(127, 'b')},
        {longest + "b", false, ""},
        {"C:", true, ""},
        {"a:b", true, "b"},
        // Texts are UTF-8; a byte that is not part of a well-formed sequence never names a folder.
        {"C:\\Donn\xC3\xA9"
         "es\\Lig\xE2\x82\xAC"
         "ne \xF0\x9F\x8C\x8A",
         true,
         "Donn\xC3\xA9"
         "es/Lig\xE2\x82\xAC"
         "ne \xF0\x9F\x8C\x8A"},
        {"Latin1 caf\xE9", false, ""},
        {"a\xC0\xAF..\xC0\xAF"
         "b",
         false, ""}, // an overlong "/"
        {"surrogate \xED\xA0\x80", false, ""},
        {"cut short \xE2\x82", false, ""},
        {"beyond U+10FFFF \xF4\x90\x80\x80", false, ""},
        {"C:\\DatastoreVesk", true, "DatastoreVesk"},
        {"D:\\Survey\\2024\\Line 7", true, "Survey/2024/Line 7"},
        {"C:DatastoreVesk", true, "DatastoreVesk"},
        {"/etc/passwd", true, "etc/passwd"},
        {"\\\\server\\share\\x", true, "server/share/x"},
        {"a/./b//c\\", true, "a/b/c"},
        {"C:\\", true, ""},
        {"..\\..\\etc", false, ""},
        {"C:\\..\\..", false, ""},
        {"a/../../b", false, ""},
        {"a/..", false, ""},
        {"...", false, ""},
        {"C:\\data\\x:y", false, ""},
        {"\\\\?\\C:\\x", false, ""},
        {"tab\there", false, ""},
        {std::string("nul\0byte", 8), false, ""},
        {"trailing. ", false, ""},
        {longName, false, ""},
        {"a/" + std::string(256, 'b'), false, ""},
        {"1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17", false, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> components;
        std::string why;
        const bool accepted = MapRemoteFolder(c.remote, components, &why);
        EXPECT_EQ(accepted, c.accepted) << c.remote;
        if (accepted) {
            EXPECT_EQ(JoinFolder(components), c.mapped) << c.remote;
        } else {
            EXPECT_FALSE(why.empty()) << c.remote;
            EXPECT_TRUE(components.empty()) << c.remote;
        }
    }
}

TEST(SafePath, TextsFromTheNetworkAreLoggedReadably) {
    const std::pair<std::string, std::string> cases[] = {
        {"Konsoll \xC3\xB8st", "Konsoll \xC3\xB8st"},
        {"caf\xE9 bar", "caf? bar"},
        {"line\nfeed\x1B[2J", "line?feed?[2J"},
        {"cut \xE2\x82", "cut ??"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(ReadableText(text), shown) << text;
    }
}

class RecordLoggerTest : public ::testing::Test {
protected:
    // A record of the given payload size whose payload starts with its number.
    std::vector<std::uint8_t> MakeRecord(std::uint32_t number, std::uint32_t payloadSize) {
        std::vector<std::uint8_t> payload(payloadSize, static_cast<std::uint8_t>(number));
        std::memcpy(payload.data(), &number, sizeof number);
        ruskel::RecordFields f;
        f.recordType = ruskel::kRecordNavigation;
        f.sequence = number;
        std::vector<std::uint8_t> record;
        EXPECT_TRUE(ruskel::EncodeRecord(f, payload, record));
        return record;
    }

    // The record numbers of every file in the folder, files in name order.
    std::vector<std::vector<std::uint32_t>> ReadFolder(const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".szorv") {
                files.push_back(e.path());
            }
        }
        std::sort(files.begin(), files.end());
        std::vector<std::vector<std::uint32_t>> numbers;
        std::vector<std::uint8_t> buffer(ruskel::kMaxRecordSize);
        for (const auto& path : files) {
            CZorvFile file;
            EXPECT_TRUE(file.Open(path.c_str(), ZORV_FILE_READ)) << path;
            std::vector<std::uint32_t> inFile;
            std::uint32_t length = 0;
            while (file.Read(buffer.data(), &length, static_cast<std::uint32_t>(buffer.size()), false)) {
                std::uint32_t n = 0;
                std::memcpy(&n, buffer.data() + ruskel::kHeaderSize, sizeof n);
                inFile.push_back(n);
            }
            EXPECT_EQ(file.SkippedBytes(), 0u) << path;
            numbers.push_back(inFile);
        }
        return numbers;
    }

    simtest::CTempDir temp_;
};

TEST_F(RecordLoggerTest, RollsOverAtTheSizeLimitAndRepeatsTheOverlap) {
    // One "megabyte" of 1,000 bytes: each 116-byte record (48 + 68) leaves room for 8 in a file.
    CRecordLogger logger(temp_.Path().string(), 1000);
    std::string why;
    ASSERT_TRUE(logger.OpenRoot(&why)) << why;
    ASSERT_TRUE(logger.Setup(1, 2));
    ASSERT_TRUE(logger.Start(&why)) << why;
    for (std::uint32_t n = 1; n <= 20; ++n) {
        const auto r = MakeRecord(n, 68);
        ASSERT_TRUE(logger.Write(r.data(), static_cast<std::uint32_t>(r.size()), &why)) << why;
        EXPECT_LE(logger.FileBytes(), 1000u);
    }
    logger.Stop();

    const auto files = ReadFolder(temp_.Path() / "DatastoreVesk");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Each new file begins with the last two records of the one before.
    EXPECT_EQ(files[1], (std::vector<std::uint32_t>{7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(files[2], (std::vector<std::uint32_t>{13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST_F(RecordLoggerTest, OverlapNeverFillsMoreThanHalfAFile) {
    CRecordLogger logger(temp_.Path().string(), 1000);
    std::string why;
    ASSERT_TRUE(logger.OpenRoot(&why));
    ASSERT_TRUE(logger.Setup(1, 100));
    ASSERT_TRUE(logger.Start(&why));
    for (std::uint32_t n = 1; n <= 12; ++n) {
        const auto r = MakeRecord(n, 68);
        ASSERT_TRUE(logger.Write(r.data(), static_cast<std::uint32_t>(r.size()), &why));
    }
    logger.Stop();
    const auto files = ReadFolder(temp_.Path() / "DatastoreVesk");
    ASSERT_EQ(files.size(), 2u);
    // 116-byte records: four fit in the 484 bytes of half a file after its header.
    EXPECT_EQ(files[1], (std::vector<std::uint32_t>{5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(RecordLoggerTest, ARecordLargerThanTheLimitGetsAFileOfItsOwn) {
    CRecordLogger logger(temp_.Path().string(), 1000);
    std::string why;
    ASSERT_TRUE(logger.OpenRoot(&why));
    ASSERT_TRUE(logger.Setup(1, 5));
    ASSERT_TRUE(logger.Start(&why));
    for (const std::uint32_t size : {68u, 2000u, 68u}) {
        const auto r = MakeRecord(size, size);
        ASSERT_TRUE(logger.Write(r.data(), static_cast<std::uint32_t>(r.size()), &why));
    }
    logger.Stop();
    const auto files = ReadFolder(temp_.Path() / "DatastoreVesk");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1], (std::vector<std::uint32_t>{2000}));
}

TEST_F(RecordLoggerTest, FilesEndAtTheLimitAndNoneIsLeftEmpty) {
    // A "megabyte" of 1,000 bytes: the 16-byte file header and three records of 328 bytes
    // (48 + 280) fill a file exactly.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> payloads; // each record's number is its position, from 1
        std::vector<std::vector<std::uint32_t>> files;
    };
    const Case cases[] = {
        {"a record that fills the file to its limit stays in it", {280, 280, 280, 280}, {{1, 2, 3}, {4}}},
        {"one byte more starts a new file", {280, 280, 281}, {{1, 2}, {3}}},
        {"a first record over the limit opens no empty file before it", {2000, 68}, {{1}, {2}}},
    };
    for (const Case& c : cases) {
        simtest::CTempDir root;
        CRecordLogger logger(root.Path().string(), 1000);
        std::string why;
        ASSERT_TRUE(logger.OpenRoot(&why)) << why;
        ASSERT_TRUE(logger.Setup(1, 0));
        ASSERT_TRUE(logger.Start(&why)) << why;
        for (std::uint32_t i = 0; i < c.payloads.size(); ++i) {
            const auto r = MakeRecord(i + 1, c.payloads[i]);
            ASSERT_TRUE(logger.Write(r.data(), static_cast<std::uint32_t>(r.size()), &why)) << c.name << why;
        }
        logger.Stop();
        EXPECT_EQ(ReadFolder(root.Path() / "DatastoreVesk"), c.files) << c.name;
    }
}

TEST_F(RecordLoggerTest, HostileFoldersStayInsideTheRoot) {
    const fs::path root = temp_.Path() / "root";
    const fs::path outside = temp_.Path() / "outside";
    fs::create_directories(outside);
    CRecordLogger logger(root.string(), 1000);
    std::string why;
    ASSERT_TRUE(logger.OpenRoot(&why));
    // A link planted inside the root that leads out of it, to a folder and to a file's place.
    fs::create_directory_symlink(outside, root / "escape");
    for (const char* remote : {"..\\..\\etc", "C:\\..\\..", "a/../../b", "escape", "C:\\escape\\deeper"}) {
        EXPECT_FALSE(logger.SetFolder(remote, &why)) << remote;
    }
    EXPECT_EQ(logger.Folder(), "DatastoreVesk");
    ASSERT_TRUE(logger.SetFolder("/etc/passwd", &why)) << why;
    EXPECT_EQ(logger.Folder(), "etc/passwd");
    ASSERT_TRUE(logger.Start(&why)) << why;
    const auto r = MakeRecord(1, 68);
    ASSERT_TRUE(logger.Write(r.data(), static_cast<std::uint32_t>(r.size()), &why));
    logger.Stop();

    EXPECT_TRUE(fs::is_empty(outside));
    const fs::path written = fs::weakly_canonical(logger.FilePath());
    const fs::path canonicalRoot = fs::weakly_canonical(root);
    EXPECT_EQ(written.parent_path(), canonicalRoot / "etc" / "passwd");
    EXPECT_EQ(ReadFolder(root / "etc" / "passwd"), (std::vector<std::vector<std::uint32_t>>{{1}}));
}

TEST_F(RecordLoggerTest, ZeroSizeIsRefusedAndOverlapIsCapped) {
    CRecordLogger logger(temp_.Path().string());
    EXPECT_FALSE(logger.Setup(0, 10));
    EXPECT_TRUE(logger.Setup(5, 1'000'000));
    EXPECT_EQ(logger.MaxFileBytes(), 5u * 1'048'576u);
    EXPECT_EQ(logger.Overlap(), CRecordLogger::kMaxOverlap);
}

} // namespace
