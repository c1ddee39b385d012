#include "contacts/ContactStore.h"
#include "contacts/ContactFiles.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

class ContactStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-contactstore-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ + "/Survey/Line 7/"; // made on the first write
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string Read(const char* name) const {
        std::ifstream in(folder_ + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static Contact Marked(const char* note) {
        Contact c;
        c.time = 1714558500.0;
        c.side = geo::Side::Port;
        c.position = geo::GeoPoint{59.9, 10.7};
        c.note = note;
        return c;
    }
    std::string root_;
    std::string folder_;
};

TEST_F(ContactStoreTest, EveryChangeIsInAllThreeFilesAtOnceAndComesBackAtTheNextStart) {
    CContactList list;
    CContactStore store(list, folder_);
    const int first = list.Add(Marked("first"));
    for (const char* name : {contactfiles::kCsvName, contactfiles::kKmlName, contactfiles::kGeoJsonName})
        EXPECT_NE(Read(name).find("first"), std::string::npos) << name;
    list.SetNote(first, "edited");
    EXPECT_NE(Read(contactfiles::kCsvName).find("edited"), std::string::npos);
    EXPECT_NE(Read(contactfiles::kKmlName).find("edited"), std::string::npos);
    list.Add(Marked("second"));
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();

    CContactList again;
    CContactStore reopened(again, folder_);
    ASSERT_TRUE(reopened.Load());
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.At(0).note, "edited");
    EXPECT_EQ(again.At(1).note, "second");
    EXPECT_EQ(again.Add(Marked("third")), 3);
    EXPECT_FALSE(reopened.IsStale());
}

TEST_F(ContactStoreTest, ABurstOfChangesIsWrittenOnceAtTheScheduledFlush) {
    CContactList list;
    CContactStore store(list, folder_);
    std::vector<std::function<void()>> pending;
    store.SetFlushScheduler([&](std::function<void()> flush) { pending.push_back(std::move(flush)); });
    for (int i = 0; i < 50; ++i)
        list.AddProposed(Marked("proposal"));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(store.IsStale());
    EXPECT_FALSE(std::filesystem::exists(folder_ + contactfiles::kCsvName));
    pending[0]();
    EXPECT_FALSE(store.IsStale());
    const contactfiles::ReadResult read = contactfiles::ReadCsv(Read(contactfiles::kCsvName));
    EXPECT_EQ(read.entries.size(), 50u);
    list.Accept(3);
    EXPECT_EQ(pending.size(), 2u); // the next change schedules again
}

TEST_F(ContactStoreTest, ChipsArePngFilesBesideTheListsAndGoWithTheirEntry) {
    CContactList list;
    CContactStore store(list, folder_);
    const int number = list.AddProposed(Marked("chip"));
    QImage chip(128, 128, QImage::Format_RGB32);
    chip.fill(qRgb(10, 200, 30));
    chip.setPixel(5, 7, qRgb(255, 0, 0));
    ASSERT_TRUE(store.SaveChip(number, chip));
    EXPECT_EQ(list.Find(number)->chip, "contact-0001.png");
    const QImage back = store.LoadChip(*list.Find(number));
    ASSERT_EQ(back.size(), QSize(128, 128));
    EXPECT_EQ(back.pixel(5, 7), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(6, 7), qRgb(10, 200, 30));
    EXPECT_NE(Read(contactfiles::kCsvName).find("contact-0001.png"), std::string::npos);
    EXPECT_FALSE(store.SaveChip(number + 1, chip)); // no such entry
    EXPECT_FALSE(store.SaveChip(number, QImage()));

    ASSERT_TRUE(list.Reject(number));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "contact-0001.png"));
    EXPECT_EQ(contactfiles::ReadCsv(Read(contactfiles::kCsvName)).entries.size(), 0u);
}

TEST_F(ContactStoreTest, AFileThatCannotBeReplacedLeavesTheOldOneAndStaysStale) {
    CContactList list;
    CContactStore store(list, folder_);
    list.Add(Marked("kept"));
    const std::string before = Read(contactfiles::kCsvName);
    std::filesystem::create_directory(folder_ + contactfiles::kCsvName + std::string(".saving"));
    list.Add(Marked("lost"));
    EXPECT_EQ(Read(contactfiles::kCsvName), before);
    EXPECT_TRUE(store.IsStale());
    std::filesystem::remove(folder_ + contactfiles::kCsvName + std::string(".saving"));
    EXPECT_TRUE(store.Flush());
    EXPECT_NE(Read(contactfiles::kCsvName).find("lost"), std::string::npos);
}

TEST_F(ContactStoreTest, ADamagedListLoadsItsGoodRowsAndNoFileLoadsNothing) {
    CContactList list;
    CContactStore store(list, folder_);
    EXPECT_FALSE(store.Load());
    list.Add(Marked("one"));
    list.Add(Marked("two"));
    std::string csv = Read(contactfiles::kCsvName);
    csv.insert(csv.find("\r\n") + 2, "garbage,row,here\r\n");
    std::ofstream(folder_ + contactfiles::kCsvName, std::ios::binary | std::ios::trunc) << csv;
    CContactList again;
    CContactStore reopened(again, folder_);
    ASSERT_TRUE(reopened.Load());
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(reopened.SkippedRows(), 1);
}

} // namespace
