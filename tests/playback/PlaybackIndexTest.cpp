// The index of an XTF file, made on its worker thread, and the real-time pacer, against times
// given by the test.

#include "playback/PlaybackIndex.h"
#include "playback/PlaybackPacer.h"

#include "XtfFixture.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace playback_test;

namespace {

// Waits for the worker's notice as the console's thread waits for its posted message.
class Notice {
public:
    std::function<void()> Callback() {
        return [this] {
            std::lock_guard lock(mutex_);
            done_ = true;
            cv_.notify_all();
        };
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
};

vesksim::XtfPing PingAt(std::uint32_t number, int second, int hundredths) {
    vesksim::XtfPing ping;
    ping.pingNumber = number;
    ping.minute = static_cast<std::uint8_t>(second / 60);
    ping.second = static_cast<std::uint8_t>(second % 60);
    ping.hundredths = static_cast<std::uint8_t>(hundredths);
    return ping;
}

TEST(PlaybackIndex, ListsEveryPingThatChecksOutWithItsStartAndTime) {
    vesksim::CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    std::vector<std::uint64_t> starts;
    const Samples side{1, 2, 3, 4};
    starts.push_back(xtf.Bytes().size());
    xtf.WritePing(PingAt(1, 0, 0), side, side);
    xtf.WritePacket(vesksim::xtf::kNotes, std::vector<std::uint8_t>(30, 'n'));
    starts.push_back(xtf.Bytes().size());
    xtf.WritePing(PingAt(2, 0, 50), side, side);
    vesksim::XtfPing broken = PingAt(99, 1, 0);
    broken.magic = 0x1234; // damage: not listed
    xtf.WritePing(broken, side, side);
    starts.push_back(xtf.Bytes().size());
    xtf.WritePing(PingAt(3, 61, 25), side, side);
    TempFiles files;
    const std::string path = files.Write("i.xtf", xtf.Bytes());

    CPlaybackIndex index;
    Notice notice;
    ASSERT_TRUE(index.Start(path, notice.Callback()));
    ASSERT_TRUE(notice.Wait());
    EXPECT_FALSE(index.Ready()); // nothing taken over yet
    ASSERT_TRUE(index.Adopt());
    ASSERT_TRUE(index.Ready());
    ASSERT_EQ(index.Count(), 3u);
    EXPECT_EQ(index.BytesDone(), index.FileBytes());
    // 2024-03-01 12:00:00 UTC is 1,709,294,400 s after 1970.
    const std::int64_t noon = 1'709'294'400'000;
    const std::int64_t times[] = {noon, noon + 500, noon + 61'250};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index.At(i).offset, starts[i]);
        EXPECT_EQ(index.At(i).timeMs, times[i]);
        EXPECT_EQ(index.At(i).pingNumber, i + 1);
    }
    // Any offset inside a ping, or in the damage after it, belongs to that ping.
    EXPECT_EQ(index.Find(starts[1]), 1u);
    EXPECT_EQ(index.Find(starts[1] + 5), 1u);
    EXPECT_EQ(index.Find(starts[2] - 1), 1u);
    EXPECT_EQ(index.Find(starts[2]), 2u);
    EXPECT_EQ(index.Find(0), 0u);

    // Seeking the reader to a listed start plays that ping next.
    CXtfReader reader;
    ASSERT_TRUE(reader.Open(path));
    reader.Seek(index.At(2).offset);
    ASSERT_NE(reader.ReadNextPing(), nullptr);
    EXPECT_EQ(reader.LastPing().pingNumber, 3u);
    reader.Seek(index.At(0).offset);
    ASSERT_NE(reader.ReadNextPing(), nullptr);
    EXPECT_EQ(reader.LastPing().pingNumber, 1u);
}

TEST(PlaybackIndex, ACancelledOrRestartedIndexKeepsNothingOfTheOldFile) {
    TempFiles files;
    std::vector<std::uint8_t> many = XtfWith(20'000);
    const std::string big = files.Write("big.xtf", many);
    const std::string small = files.Write("small.xtf", XtfWith(3));
    CPlaybackIndex index;
    EXPECT_FALSE(index.Start(files.Folder() + "/missing.xtf", {}));
    ASSERT_TRUE(index.Start(big, {}));
    index.Cancel();
    EXPECT_FALSE(index.Adopt());
    ASSERT_TRUE(index.Start(big, {}));
    Notice notice;
    ASSERT_TRUE(index.Start(small, notice.Callback())); // replaces the one under way
    ASSERT_TRUE(notice.Wait());
    ASSERT_TRUE(index.Adopt());
    EXPECT_EQ(index.Count(), 3u);
}

TEST(PlaybackPacer, RecordsAreDueAtTheirOwnPaceTimesTheRate) {
    struct Case {
        double rate;
        std::int64_t record;     // ms after the anchor record
        std::int64_t early, due; // ms after the anchor moment: not yet due, due
    };
    for (const Case c : {Case{1, 1000, 999, 1000}, Case{2, 1000, 499, 500}, Case{5, 1000, 199, 200},
                         Case{10, 1000, 99, 100}, Case{10, 9000, 899, 900}}) {
        SCOPED_TRACE(c.rate);
        CPlaybackPacer pacer;
        pacer.SetRate(c.rate);
        EXPECT_TRUE(pacer.Due(50'000, 7'000'000)); // the first is due at once
        EXPECT_FALSE(pacer.Due(50'000 + c.early, 7'000'000 + c.record));
        EXPECT_TRUE(pacer.Due(50'000 + c.due, 7'000'000 + c.record));
    }
}

TEST(PlaybackPacer, GapsBackwardsTimesAndRestartsAreNotWaitedFor) {
    CPlaybackPacer pacer;
    EXPECT_TRUE(pacer.Due(0, 1'000'000)); // no rate: everything is due, whenever
    EXPECT_TRUE(pacer.Due(0, 1'001'000));
    EXPECT_TRUE(pacer.Due(0, 9'000'000));
    pacer.SetRate(1);
    EXPECT_TRUE(pacer.Due(0, 1'000'000));
    EXPECT_TRUE(pacer.Due(400, 1'000'400));
    // A gap of more than 10 s in the recording: due at once, and the new anchor.
    EXPECT_TRUE(pacer.Due(500, 1'010'401));
    EXPECT_FALSE(pacer.Due(999, 1'010'901));
    EXPECT_TRUE(pacer.Due(1000, 1'010'901));
    // Exactly 10 s is waited for.
    EXPECT_FALSE(pacer.Due(1000, 1'020'901));
    // Backwards: at once.
    EXPECT_TRUE(pacer.Due(1001, 900'000));
    // A restart (a seek, a step) anchors again on the next record.
    EXPECT_FALSE(pacer.Due(1002, 900'500));
    pacer.Restart();
    EXPECT_TRUE(pacer.Due(1002, 900'500));
    EXPECT_FALSE(pacer.Due(1003, 900'600));
}

} // namespace
