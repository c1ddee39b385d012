#include "contacts/ContactWriter.h"
#include "contacts/ContactFiles.h"
#include "contacts/ContactStore.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Contact> ListOf(int count) {
    std::vector<Contact> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries[std::size_t(i)].number = i + 1;
        entries[std::size_t(i)].note = "entry " + std::to_string(i + 1);
    }
    return entries;
}

TEST(ContactWriter, TheNewestListHandedInIsWhatTheFilesHoldOnceIdle) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/lists/";
    CContactWriter writer;
    for (int n = 1; n <= 60; ++n)
        writer.Submit(folder, ListOf(n));
    ASSERT_TRUE(writer.WaitIdle());
    EXPECT_EQ(contactfiles::ReadCsv(ReadAll(folder + contactfiles::kCsvName)).entries.size(), 60u);
    EXPECT_NE(ReadAll(folder + contactfiles::kKmlName).find("entry 60"), std::string::npos);
    EXPECT_NE(ReadAll(folder + contactfiles::kGeoJsonName).find("entry 60"), std::string::npos);
    EXPECT_EQ(writer.Failures(), 0u);
}

TEST(ContactWriter, WaitingForTheWriterWaitsForAListItIsStillWriting) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    CContactWriter writer;
    writer.Submit(folder, ListOf(20000)); // some 40 MB of files: the writer is busy a while
    ASSERT_TRUE(writer.WaitIdle());
    EXPECT_EQ(contactfiles::ReadCsv(ReadAll(folder + contactfiles::kCsvName)).entries.size(), 20000u);
}

TEST(ContactWriter, AFolderThatCannotBeMadeCountsAsAFailureAndTheWriterGoesOn) {
    QTemporaryDir dir;
    const std::string blocker = dir.path().toStdString() + "/file";
    std::ofstream(blocker) << "x";
    CContactWriter writer;
    writer.Submit(blocker + "/sub/", ListOf(3));
    EXPECT_FALSE(writer.WaitIdle());
    EXPECT_EQ(writer.Failures(), 1u);
    const std::string good = dir.path().toStdString() + "/good/";
    writer.Submit(good, ListOf(2));
    EXPECT_TRUE(writer.WaitIdle());
    EXPECT_EQ(contactfiles::ReadCsv(ReadAll(good + contactfiles::kCsvName)).entries.size(), 2u);
}

TEST(ContactWriter, AStoreWritingInTheBackgroundLosesNoChangeWhenItEnds) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    {
        CContactList list;
        CContactStore store(list, folder);
        store.SetBackgroundWriting(true);
        for (int i = 0; i < 200; ++i)
            list.Add(ListOf(1).front()); // every change handed over at once, no scheduler
        list.SetNote(200, "the last word");
    } // the store and its writer end here
    const auto read = contactfiles::ReadCsv(ReadAll(folder + contactfiles::kCsvName));
    ASSERT_EQ(read.entries.size(), 200u);
    EXPECT_EQ(read.entries.back().note, "the last word");
}

} // namespace
