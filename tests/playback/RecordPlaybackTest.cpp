// A .szorv recording made by the PLC simulator's logging, played back by the console through the
// record queue and the data record router into every display, as live records go.

#include "console/ConsoleTestSupport.h"

#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/PositionDlg.h"
#include "platform/testing/TestDoubles.h"
#include "playback/PlaybackPage.h"
#include "ruskel/ZorvFile.h"
#include "ruskel/ZorvFormat.h"
#include "sim/PlcSimulator.h"

#include <QFile>
#include <QLineEdit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace console_test;

namespace {

struct Census {
    std::uint32_t sideScanHf = 0, sideScanLf = 0, subBottom = 0, navigation = 0, other = 0;
    tagRECORDTIME lastTime{};
    std::vector<std::uint64_t> offsets; // where each record starts
    bool operator==(const Census& o) const {
        return sideScanHf == o.sideScanHf && sideScanLf == o.sideScanLf && subBottom == o.subBottom &&
               navigation == o.navigation;
    }
};

// What a file holds, by the codec's own reader.
Census Count(const std::string& path) {
    Census c;
    CZorvFile file;
    EXPECT_TRUE(file.Open(path.c_str(), ZORV_FILE_READ));
    std::vector<std::uint8_t> buffer(2'097'152);
    std::uint32_t length = 0;
    for (;;) {
        const std::uint64_t at = file.Position();
        if (!file.Read(buffer.data(), &length, static_cast<std::uint32_t>(buffer.size()), false))
            break;
        c.offsets.push_back(at);
        tagRECORDHEADERZORV header;
        std::memcpy(&header, buffer.data(), sizeof header);
        if (header.RecordType == ruskel::kRecordSideScan && header.Sonar == ruskel::kSonarSideScanHigh)
            ++c.sideScanHf;
        else if (header.RecordType == ruskel::kRecordSideScan)
            ++c.sideScanLf;
        else if (header.RecordType == ruskel::kRecordSubBottom)
            ++c.subBottom;
        else if (header.RecordType == ruskel::kRecordNavigation)
            ++c.navigation;
        else
            ++c.other;
        if (header.RecordType != ruskel::kRecordStatus)
            c.lastTime = header.RecordTime;
    }
    return c;
}

class RecordPlaybackTest : public ConsoleTest {
protected:
    // One recording for the whole suite: the simulator logs a few seconds' worth of every stream.
    static void SetUpTestSuite() {
        recordingDir_ = new QTemporaryDir;
        vesksim::SimOptions options;
        options.port = 0;
        options.dataRoot = recordingDir_->path().toStdString() + "/plc-data";
        options.samples = 120;
        options.sbpSamples = 100;
        options.alarmInterval = 0;
        options.quiet = true;
        // Short ranges, so the pings follow each other quickly.
        options.hfRange = 30;
        options.lfRange = 30;
        options.sbpRange = 10;
        options.pingRate = 40;
        options.sbpRate = 40;
        options.navRate = 20;
        vesksim::CPlcSimulator sim(options);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        // Logging as the console asks for it, through a console of its own.
        QTemporaryDir settingsDir;
        CConfigFile settings(settingsDir.path().toStdString() + "/");
        ASSERT_TRUE(settings.Load());
        CVedAruDlg console(settings);
        ASSERT_TRUE(console.Create());
        ASSERT_TRUE(console.ConnectToPlc(QStringLiteral("127.0.0.1"), sim.Port()));
        ASSERT_TRUE(WaitFor([&] { return console.IsConnected(); }));
        ASSERT_TRUE(console.Logging(true));
        ASSERT_TRUE(WaitFor([&] {
            const std::string log = sim.LogFilePath();
            return !log.empty() && std::filesystem::exists(log) && std::filesystem::file_size(log) > 50'000;
        }));
        console.Logging(false);
        sim.Stop();
        recording_ = sim.LogFilePath();
        console.EndConsole();
    }
    static void TearDownTestSuite() {
        delete recordingDir_;
        recordingDir_ = nullptr;
    }

    void SetUp() override {
        ConsoleTest::SetUp();
        ASSERT_FALSE(recording_.empty());
        StartConsole();
        Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
        auto* speed = Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED);
        speed->SetCurSel(0); // "Fastest"
        emit speed->activated(0);
    }
    CPlaybackPage& Page() { return *Console().Panel()->PlaybackPage(); }
    Census Shown() {
        CDisplayManager& d = Console().Displays();
        Census c;
        c.sideScanHf = d.HighFrequency()->Image().History().Count();
        c.sideScanLf = d.LowFrequency()->Image().History().Count();
        c.subBottom = d.SubBottom()->Image().History().Count();
        c.navigation = static_cast<std::uint32_t>(d.DataTable()->Received().count);
        return c;
    }
    // A waterfall keeps as many lines as its history holds.
    Census Expected(Census c) {
        CDisplayManager& d = Console().Displays();
        c.sideScanHf = std::min(c.sideScanHf, d.HighFrequency()->Image().History().Slots());
        c.sideScanLf = std::min(c.sideScanLf, d.LowFrequency()->Image().History().Slots());
        c.subBottom = std::min(c.subBottom, d.SubBottom()->Image().History().Slots());
        return c;
    }
    void PlayToTheEnd(const std::string& path) {
        platform::testing::DialogScript().QueueOpenFileAnswer({QString::fromStdString(path)});
        Page().OnOpenFile();
        ASSERT_TRUE(Console().Playback().ZorvFileOpen());
        Click(Console().GetDlgItem(IDC_RECORD));
        EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kPlayingZorvTitle);
        ASSERT_TRUE(
            WaitFor([&] { return Console().Playback().PlaybackEnded() && !Console().IsPlaying(); }, 30000));
        EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kIdleTitle);
    }
    std::string Copy(const char* name) {
        const std::string path = folder_ + name;
        std::filesystem::copy_file(recording_, path);
        return path;
    }

    static inline QTemporaryDir* recordingDir_ = nullptr;
    static inline std::string recording_;
};

TEST_F(RecordPlaybackTest, EveryRecordReachesItsDisplaysAndTimeSyncSetsTheClock) {
    // Kept in a folder named "xtf": the extension, not the folder, makes it a record file.
    std::filesystem::create_directory(folder_ + "xtf");
    const std::string path = folder_ + "xtf/survey.SZORV";
    std::filesystem::copy_file(recording_, path);
    const Census inFile = Count(path);
    ASSERT_GT(inFile.sideScanHf, 3u);
    ASSERT_GT(inFile.sideScanLf, 3u);
    ASSERT_GT(inFile.subBottom, 3u);
    ASSERT_GT(inFile.navigation, 3u);

    Console().SetTimeSync(true);
    PlayToTheEnd(path);
    EXPECT_EQ(Shown(), Expected(inFile));
    CDisplayManager& d = Console().Displays();
    EXPECT_EQ(d.Attitudes()->Received().count, inFile.navigation);
    EXPECT_EQ(d.Depth()->Received().count, inFile.navigation);
    EXPECT_EQ(d.Positions()->Received().count, inFile.navigation);
    EXPECT_EQ(d.Heading()->Received().count, inFile.navigation);

    // The clock follows the record times; the last set is the last record's time of day.
    const auto last = platform::testing::FakeClock().LastSet();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->hour, inFile.lastTime.Hours);
    EXPECT_EQ(last->minute, inFile.lastTime.Minutes);
    EXPECT_EQ(last->second, static_cast<std::uint16_t>(inFile.lastTime.Seconds));
}

TEST_F(RecordPlaybackTest, ADamagedAndTruncatedRecordingPlaysAroundTheDamage) {
    const Census whole = Count(recording_);
    const std::string path = Copy("damaged.szorv");
    // One record's payload spoilt in the middle of the file, and the last record cut short.
    ASSERT_GT(whole.offsets.size(), 10u);
    const std::uint64_t spoilt = whole.offsets[whole.offsets.size() / 2] + ruskel::kHeaderSize + 20;
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(spoilt));
        f.put('\x5A').put('\xA5').put('\x5A');
    }
    std::filesystem::resize_file(path, whole.offsets.back() + 30);
    const Census damaged = Count(path);
    ASSERT_EQ(damaged.offsets.size(), whole.offsets.size() - 2);

    PlayToTheEnd(path);
    EXPECT_EQ(Shown(), Expected(damaged));
}

TEST_F(RecordPlaybackTest, StopRewindsToTheFirstRecord) {
    const Census whole = Count(recording_);
    platform::testing::DialogScript().QueueOpenFileAnswer({QString::fromStdString(recording_)});
    Page().OnOpenFile();
    Click(Console().GetDlgItem(IDC_RECORD));
    ASSERT_TRUE(WaitFor([&] { return Console().RecordPlayer().Position() > whole.offsets[5]; }));
    Click(Console().GetDlgItem(IDC_STOP));
    EXPECT_FALSE(Console().IsPlaying());
    EXPECT_FALSE(Console().RecordPlayer().IsTimerRunning());
    EXPECT_EQ(Console().RecordPlayer().Position(), whole.offsets.front());
}

} // namespace
