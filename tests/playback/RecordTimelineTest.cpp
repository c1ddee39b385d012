// The timeline of a .szorv record file: its index (made on the worker thread, damage left out),
// seeking the reader to an indexed record, and the player's real-time rate against times given
// by the test.

#include "playback/PlaybackIndex.h"
#include "playback/PlaybackPacer.h"
#include "playback/ZorvFilePlayer.h"

#include "DeliveredRecords.h"
#include "XtfFixture.h"
#include "resources/WindowMessages.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFileWriter.h"
#include "support/EventLoop.h"
#include "support/MessageSink.h"

#include <QCoreApplication>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>

namespace {

// 12:00:00 UTC on 1 May 2024 (day 122 of a leap year).
constexpr std::int64_t kNoonMs = 1'714'564'800'000;

class RecordTimelineTest : public ::testing::Test {
protected:
    // Records 1..count, half a second apart from noon; starts_ holds where each begins.
    void Write(std::uint32_t count) {
        path_ = files_.Folder() + "/timeline.szorv";
        CZorvFileWriter writer;
        ASSERT_TRUE(writer.Open(path_.c_str()));
        const std::uint8_t payload[100] = {};
        std::vector<std::uint8_t> record;
        for (std::uint32_t i = 1; i <= count; ++i) {
            ruskel::RecordFields fields{.recordType = ruskel::kRecordNavigation,
                                        .sonar = 0,
                                        .sequence = i,
                                        .time = ruskel::MakeRecordTime(2024, 122, 12, 0, 0.5 * (i - 1))};
            ASSERT_TRUE(ruskel::EncodeRecord(fields, payload, record));
            starts_.push_back(writer.BytesWritten());
            ASSERT_TRUE(writer.Write(record.data(), static_cast<std::uint32_t>(record.size())));
        }
        ASSERT_TRUE(writer.Close());
    }
    // Flips one byte of record n's payload (from 1), so that its payload CRC fails.
    void Damage(std::uint32_t n) {
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(starts_[n - 1] + ruskel::kHeaderSize + 10));
        file.put('\x5a');
        ASSERT_TRUE(file.good());
    }
    CPlaybackIndex& Indexed() {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        EXPECT_TRUE(index_.Start(path_, [&] {
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
        }));
        std::unique_lock lock(m);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }));
        EXPECT_TRUE(index_.Adopt());
        return index_;
    }
    void OpenPlayer() {
        player_.SetNoticeWindow(&sink_);
        player_.Setup(&delivered_, &DeliveredRecords::Callback);
        ASSERT_TRUE(player_.Open(path_));
    }
    int Notices() {
        QCoreApplication::processEvents();
        return sink_.CountOf(WM_PLAYBACK_DONE);
    }

    playback_test::TempFiles files_;
    std::string path_;
    std::vector<std::uint64_t> starts_;
    CPlaybackIndex index_;
    test_support::MessageSink sink_;
    DeliveredRecords delivered_;
    CZorvFilePlayer player_;
};

TEST_F(RecordTimelineTest, TheIndexListsEveryRecordThatChecksOutWithItsStartTimeAndSequence) {
    Write(5);
    Damage(3);
    const CPlaybackIndex& index = Indexed();
    ASSERT_EQ(index.Count(), 4u);
    const std::uint32_t sequences[] = {1, 2, 4, 5};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t n = sequences[i];
        EXPECT_EQ(index.At(i).pingNumber, n);
        EXPECT_EQ(index.At(i).offset, starts_[n - 1]);
        EXPECT_EQ(index.At(i).timeMs, kNoonMs + 500 * (n - 1));
    }
    EXPECT_EQ(starts_[0], ruskel::kFileHeaderSize);
    EXPECT_EQ(index.BytesDone(), index.FileBytes());
    // The damaged record's bytes belong to the good record before them.
    EXPECT_EQ(index.Find(starts_[2] + 5), 1u);
    EXPECT_FALSE(index_.Start(path_ + ".gone", {}));
    EXPECT_FALSE(index_.Start(files_.Folder(), {})); // a folder is no file
}

TEST_F(RecordTimelineTest, SeekingTheReaderToAnIndexedRecordPlaysOnFromIt) {
    Write(6);
    const CPlaybackIndex& index = Indexed();
    ASSERT_EQ(index.Count(), 6u);
    OpenPlayer();
    EXPECT_EQ(player_.LastRecordOffset(), 0u); // nothing shown yet
    ASSERT_TRUE(player_.Seek(index.At(4).offset));
    player_.StepOne();
    EXPECT_EQ(player_.LastRecordOffset(), starts_[4]);
    ASSERT_TRUE(player_.Seek(index.At(1).offset)); // and back
    player_.Step();
    player_.Step();
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{5, 2, 3}));
    EXPECT_EQ(player_.LastRecordOffset(), starts_[2]);
    EXPECT_FALSE(player_.Seek(ruskel::kFileHeaderSize - 1)); // inside the file header
    player_.Close();
    EXPECT_FALSE(player_.Seek(index.At(0).offset)); // nothing open
}

TEST_F(RecordTimelineTest, SeekingForgetsAFailedReadAtTheEnd) {
    Write(2);
    OpenPlayer();
    player_.StartTimer(1000);
    player_.Step();
    player_.Step();
    player_.Step(); // the end: one failed read
    EXPECT_EQ(player_.FailedReads(), 1);
    ASSERT_TRUE(player_.Seek(starts_[1]));
    EXPECT_EQ(player_.FailedReads(), 0);
    player_.Step();
    player_.Step(); // one failure again: not yet the end
    EXPECT_EQ(Notices(), 0);
    EXPECT_TRUE(player_.IsTimerRunning());
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{1, 2, 2}));
}

TEST_F(RecordTimelineTest, AFileOpenedAgainDropsTheRecordHeldForItsTime) {
    Write(3);
    OpenPlayer();
    std::int64_t now = 0;
    CPlaybackPacer pacer;
    player_.SetPacing(&pacer, [&] { return now; });
    pacer.SetRate(1);
    player_.Step(); // record 1 at once, record 2 held: due half a second later
    ASSERT_TRUE(player_.Open(path_));
    EXPECT_EQ(player_.LastRecordOffset(), 0u);
    pacer.Restart();
    player_.Step();
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{1, 1}));
}

// At 2x, records half a second apart are due a quarter of a second apart by the clock given.
TEST_F(RecordTimelineTest, ARealTimeRateHandsOnEachRecordWhenItsTimeHasCome) {
    Write(5);
    OpenPlayer();
    std::int64_t now = 1'900'000'000'000;
    CPlaybackPacer pacer;
    player_.SetPacing(&pacer, [&] { return now; });
    pacer.SetRate(2);
    player_.StartTimer(10);
    const auto delivered = [&] { return delivered_.sequences.size(); };
    player_.Step();
    EXPECT_EQ(delivered(), 1u); // the first at once: the anchor
    player_.Step();
    now += 249;
    player_.Step();
    EXPECT_EQ(delivered(), 1u);
    now += 1;
    player_.Step();
    EXPECT_EQ(delivered(), 2u);
    now += 750; // three more due at once
    player_.Step();
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    player_.Step();
    player_.Step(); // the end
    EXPECT_EQ(Notices(), 1);
    // Without a rate, one record a tick whatever its time.
    delivered_.sequences.clear();
    pacer.SetRate(0);
    ASSERT_TRUE(player_.Reopen());
    player_.Step();
    player_.Step();
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{1, 2}));
}

} // namespace
