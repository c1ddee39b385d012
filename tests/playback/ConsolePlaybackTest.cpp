// The console playing recorded files as the operator does it: the Playback page's dialogs,
// "Play" and "STOP", into the display windows.

#include "console/ConsoleTestSupport.h"

#include "XtfFixture.h"
#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "contacts/ContactDesk.h"
#include "imagery/WaterfallDlg.h"
#include "platform/testing/TestDoubles.h"
#include "playback/PlaybackPage.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFileWriter.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace console_test;
using namespace playback_test;

namespace {

class ConsolePlaybackTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsole();
        Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
        // Fastest, so the files play through quickly.
        auto* speed = Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED);
        speed->SetCurSel(0);
        emit speed->activated(0);
    }
    CPlaybackPage& Page() { return *Console().Panel()->PlaybackPage(); }
    CDialogScript& Script() { return platform::testing::DialogScript(); }
    std::uint32_t HfLines() { return Console().Displays().HighFrequency()->Image().History().Count(); }
    std::vector<std::uint8_t> HfLine(std::uint32_t back = 0) {
        const CLineHistory::Slot* s = Console().Displays().HighFrequency()->Image().History().GetRecent(back);
        return s != nullptr ? std::vector<std::uint8_t>(s->data, s->data + s->length)
                            : std::vector<std::uint8_t>{};
    }
    void Play() { Click(Console().GetDlgItem(IDC_RECORD)); }
    void Stop() { Click(Console().GetDlgItem(IDC_STOP)); }
    bool Idle() {
        return !Console().IsPlaying() && !Console().Playback().IsStopping() &&
               Console().GetWindowText() == CVedAruDlg::kIdleTitle;
    }

    TempFiles files_;
};

TEST_F(ConsolePlaybackTest, AnXtfFilePlaysIntoTheHighFrequencyWaterfallAndEndsRewound) {
    const std::string path = files_.Write("line.xtf", XtfWith(5));
    Script().QueueOpenFileAnswer({QString::fromStdString(path)});
    Page().OnOpenFile();
    ASSERT_TRUE(Console().Playback().XtfFileOpen());
    Play();
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kPlayingXtfTitle);
    ASSERT_TRUE(WaitFor([&] { return HfLines() == 5 && Idle(); }));
    // Ping 5 last, its number next to the track on both sides.
    const std::vector<std::uint8_t> last = HfLine();
    ASSERT_EQ(last.size(), 8u);
    EXPECT_EQ(last[3], 5);
    EXPECT_EQ(last[4], 5);
    EXPECT_TRUE(Console().Playback().PlaybackEnded());
    EXPECT_TRUE(Script().MessageTexts().isEmpty());
    EXPECT_EQ(Page().NoticeText(), CPlaybackPage::kEndOfFile);

    // Rewound: the next Play starts with ping 1, and the file ends again after its last ping.
    Page().ShowNotice({});
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() >= 6; }));
    EXPECT_EQ(HfLine(HfLines() - 6)[4], 1);
    ASSERT_TRUE(WaitFor([&] { return HfLines() == 10 && Idle(); }));
    EXPECT_EQ(HfLine()[4], 5);
    EXPECT_EQ(Page().NoticeText(), CPlaybackPage::kEndOfFile);
}

TEST_F(ConsolePlaybackTest, StopBeforeTheFirstEndPausesAndPlayGoesOn) {
    Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED)->SetCurSel(4);
    emit Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED)->activated(4);
    const std::string path = files_.Write("line.xtf", XtfWith(200));
    Script().QueueOpenFileAnswer({QString::fromStdString(path)});
    Page().OnOpenFile();
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() >= 2; }));
    Stop();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    const std::uint32_t shown = HfLines();
    const std::uint8_t lastPing = HfLine()[4];
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() > shown; }));
    EXPECT_EQ(HfLine(HfLines() - shown - 1)[4], lastPing + 1);
}

TEST_F(ConsolePlaybackTest, ASetOfThreeInMixedCasePlaysInOrderAfterOnePlayAndPlayStartsItAgain) {
    // Each file's pings carry their own numbers: 1x for the first, 2x for the second...
    auto file = [&](const char* name, std::uint32_t base) {
        vesksim::CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
        for (std::uint32_t i = 0; i < 3; ++i)
            WriteNumberedPing(xtf, base + i);
        return QString::fromStdString(files_.Write(name, xtf.Bytes()));
    };
    const QString b = file("b.xtf", 20), a = file("A.XTF", 10), c = file("C.xtf", 30);
    Script().QueueOpenFileAnswer({c, a, b});
    Page().OnOpenMultipleFiles();
    EXPECT_EQ(Page().FileCountText(), QStringLiteral("3"));
    EXPECT_FALSE(Console().IsPlaying()); // the first file waits for Play
    QStringList counts{Page().FileCountText()};
    Play();
    ASSERT_TRUE(WaitFor([&] {
        if (counts.back() != Page().FileCountText())
            counts << Page().FileCountText();
        return Console().Playback().FileSetFinished() && Idle();
    }));
    EXPECT_EQ(counts, (QStringList{"3", "2", "1"}));
    std::vector<int> pings;
    for (std::uint32_t i = HfLines(); i-- > 0;)
        pings.push_back(HfLine(i)[4]);
    EXPECT_EQ(pings, (std::vector<int>{10, 11, 12, 20, 21, 22, 30, 31, 32}));
    EXPECT_EQ(Page().FileNameText(), QStringLiteral("C.xtf"));
    ASSERT_TRUE(WaitFor([&] { return Page().NoticeText() == CPlaybackPage::kEndOfSet; }));

    Play(); // the set again, from its first file, started at once
    ASSERT_TRUE(WaitFor([&] { return HfLines() >= 10; }));
    EXPECT_EQ(HfLine(HfLines() - 10)[4], 10);
}

// While an XTF file plays, the HF title shows the file's range from its channel headers; where
// live lines and played ones meet, one dashed separator line lies between them, on the screen.
TEST_F(ConsolePlaybackTest, AnXtfFileShowsItsRangeAndOneSeparatorFromTheLiveLines) {
    Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_COLLECT);
    const std::vector<std::uint8_t> live(8, 120);
    for (int i = 0; i < 3; ++i)
        Console().Displays().RouteSonarLine(kSonarChannelHighFrequency, live.data(), 8, geo::LineFacts{});
    Console().Displays().SetSonarCaption(kSonarChannelHighFrequency, SonarCaptionInfo{.range = 30});
    Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    vesksim::CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    for (std::uint32_t i = 1; i <= 4; ++i) {
        vesksim::XtfPing ping;
        ping.slantRange = 75.4f;
        xtf.WritePing(ping, Samples(4, 60), Samples(4, 60));
    }
    Script().QueueOpenFileAnswer({QString::fromStdString(files_.Write("range.xtf", xtf.Bytes()))});
    Page().OnOpenFile();
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() == 3 + 1 + 4 && Idle(); }));
    EXPECT_EQ(Console().Displays().HighFrequency()->GetWindowText(), QStringLiteral("SSS HF    Range = 75m"));
    // Newest first: four played lines, the separator (dashes of 0 and 255), the live lines.
    EXPECT_EQ(HfLine(3), std::vector<std::uint8_t>(8, 60));
    EXPECT_EQ(HfLine(4), (std::vector<std::uint8_t>{255, 0, 255, 0, 255, 0, 255, 0}));
    EXPECT_EQ(HfLine(5), live);

    // On the screen: rows of one colour each, but one row that changes colour across.
    CWaterfallDlg& hf = *Console().Displays().HighFrequency();
    const QImage& frame = hf.Image().Frame();
    ASSERT_FALSE(frame.isNull());
    const QRect area = hf.Image().DrawingArea();
    int dashedRows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int changes = 0;
        for (int x = area.left() + 1; x <= area.right(); ++x)
            changes += frame.pixel(x, y) != frame.pixel(x - 1, y) ? 1 : 0;
        dashedRows += changes >= 3 ? 1 : 0;
    }
    EXPECT_GE(dashedRows, 1);
    // Rows are a line each at most a few pixels tall: the separator is one line, not a band.
    EXPECT_LE(dashedRows, area.height() / 8);
}

// The timeline of an XTF file: indexed once it opens, the slider seeks there and the step
// buttons move one ping while stopped; each line's first starboard sample is its ping number.
class ConsoleTimelineTest : public ConsolePlaybackTest {
protected:
    void OpenNumbered(std::uint32_t pings, int speed) {
        auto* list = Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED);
        list->SetCurSel(speed);
        emit list->activated(speed);
        vesksim::CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
        for (std::uint32_t i = 1; i <= pings; ++i) {
            Samples side(4, 7);
            side[0] = static_cast<std::uint16_t>(i);
            vesksim::XtfPing ping;
            ping.pingNumber = i;
            ping.minute = static_cast<std::uint8_t>(i / 60); // a ping a second from 12:00:01
            ping.second = static_cast<std::uint8_t>(i % 60);
            xtf.WritePing(ping, side, side);
        }
        Script().QueueOpenFileAnswer({QString::fromStdString(files_.Write("timeline.xtf", xtf.Bytes()))});
        Page().OnOpenFile();
        ASSERT_TRUE(WaitFor([&] { return Console().TimelineIndex().Ready(); }));
    }
    int ShownPing() { return HfLines() > 0 ? HfLine()[4] : 0; }
    void Click(int id) { console_test::Click(Page().GetDlgItem(id)); }
};

TEST_F(ConsoleTimelineTest, TheSliderSeeksAndTheStepButtonsMoveOnePingWhileStopped) {
    OpenNumbered(50, 0);
    EXPECT_EQ(Page().SliderMaximum(), 49);
    EXPECT_EQ(Page().PositionText(), QStringLiteral("Ping 1 of 50   12:00:01.000 UTC"));
    Page().OnSliderReleased(30);
    EXPECT_EQ(ShownPing(), 31); // shown at once while stopped
    EXPECT_EQ(Page().PositionText(), QStringLiteral("Ping 31 of 50   12:00:31.000 UTC"));
    EXPECT_EQ(Page().SliderPosition(), 30);
    Click(CPlaybackPage::IDC_STEP_BACK);
    EXPECT_EQ(ShownPing(), 30);
    Click(CPlaybackPage::IDC_STEP_FORWARD);
    Click(CPlaybackPage::IDC_STEP_FORWARD);
    EXPECT_EQ(ShownPing(), 32);
    Page().OnSliderReleased(49);
    Click(CPlaybackPage::IDC_STEP_FORWARD); // the last ping stays the last
    EXPECT_EQ(ShownPing(), 50);
    Page().OnSliderReleased(0);
    Click(CPlaybackPage::IDC_STEP_BACK);
    EXPECT_EQ(ShownPing(), 1);
    // Play goes on after the ping shown.
    Page().OnSliderReleased(44);
    const std::uint32_t before = HfLines();
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() >= before + 2; }));
    EXPECT_EQ(HfLine(HfLines() - before - 1)[4], 46);
}

TEST_F(ConsoleTimelineTest, SeekingWhilePlayingGoesOnFromThere) {
    OpenNumbered(200, 4); // "Slowest": 100 ms a ping
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() >= 1; }));
    Page().OnSliderReleased(150);
    const std::uint32_t before = HfLines();
    ASSERT_TRUE(WaitFor([&] { return HfLines() > before; }));
    EXPECT_EQ(HfLine(HfLines() - before - 1)[4], 151);
    // Steps are for a stopped file.
    const int shown = ShownPing();
    Click(CPlaybackPage::IDC_STEP_BACK);
    EXPECT_GE(ShownPing(), shown);
}

// At 2x a ping recorded a second after the last is shown half a second after it, by the
// console's clock (the test's).
TEST_F(ConsoleTimelineTest, ARealTimeRateShowsEachPingWhenItsRecordTimeHasCome) {
    OpenNumbered(10, 0);
    auto* rate = Page().Item<CComboBox>(CPlaybackPage::IDC_RATE);
    rate->SetCurSel(2); // 2x
    emit rate->activated(2);
    EXPECT_EQ(Page().SelectedInterval(), CPlaybackPage::kRealTimeInterval);
    const std::int64_t start = 1'900'000'000'000;
    platform::testing::FakeClock().SetNow(platform::FromEpochMs(start));
    Play();
    ASSERT_TRUE(WaitFor([&] { return HfLines() == 1; }));
    // Many ticks of the real timer pass, the console's clock stands: nothing more is due.
    test_support::WaitFor([] { return false; }, 150);
    EXPECT_EQ(HfLines(), 1u);
    platform::testing::FakeClock().SetNow(platform::FromEpochMs(start + 499));
    test_support::WaitFor([] { return false; }, 100);
    EXPECT_EQ(HfLines(), 1u);
    platform::testing::FakeClock().SetNow(platform::FromEpochMs(start + 500));
    ASSERT_TRUE(WaitFor([&] { return HfLines() == 2; }));
    EXPECT_EQ(ShownPing(), 2);
    // Two seconds of the recording later, four more pings are due at once.
    platform::testing::FakeClock().SetNow(platform::FromEpochMs(start + 2500));
    ASSERT_TRUE(WaitFor([&] { return HfLines() == 6; }));
    test_support::WaitFor([] { return false; }, 100);
    EXPECT_EQ(HfLines(), 6u);
    EXPECT_EQ(ShownPing(), 6);
}

TEST_F(ConsoleTimelineTest, InASetTheSliderSeeksInTheFileThatPlays) {
    auto* list = Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED);
    list->SetCurSel(1); // "Faster": 25 ms a ping
    emit list->activated(1);
    auto file = [&](const char* name, std::uint32_t base) {
        vesksim::CXtfWriter xtf;
        xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
        for (std::uint32_t i = 0; i < 40; ++i)
            WriteNumberedPing(xtf, base + i);
        return QString::fromStdString(files_.Write(name, xtf.Bytes()));
    };
    Script().QueueOpenFileAnswer({file("a.xtf", 100), file("b.xtf", 200)});
    Page().OnOpenMultipleFiles();
    Play();
    ASSERT_TRUE(WaitFor([&] {
        return Page().FileNameText() == QStringLiteral("b.xtf") && Console().TimelineIndex().Ready() &&
               HfLines() > 40;
    }));
    EXPECT_EQ(Console().TimelineIndex().Count(), 40u);
    Page().OnSliderReleased(35);
    const std::uint32_t before = HfLines();
    ASSERT_TRUE(WaitFor([&] { return HfLines() > before; }));
    EXPECT_EQ(HfLine(HfLines() - before - 1)[4], 235);
}

// A record file: records numbered from base, a second apart from 12:00:00 on 1 May 2024.
QString WriteRecords(TempFiles& files, const char* name, std::uint32_t base, std::uint32_t count) {
    const std::string path = files.Folder() + "/" + name;
    CZorvFileWriter writer;
    EXPECT_TRUE(writer.Open(path.c_str()));
    const std::uint8_t payload[64] = {};
    std::vector<std::uint8_t> record;
    for (std::uint32_t i = 0; i < count; ++i) {
        ruskel::RecordFields fields{.recordType = ruskel::kRecordNavigation,
                                    .sonar = 0,
                                    .sequence = base + i,
                                    .time = ruskel::MakeRecordTime(2024, 122, 12, i / 60, i % 60)};
        EXPECT_TRUE(ruskel::EncodeRecord(fields, payload, record));
        EXPECT_TRUE(writer.Write(record.data(), static_cast<std::uint32_t>(record.size())));
    }
    EXPECT_TRUE(writer.Close());
    return QString::fromStdString(path);
}

// The record number on the page: "Record 31 of 50 ..." gives 31.
int ShownRecord(const QString& text) {
    const QStringList words = text.split(' ');
    return words.size() > 1 && words[0] == QStringLiteral("Record") ? words[1].toInt() : 0;
}

TEST_F(ConsoleTimelineTest, ARecordFileHasTheSliderAndStepsWhileStopped) {
    Script().QueueOpenFileAnswer({WriteRecords(files_, "line.szorv", 1, 50)});
    Page().OnOpenFile();
    ASSERT_TRUE(Console().Playback().ZorvFileOpen());
    ASSERT_TRUE(WaitFor([&] { return Console().TimelineIndex().Ready(); }));
    EXPECT_EQ(Page().SliderMaximum(), 49);
    EXPECT_EQ(Page().PositionText(), QStringLiteral("Record 1 of 50   12:00:00.000 UTC"));
    Page().OnSliderReleased(30);
    EXPECT_EQ(Page().PositionText(), QStringLiteral("Record 31 of 50   12:00:30.000 UTC"));
    EXPECT_EQ(Page().SliderPosition(), 30);
    Click(CPlaybackPage::IDC_STEP_BACK);
    EXPECT_EQ(Page().PositionText(), QStringLiteral("Record 30 of 50   12:00:29.000 UTC"));
    Click(CPlaybackPage::IDC_STEP_FORWARD);
    Click(CPlaybackPage::IDC_STEP_FORWARD);
    EXPECT_EQ(ShownRecord(Page().PositionText()), 32);
    Page().OnSliderReleased(49);
    Click(CPlaybackPage::IDC_STEP_FORWARD); // the last record stays the last
    EXPECT_EQ(ShownRecord(Page().PositionText()), 50);
}

TEST_F(ConsoleTimelineTest, InASetOfRecordFilesTheSliderSeeksInTheFileThatPlays) {
    auto* list = Page().Item<CComboBox>(CPlaybackPage::IDC_SPEED);
    list->SetCurSel(1); // "Faster": 25 ms a record
    emit list->activated(1);
    Script().QueueOpenFileAnswer(
        {WriteRecords(files_, "a.szorv", 100, 40), WriteRecords(files_, "b.szorv", 200, 400)});
    Page().OnOpenMultipleFiles();
    Play();
    ASSERT_TRUE(WaitFor([&] {
        return Page().FileNameText() == QStringLiteral("b.szorv") && Console().TimelineIndex().Ready();
    }));
    EXPECT_EQ(Console().TimelineIndex().Count(), 400u);
    EXPECT_EQ(Console().TimelineIndex().At(0).pingNumber, 200u);
    Page().OnSliderReleased(300);
    // 25 ms a record: without the seek the second file would not be past its hundredth record
    // for seconds.
    ASSERT_TRUE(WaitFor([&] { return ShownRecord(Page().PositionText()) > 300; }));
    EXPECT_LE(ShownRecord(Page().PositionText()), 400);
    Stop();
}

// An XTF ping's facts come from its own header: its time, its range and where the sensor was.
TEST_F(ConsolePlaybackTest, AnXtfPingGivesItsLineTheNavigationOfItsOwnHeader) {
    Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    vesksim::CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    for (std::uint8_t i = 0; i < 2; ++i) {
        vesksim::XtfPing ping;
        ping.second = static_cast<std::uint8_t>(10 + i);
        ping.hundredths = 50;
        ping.latitude = 63.25 + i * 0.001;
        ping.longitude = -8.5;
        ping.heading = 271.5f;
        ping.altitude = 12.5f;
        ping.depth = 40.25f;
        ping.slantRange = 60;
        xtf.WritePing(ping, Samples(4, 60), Samples(4, 60));
    }
    Script().QueueOpenFileAnswer({QString::fromStdString(files_.Write("nav.xtf", xtf.Bytes()))});
    Page().OnOpenFile();
    Play();
    const CScrollbackHistory& lines = Console().Displays().HighFrequency()->Scrollback();
    ASSERT_TRUE(WaitFor([&] { return lines.Count() >= 2 && Idle(); }));
    const CScrollbackHistory::Line* newest = lines.Recent(0);
    ASSERT_NE(newest, nullptr);
    // 2024-03-01 12:00:11.50 UTC: 19,783 days after 1970, then 43,211.5 s.
    EXPECT_DOUBLE_EQ(newest->facts.time, 19'783.0 * 86'400 + 43'211.5);
    EXPECT_DOUBLE_EQ(newest->facts.range, 60.0);
    EXPECT_EQ(newest->facts.samplesPerSide, 4u);
    ASSERT_TRUE(newest->facts.nav.has_value());
    EXPECT_DOUBLE_EQ(newest->facts.nav->latitude, 63.251);
    EXPECT_DOUBLE_EQ(newest->facts.nav->longitude, -8.5);
    EXPECT_DOUBLE_EQ(newest->facts.nav->heading, 271.5);
    EXPECT_DOUBLE_EQ(newest->facts.nav->altitude, 12.5);
    EXPECT_DOUBLE_EQ(newest->facts.nav->depth, 40.25);
    EXPECT_DOUBLE_EQ(lines.Recent(1)->facts.nav->latitude, 63.25);
}

TEST_F(ConsolePlaybackTest, KeyEDuringAnXtfFileDropsAnEventAtThePlayedPingsPlaceAndTimeOnTheWaterfall) {
    CContactDesk& desk = *Console().Contacts();
    // The last fix of a live run before, newer than the file's pings.
    std::optional<geo::NavFix> navigation =
        geo::NavFix{.time = 1.9e9, .latitude = 59.5, .longitude = 10.25, .heading = 90, .altitude = 10};
    desk.SetPresentFix([&] { return navigation; });
    Click(Console().GetDlgItem(IDC_SSS_HF));
    vesksim::CXtfWriter xtf;
    xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
    // An odd count: the window draws every second line, so the last is drawn too.
    for (std::uint8_t i = 0; i < 21; ++i) {
        vesksim::XtfPing ping;
        ping.second = i;
        ping.hundredths = 25;
        ping.latitude = 63.25 + i * 0.001;
        ping.longitude = -8.5;
        ping.heading = 271.5f;
        ping.altitude = 12.5f;
        ping.slantRange = 60;
        xtf.WritePing(ping, Samples(4, 60), Samples(4, 60));
    }
    Script().QueueOpenFileAnswer({QString::fromStdString(files_.Write("events.xtf", xtf.Bytes()))});
    Page().OnOpenFile();
    Play();
    const CScrollbackHistory& lines = Console().Displays().HighFrequency()->Scrollback();
    ASSERT_TRUE(WaitFor([&] { return lines.Count() >= 21 && Idle(); }));

    // (The list may hold what earlier runs left in the data folder.)
    const int before = desk.List().Count();
    Console().activateWindow();
    QApplication::setActiveWindow(&Console());
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &Console(),
                    Qt::Key_E);
    ASSERT_EQ(desk.List().Count(), before + 1);
    const Contact event = desk.List().At(before);
    EXPECT_EQ(event.kind, ContactKind::Event);
    // 2024-03-01 12:00:20.25 UTC, the last ping's, and its place.
    EXPECT_DOUBLE_EQ(event.time, 19'783.0 * 86'400 + 43'220.25);
    ASSERT_TRUE(event.position.has_value());
    EXPECT_DOUBLE_EQ(event.position->latitude, 63.25 + 20 * 0.001);
    EXPECT_DOUBLE_EQ(event.position->longitude, -8.5);
    EXPECT_EQ(event.recording, "events.xtf");
    // Marked on the waterfall at the line of that ping.
    CWaterfallDlg& hf = *Console().Displays().HighFrequency();
    ASSERT_TRUE(WaitFor([&] { return hf.isVisible() && !hf.PictureRect().isEmpty(); }));
    const auto mark = desk.Marks().MarkPoint(event, hf);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(hf.PickAt(*mark)->serial, lines.NewestSerial());

    // A fix the navigation gets while the file plays (a recording's own) is the present again.
    navigation->time = 1.9e9 + 1;
    desk.DropEvent();
    ASSERT_EQ(desk.List().Count(), before + 2);
    EXPECT_DOUBLE_EQ(desk.List().At(before + 1).position->latitude, 59.5);
}

// A long line's separator: 32 dashes of equal length, highest first.
TEST(SeparatorLine, ThirtyTwoDashesAcrossALongLine) {
    const std::vector<std::uint8_t> line = CDisplayManager::SeparatorLine(3200);
    ASSERT_EQ(line.size(), 3200u);
    for (std::size_t i = 0; i < line.size(); ++i)
        ASSERT_EQ(line[i], (i / 100) % 2 == 0 ? 255 : 0) << i;
}

} // namespace
