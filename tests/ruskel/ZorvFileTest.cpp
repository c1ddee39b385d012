#include "ruskel/ZorvFile.h"
#include "ruskel/ZorvFileWriter.h"
#include "ruskel/ZorvProtocol.h"

#include "ZorvTestRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "ruskel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void WriteRaw(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Five records of different types and sizes, sequence numbers 0 to 4.
std::vector<Bytes> SampleRecords() {
    return {
        zorvtest::Record(ruskel::kRecordNavigation, 0, 0, zorvtest::NavigationPayload()),
        zorvtest::Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, 1,
                         zorvtest::SideScanPayload(300, 300)),
        zorvtest::Status(EMESSAGE_EVENT, EMODE_STANDING, 1203, "Leak detected", 0, 2),
        zorvtest::Record(ruskel::kRecordSubBottom, ruskel::kSonarSubBottom, 3,
                         zorvtest::SubBottomPayload(100)),
        zorvtest::Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow, 4,
                         zorvtest::SideScanPayload(3, 3)),
    };
}

Bytes Image(const std::vector<Bytes>& records) {
    Bytes image = zorvtest::FileHeader();
    for (const auto& r : records)
        zorvtest::Append(image, r);
    return image;
}

enum class Source { File, Memory };

// Every reading test runs on a file on disk and on the same bytes in memory.
class ZorvFileRead : public ::testing::TestWithParam<Source> {
protected:
    bool Open(Bytes image) {
        image_ = std::move(image);
        if (GetParam() == Source::Memory)
            return file_.OpenMemory(image_.data(), image_.size());
        const fs::path path = folder_.Path() / "image.szorv";
        WriteRaw(path, image_);
        return file_.Open(path.c_str(), ZORV_FILE_READ);
    }

    // Reads until Read fails; the records as delivered.
    std::vector<Bytes> ReadAll(std::uint32_t capacity = ruskel::kMaxRecordSize, bool skipChecksum = false) {
        std::vector<Bytes> got;
        std::uint32_t length = 0;
        while (file_.Read(buffer_.data(), &length, capacity, skipChecksum))
            got.emplace_back(buffer_.begin(), buffer_.begin() + length);
        EXPECT_EQ(length, 0u) << "the end gives length 0";
        return got;
    }

    TempFolder folder_;
    CZorvFile file_;
    Bytes image_;
    Bytes buffer_ = Bytes(ruskel::kMaxRecordSize);
};

TEST_P(ZorvFileRead, ReadsEveryRecordInOrder) {
    const auto records = SampleRecords();
    ASSERT_TRUE(Open(Image(records)));
    EXPECT_EQ(ReadAll(), records);
    EXPECT_EQ(file_.SkippedBytes(), 0u);
    EXPECT_EQ(file_.Position(), image_.size());
    std::uint32_t length = 99;
    EXPECT_FALSE(file_.Read(buffer_.data(), &length, ruskel::kMaxRecordSize, false)) << "stays at the end";
}

struct Damage {
    const char* name;
    std::function<void(std::vector<Bytes>&)> apply;
    std::vector<int> survivors; // indices into SampleRecords() that must still be read
};

TEST_P(ZorvFileRead, StepsOverDamage) {
    const Bytes garbage(3, 0xAA);
    const std::string fakes = "xxZORVyyZORZORV";
    const Damage cases[] = {
        {"payload byte", [](auto& r) { r[2][ruskel::kHeaderSize + 3] ^= 0x01; }, {0, 1, 3, 4}},
        {"header byte", [](auto& r) { r[2][22] ^= 0x01; }, {0, 1, 3, 4}},
        {"magic", [](auto& r) { r[2][0] = 'z'; }, {0, 1, 3, 4}},
        {"first record", [](auto& r) { r[0][ruskel::kHeaderSize] ^= 0xFF; }, {1, 2, 3, 4}},
        {"last record", [](auto& r) { r[4][ruskel::kHeaderSize + 100] ^= 0xFF; }, {0, 1, 2, 3}},
        {"record cut inside its header, then writing went on",
         [](auto& r) { r[1].resize(30); },
         {0, 2, 3, 4}},
        {"record cut inside its payload, then writing went on",
         [](auto& r) { r[1].resize(ruskel::kHeaderSize + 10); },
         {0, 2, 3, 4}},
        {"stray bytes between records", [&](auto& r) { r.insert(r.begin() + 2, garbage); }, {0, 1, 2, 3, 4}},
        {"stray bytes holding false magics",
         [&](auto& r) { r.insert(r.begin() + 2, Bytes(fakes.begin(), fakes.end())); },
         {0, 1, 2, 3, 4}},
        {"a second file header (files joined end to end)",
         [](auto& r) { r.insert(r.begin() + 3, zorvtest::FileHeader()); },
         {0, 1, 2, 3, 4}},
    };
    const auto good = SampleRecords();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = good;
        c.apply(records);
        ASSERT_TRUE(Open(Image(records)));
        std::vector<Bytes> expected;
        std::size_t delivered = 0;
        for (const int i : c.survivors) {
            expected.push_back(good[static_cast<std::size_t>(i)]);
            delivered += expected.back().size();
        }
        EXPECT_EQ(ReadAll(), expected);
        EXPECT_EQ(file_.SkippedBytes(), image_.size() - ruskel::kFileHeaderSize - delivered);
        EXPECT_EQ(file_.Position(), image_.size());
    }
}

// The search reads the file in chunks; a record whose magic lies across two of them must be found.
TEST_P(ZorvFileRead, FindsARecordAcrossSearchChunks) {
    const auto records = SampleRecords();
    for (const std::size_t garbageLength : {65534u, 65535u, 65536u, 65537u, 200'000u}) {
        SCOPED_TRACE(garbageLength);
        Bytes image = zorvtest::FileHeader();
        image.resize(image.size() + garbageLength, 0xAA);
        zorvtest::Append(image, records[0]);
        ASSERT_TRUE(Open(std::move(image)));
        EXPECT_EQ(ReadAll(), std::vector<Bytes>{records[0]});
        EXPECT_EQ(file_.SkippedBytes(), garbageLength);
    }
}

TEST_P(ZorvFileRead, RefusesARecordOverCapacityAndGoesOn) {
    const auto records = SampleRecords();
    ASSERT_TRUE(Open(Image(records)));
    const std::uint32_t capacity = 1000; // holds records 0, 2, 3, 4 but not the 1,300-byte record 1
    ASSERT_GT(records[1].size(), capacity);

    std::uint32_t length = 0;
    ASSERT_TRUE(file_.Read(buffer_.data(), &length, capacity, false));
    EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + length), records[0]);
    EXPECT_FALSE(file_.Read(buffer_.data(), &length, capacity, false));
    EXPECT_EQ(length, records[1].size()) << "the refusal says how much room the record needs";
    ASSERT_TRUE(file_.Read(buffer_.data(), &length, capacity, false));
    EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + length), records[2]);
    EXPECT_EQ(ReadAll(capacity), (std::vector<Bytes>{records[3], records[4]}));
    EXPECT_EQ(file_.SkippedBytes(), 0u);
}

// The last record of the file over capacity is refused with its size, with and without checksums,
// and only then does the file end.
TEST_P(ZorvFileRead, RefusesTheLastRecordOverCapacity) {
    const auto records = SampleRecords();
    const std::vector<Bytes> kept{records[0], records[1]};
    for (const bool skipChecksum : {false, true}) {
        SCOPED_TRACE(skipChecksum ? "without checksums" : "with checksums");
        ASSERT_TRUE(Open(Image(kept)));
        std::uint32_t length = 0;
        ASSERT_TRUE(file_.Read(buffer_.data(), &length, 1000, skipChecksum));
        EXPECT_FALSE(file_.Read(buffer_.data(), &length, 1000, skipChecksum));
        EXPECT_EQ(length, records[1].size());
        EXPECT_FALSE(file_.Read(buffer_.data(), &length, 1000, skipChecksum));
        EXPECT_EQ(length, 0u) << "then the end";
        EXPECT_EQ(file_.SkippedBytes(), 0u);
    }
}

// A record over capacity is still checked: when it is damaged it is stepped over, not refused.
TEST_P(ZorvFileRead, DamagedRecordOverCapacityIsDamage) {
    auto records = SampleRecords();
    records[1][ruskel::kHeaderSize + 700] ^= 0x01;
    ASSERT_TRUE(Open(Image(records)));
    EXPECT_EQ(ReadAll(1000), (std::vector<Bytes>{records[0], records[2], records[3], records[4]}));
    EXPECT_EQ(file_.SkippedBytes(), records[1].size());
}

TEST_P(ZorvFileRead, FileEndingInsideARecord) {
    const auto records = SampleRecords();
    const std::size_t last = records[4].size();
    for (const std::size_t kept : {std::size_t{1}, std::size_t{47}, std::size_t{48}, last - 1}) {
        SCOPED_TRACE(kept);
        auto cut = records;
        cut[4].resize(kept);
        ASSERT_TRUE(Open(Image(cut)));
        EXPECT_EQ(ReadAll(), (std::vector<Bytes>{records.begin(), records.begin() + 4}));
        EXPECT_EQ(file_.SkippedBytes(), kept);
    }
}

TEST_P(ZorvFileRead, FilesWithoutRecords) {
    EXPECT_FALSE(Open({})) << "no file header";
    Bytes shortHeader = zorvtest::FileHeader();
    shortHeader.pop_back();
    EXPECT_FALSE(Open(shortHeader));
    // Each field of the file header is checked: magic, version, header length.
    const struct {
        std::size_t at;
        std::uint8_t value;
    } brokenHeaders[] = {
        {0, 'X'}, {5, '\n'}, {7, 0}, {8, 2}, {8, 0}, {9, 1}, {10, 32}, {10, 15}, {10, 17}, {10, 0}, {11, 1},
    };
    for (const auto& broken : brokenHeaders) {
        SCOPED_TRACE(testing::Message() << "byte " << broken.at << " = " << int{broken.value});
        Bytes header = zorvtest::FileHeader();
        header[broken.at] = broken.value;
        EXPECT_FALSE(Open(header));
        EXPECT_FALSE(file_.IsOpen());
    }
    Bytes foreign(4096, 0x41);
    EXPECT_FALSE(Open(foreign)) << "not a .szorv file";
    Bytes bareRecords = SampleRecords()[0];
    EXPECT_FALSE(Open(bareRecords)) << "records without a file header";

    ASSERT_TRUE(Open(zorvtest::FileHeader()));
    EXPECT_TRUE(ReadAll().empty());

    Bytes garbage = zorvtest::FileHeader();
    std::uint32_t x = 12345;
    for (int i = 0; i < 150'000; ++i) {
        x = x * 1664525u + 1013904223u;
        garbage.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    // Plenty of magics, none starting a valid record.
    for (std::size_t at = 1000; at + 4 < garbage.size(); at += 9973)
        std::copy_n("ZORV", 4, garbage.begin() + static_cast<std::ptrdiff_t>(at));
    ASSERT_TRUE(Open(garbage));
    EXPECT_TRUE(ReadAll().empty());
    EXPECT_EQ(file_.SkippedBytes(), garbage.size() - ruskel::kFileHeaderSize);
}

// Without the CRC comparisons a record with a flipped payload bit comes back as stored.
TEST_P(ZorvFileRead, SkipChecksumDeliversStoredBytes) {
    auto records = SampleRecords();
    records[2].back() ^= 0x01;
    ASSERT_TRUE(Open(Image(records)));
    EXPECT_EQ(ReadAll(ruskel::kMaxRecordSize, true), records);
}

TEST_P(ZorvFileRead, ReopeningStartsAtTheFirstRecord) {
    const auto records = SampleRecords();
    ASSERT_TRUE(Open(Image(records)));
    std::uint32_t length = 0;
    ASSERT_TRUE(file_.Read(buffer_.data(), &length, ruskel::kMaxRecordSize, false));
    ASSERT_TRUE(file_.Read(buffer_.data(), &length, ruskel::kMaxRecordSize, false));
    ASSERT_TRUE(Open(image_));
    EXPECT_EQ(ReadAll(), records);

    EXPECT_TRUE(file_.Close());
    EXPECT_FALSE(file_.IsOpen());
    EXPECT_FALSE(file_.Read(buffer_.data(), &length, ruskel::kMaxRecordSize, false));
    EXPECT_TRUE(file_.Close()) << "closing a closed reader";
}

INSTANTIATE_TEST_SUITE_P(Sources, ZorvFileRead, ::testing::Values(Source::File, Source::Memory),
                         [](const auto& info) { return info.param == Source::File ? "File" : "Memory"; });

TEST(ZorvFile, OpenRefusesWhatIsNotARecordFile) {
    TempFolder folder;
    const fs::path good = folder.Path() / "good.szorv";
    WriteRaw(good, Image(SampleRecords()));
    CZorvFile file;
    EXPECT_FALSE(file.Open((folder.Path() / "missing.szorv").c_str(), ZORV_FILE_READ));
    EXPECT_FALSE(file.Open(folder.Path().c_str(), ZORV_FILE_READ)) << "a folder";
    EXPECT_FALSE(file.Open(good.c_str(), static_cast<tagZorvFILEMODE>(1))) << "only reading";
    EXPECT_FALSE(file.Open(nullptr, ZORV_FILE_READ));
    EXPECT_TRUE(file.Open(good.c_str(), ZORV_FILE_READ));
}

TEST(ZorvFileWriter, WrittenFileReadsBack) {
    TempFolder folder;
    const fs::path path = folder.Path() / "log.szorv";
    std::vector<Bytes> records;
    for (std::uint32_t i = 0; i < 40; ++i) {
        if (i % 4 == 3)
            records.push_back(zorvtest::Status(EMESSAGE_REPORT, EMODE_CLEARED, 3, "Logging ON", 0, i));
        else
            records.push_back(zorvtest::Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, i,
                                               zorvtest::SideScanPayload(100 * i, 100 * i)));
    }
    records.push_back(zorvtest::Record(ruskel::kRecordNavigation, 0, 40, {}));
    records.push_back(
        zorvtest::Record(ruskel::kRecordSideScan, 21, 41, Bytes(ruskel::kMaxPayloadSize, 0x77)));

    CZorvFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    std::uint64_t total = ruskel::kFileHeaderSize;
    for (const auto& r : records) {
        ASSERT_TRUE(writer.Write(r.data(), static_cast<std::uint32_t>(r.size())));
        total += r.size();
    }
    EXPECT_EQ(writer.BytesWritten(), total);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(fs::file_size(path), total);

    CZorvFile file;
    ASSERT_TRUE(file.Open(path.c_str(), ZORV_FILE_READ));
    Bytes buffer(ruskel::kMaxRecordSize);
    std::uint32_t length = 0;
    for (const auto& r : records) {
        ASSERT_TRUE(file.Read(buffer.data(), &length, ruskel::kMaxRecordSize, false));
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), r);
    }
    EXPECT_FALSE(file.Read(buffer.data(), &length, ruskel::kMaxRecordSize, false));
}

// A device that takes no bytes: the failure shows at the latest when the file is closed, both for
// a record that fits the write buffer and for one that does not.
TEST(ZorvFileWriter, CloseReportsFailedWrites) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const Bytes small = zorvtest::Record(ruskel::kRecordNavigation, 0, 1, zorvtest::NavigationPayload());
    const Bytes large =
        zorvtest::Record(ruskel::kRecordSideScan, 21, 2, Bytes(ruskel::kMaxPayloadSize, 0x77));
    for (const Bytes* record : {&small, &large}) {
        SCOPED_TRACE(record->size());
        CZorvFileWriter writer;
        ASSERT_TRUE(writer.Open("/dev/full")) << "the header is buffered";
        (void)writer.Write(record->data(), static_cast<std::uint32_t>(record->size()));
        (void)writer.Write(record->data(), static_cast<std::uint32_t>(record->size()));
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(writer.IsOpen());
    }
    CZorvFileWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full"));
    EXPECT_FALSE(writer.Write(large.data(), static_cast<std::uint32_t>(large.size())))
        << "a record larger than the buffer goes to the device at once";
    EXPECT_FALSE(writer.Flush());
    EXPECT_FALSE(writer.Close());
}

TEST(ZorvFileWriter, RefusesMalformedRecordsAndClosedFiles) {
    TempFolder folder;
    const fs::path path = folder.Path() / "log.szorv";
    CZorvFileWriter writer;
    const Bytes good = zorvtest::Record(ruskel::kRecordNavigation, 0, 1, zorvtest::NavigationPayload());
    EXPECT_FALSE(writer.Write(good.data(), static_cast<std::uint32_t>(good.size()))) << "not open";
    EXPECT_FALSE(writer.Open((folder.Path() / "no" / "such" / "folder.szorv").c_str()));

    ASSERT_TRUE(writer.Open(path.c_str()));
    Bytes cut = good;
    cut.pop_back();
    Bytes badMagic = good;
    badMagic[0] = 0;
    EXPECT_FALSE(writer.Write(cut.data(), static_cast<std::uint32_t>(cut.size())));
    EXPECT_FALSE(writer.Write(badMagic.data(), static_cast<std::uint32_t>(badMagic.size())));
    EXPECT_FALSE(writer.Write(nullptr, 0));
    EXPECT_EQ(writer.BytesWritten(), ruskel::kFileHeaderSize) << "refused records write nothing";
    ASSERT_TRUE(writer.Write(good.data(), static_cast<std::uint32_t>(good.size())));
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.Write(good.data(), static_cast<std::uint32_t>(good.size()))) << "closed";
    EXPECT_EQ(fs::file_size(path), ruskel::kFileHeaderSize + good.size());
}

} // namespace
