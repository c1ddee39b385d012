#include "playback/ZorvFilePlayer.h"

#include "DeliveredRecords.h"
#include "XtfFixture.h"
#include "resources/WindowMessages.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFileWriter.h"
#include "support/EventLoop.h"
#include "support/MessageSink.h"

#include <gtest/gtest.h>

namespace {

class ZorvFilePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = files_.Folder() + "/three.szorv";
        CZorvFileWriter writer;
        ASSERT_TRUE(writer.Open(path_.c_str()));
        const std::uint8_t payload[160] = {};
        std::vector<std::uint8_t> record;
        for (std::uint32_t i = 1; i <= 3; ++i) {
            ruskel::RecordFields fields{.recordType = ruskel::kRecordNavigation, .sonar = 0, .sequence = i};
            ASSERT_TRUE(ruskel::EncodeRecord(fields, payload, record));
            ASSERT_TRUE(writer.Write(record.data(), static_cast<std::uint32_t>(record.size())));
        }
        ASSERT_TRUE(writer.Close());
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
    test_support::MessageSink sink_;
    DeliveredRecords delivered_;
    CZorvFilePlayer player_;
};

TEST_F(ZorvFilePlayerTest, HandsEveryRecordOnThenTheSecondFailedReadEndsThePlayback) {
    player_.StartTimer(1000);
    for (int i = 0; i < 3; ++i)
        player_.Step();
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{1, 2, 3}));
    player_.Step(); // one failure only loses a tick
    EXPECT_EQ(player_.FailedReads(), 1);
    EXPECT_TRUE(player_.IsTimerRunning());
    EXPECT_EQ(Notices(), 0);
    player_.Step();
    EXPECT_EQ(Notices(), 1);
    EXPECT_FALSE(player_.IsTimerRunning());
    EXPECT_EQ(player_.FailedReads(), 0);
}

TEST_F(ZorvFilePlayerTest, StoppingForgetsAFailedReadAndReopenStartsAtTheFirstRecord) {
    for (int i = 0; i < 4; ++i)
        player_.Step();
    EXPECT_EQ(player_.FailedReads(), 1);
    player_.StopTimer();
    EXPECT_EQ(player_.FailedReads(), 0);
    ASSERT_TRUE(player_.Reopen());
    player_.Step();
    EXPECT_EQ(delivered_.sequences.back(), 1u);
    player_.Release();
    EXPECT_FALSE(player_.HasBuffer());
    EXPECT_FALSE(player_.IsOpen());
}

TEST_F(ZorvFilePlayerTest, TheTimerPacesTheRecords) {
    player_.StartTimer(5);
    EXPECT_EQ(player_.TimerInterval(), 5u);
    ASSERT_TRUE(test_support::WaitFor([&] { return Notices() == 1; }, 10000));
    EXPECT_EQ(delivered_.sequences, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(ZorvFilePlayer, OpenFailsForAMissingOrForeignFile) {
    playback_test::TempFiles files;
    CZorvFilePlayer player;
    EXPECT_FALSE(player.Open(files.Folder() + "/none.szorv"));
    EXPECT_FALSE(player.Open(files.Write("x.szorv", playback_test::XtfWith(1))));
    EXPECT_FALSE(player.IsOpen());
}

} // namespace
