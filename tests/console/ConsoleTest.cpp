// The console on its own, without a PLC: its start-up, its controls' rules, the alarm indicator,
// the clock, the window sizes, the mode switch and what survives a restart.

#include "ConsoleTestSupport.h"

#include "app/AboutDlg.h"
#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "app/VedAruApp.h"
#include "controls/ColorLabel.h"
#include "controls/LampStatic.h"
#include "controls/ShadeButton.h"
#include "detect/DetectorDesk.h"
#include "imagery/HfSonarPage.h"
#include "imagery/LfSonarPage.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/SbpSonarPage.h"
#include "imagery/WaterfallDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "monitor/AlarmDlg.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/PositionDlg.h"
#include "platform/ListCtrl.h"
#include "platform/MenuTemplate.h"
#include "platform/WindowCascade.h"
#include "platform/testing/TestDoubles.h"
#include "playback/PlaybackPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceLoader.h"
#include "resources/WindowMessages.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>

namespace {

using console_test::Choose;
using console_test::Click;
using console_test::ConsoleTest;
using console_test::WaitFor;
using platform::testing::DialogScript;

// The mean red of a button's normal face: the display toggles' open tint (14 % toward
// RGB(0, 80, 244)) takes more red out of the face than the closed one (4 % toward
// RGB(55, 55, 255)).
double MeanRed(const CShadeButton& button) {
    const QImage face = button.Render(CShadeButton::Look::Normal, false);
    double sum = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            sum += qRed(face.pixel(x, y));
    return sum / (face.width() * face.height());
}

class ConsoleStartTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsole();
    }
};

TEST_F(ConsoleStartTest, StartsIdleInCollectModeWithEveryPartInPlace) {
    CVedAruDlg& c = Console();
    EXPECT_EQ(c.GetWindowText(), QStringLiteral("Vesk Data Visualization Utility - SYSTEM IDLE"));
    EXPECT_FALSE(c.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(c.IsDraggedByClientArea());
    EXPECT_TRUE(c.IsTimerRunning(CVedAruDlg::TIMER_CLOCK));
    EXPECT_FALSE(c.IsConnected());
    EXPECT_EQ(c.Mode(), CVedAruDlg::MODE_COLLECT);
    EXPECT_EQ(c.GetDlgItemText(IDC_RECORD), QStringLiteral("Record"));

    // Labels: the elapsed time waits hidden for Playback mode.
    auto* clock = c.Item<CColorLabel>(IDC_CLOCK);
    auto* elapsed = c.Item<CColorLabel>(IDC_ELAPSED);
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(elapsed, nullptr);
    EXPECT_EQ(clock->GetBkColor(), RGB(0, 35, 0));
    EXPECT_EQ(clock->GetTextColor(), RGB(0, 255, 55));
    EXPECT_EQ(elapsed->GetTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(elapsed->GetWindowText(), QStringLiteral("SYSTEM IDLE"));
    EXPECT_FALSE(elapsed->isVisible());

    // Lamps: the alarm lamp green; General's report lamp lit, the other three dark.
    EXPECT_EQ(c.Lamp(IDC_ALARM_LAMP)->ColourRow(), CLampStatic::GREEN);
    EXPECT_EQ(c.Lamp(IDC_ALARM_LAMP)->Column(), CLampStatic::LIT);
    EXPECT_EQ(c.CurrentReportLamp(), IDC_LAMP_GENERAL);
    EXPECT_EQ(c.Lamp(IDC_LAMP_GENERAL)->Column(), CLampStatic::LIT);
    for (int id : {IDC_LAMP_RUNLIST, IDC_LAMP_MODULES, IDC_LAMP_HEALTH}) {
        EXPECT_EQ(c.Lamp(id)->ColourRow(), CLampStatic::YELLOW);
        EXPECT_EQ(c.Lamp(id)->Column(), CLampStatic::DARK);
    }

    // The system report works in the console's list and has shown General once.
    EXPECT_EQ(c.SystemReport().AttachCount(), 1);
    EXPECT_EQ(c.SystemReport().List(), c.Item<CListCtrl>(IDC_REPORT_LIST));
    EXPECT_EQ(c.SystemReport().Pages(), c.Panel());
    EXPECT_EQ(c.SystemReport().ConsoleWindow(), &c);
    EXPECT_EQ(c.SystemReport().ViewsShown(), std::vector<int>{CSystemReport::VIEW_GENERAL});

    // The panel: five tabs, the setup page shown.
    CPanelTab* panel = c.Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetItemCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel->GetItemText(i), QString::fromLatin1(CPanelTab::kTabTexts[i]));
    EXPECT_EQ(panel->CurrentPage(), CPanelTab::PAGE_SETUP);
    for (int i = 0; i < CPanelTab::kPageCount; ++i) {
        ASSERT_NE(panel->Page(i), nullptr);
        EXPECT_EQ(panel->Page(i)->isVisible(), i == CPanelTab::PAGE_SETUP) << "page " << i;
    }

    // The display windows exist, hidden, with their titles; the alarm window too.
    CDisplayManager& d = c.Displays();
    ASSERT_TRUE(d.IsCreated());
    const char* titles[] = {"High Frequency Side Scan Display", "Low Frequency Side Scan Display",
                            "Sub Bottom Profiler Display", "Attitude Time Series Display"};
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i) {
        ASSERT_NE(d.Display(i), nullptr);
        EXPECT_FALSE(d.Display(i)->isVisible()) << "display " << i;
        if (i < 4) {
            EXPECT_EQ(d.Display(i)->GetWindowText(), QString::fromLatin1(titles[i]));
        }
    }
    EXPECT_EQ(d.Depth()->GetWindowText(), QStringLiteral("Depth Timeseries"));
    EXPECT_EQ(d.HighFrequency()->Kind(), 0);
    EXPECT_EQ(d.LowFrequency()->Kind(), 1);
    ASSERT_NE(c.AlarmWindow(), nullptr);
    EXPECT_TRUE(c.AlarmWindow()->IsCreated());
    EXPECT_FALSE(c.AlarmWindow()->isVisible());
    EXPECT_EQ(c.AlarmWindow()->GetWindowText(), QStringLiteral("Alarm/Status/Info Display"));
    EXPECT_EQ(c.AlarmCount(), 0);
}

TEST_F(ConsoleStartTest, CloseBoxEscapeAndEnterDoNotEndIt) {
    CVedAruDlg& c = Console();
    c.close();
    QTest::keyClick(&c, Qt::Key_Escape);
    QTest::keyClick(&c, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(c.IsShuttingDown());
    EXPECT_TRUE(DialogScript().Calls().empty());
}

TEST_F(ConsoleStartTest, QuitAsksAndOnlyYesShutsDown) {
    DialogScript().QueueMessageBoxAnswer(IDNO);
    Click(Console().GetDlgItem(IDC_QUIT));
    EXPECT_FALSE(Console().IsShuttingDown());
    DialogScript().QueueMessageBoxAnswer(IDYES);
    Click(Console().GetDlgItem(IDC_QUIT));
    EXPECT_TRUE(Console().IsShuttingDown());
    EXPECT_FALSE(Console().isVisible());
    EXPECT_EQ(DialogScript().MessageTexts(),
              QStringList(2, QStringLiteral("    Are you absolutely sure you want to quit?")));
    EXPECT_FALSE(Console().Displays().IsCreated());
    EXPECT_EQ(Console().Panel()->Page(0), nullptr);
}

TEST_F(ConsoleStartTest, RecordAndStopWhileDisconnectedDoNothingAndAskNothing) {
    Click(Console().GetDlgItem(IDC_RECORD));
    Click(Console().GetDlgItem(IDC_STOP));
    EXPECT_FALSE(Console().IsRecording());
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kIdleTitle);
    EXPECT_TRUE(DialogScript().Calls().empty());
}

TEST_F(ConsoleStartTest, RemoteOperationsWhileDisconnectedSendNothing) {
    CVedAruDlg& c = Console();
    // Subscribe and Unsubscribe report success, so a page's bookkeeping goes on; the rest fail.
    std::vector<bool> answers;
    c.Subscribe(2, 3000, [&](bool added) { answers.push_back(added); });
    c.Unsubscribe(2, 3000, [&](bool removed) { answers.push_back(removed); });
    EXPECT_EQ(answers, (std::vector<bool>{true, true})) << "answered at once";
    const bool results[] = {
        c.PingEnable(2, true),
        c.SetRange(2, 50),
        c.TxPower(2, 10),
        c.RxGain(0, 4),
        c.SetDuration(0, 100),
        c.SetPulse(2, "a.spf"),
        c.GetPulseFiles(2),
        c.Logging(true),
        c.LoggingSetup(200, 100),
        c.SetPath("x"),
        c.Shutdown(0),
        c.Alarm(3, 1),
        c.AutoHealthCheck(true, 10),
        c.ReportAlarms(),
        c.Report(),
        c.RunList(),
        c.Modules(),
        c.Version(),
        c.Health(),
    };
    for (bool result : results)
        EXPECT_FALSE(result);
    EXPECT_FALSE(c.DisconnectFromPlc());
    EXPECT_TRUE(DialogScript().Calls().empty());
}

TEST_F(ConsoleStartTest, ReportRefreshRunsOnlyWhenSwitchedOnWithAPeriod) {
    CVedAruDlg& c = Console();
    const auto running = [&] { return c.IsTimerRunning(CVedAruDlg::TIMER_REPORT_REFRESH); };
    c.SetReportRefresh(1, 10);
    EXPECT_TRUE(running());
    c.SetReportRefresh(0, 10);
    EXPECT_FALSE(running());
    c.SetReportRefresh(2, 10); // only exactly 1 is on
    EXPECT_FALSE(running());
    c.SetReportRefresh(1, 0);
    EXPECT_FALSE(running());
}

TEST_F(ConsoleStartTest, TimersRunAtTheirPeriods) {
    CVedAruDlg& c = Console();
    EXPECT_EQ(c.TimerInterval(CVedAruDlg::TIMER_CLOCK), 1000u);
    EXPECT_EQ(c.TimerInterval(CVedAruDlg::TIMER_ALARM_SOUND), 0u);
    c.RaiseAlarmIndicator();
    EXPECT_EQ(c.TimerInterval(CVedAruDlg::TIMER_ALARM_SOUND), 2000u);
    EXPECT_EQ(c.Lamp(IDC_ALARM_LAMP)->TimerInterval(CLampStatic::TIMER_BLINK), 50u);
    // The report refresh period is given in seconds.
    for (const unsigned seconds : {10u, 37u, 999u}) {
        c.SetReportRefresh(1, seconds);
        EXPECT_EQ(c.TimerInterval(CVedAruDlg::TIMER_REPORT_REFRESH), seconds * 1000) << seconds << " s";
    }
}

TEST_F(ConsoleStartTest, ScalingSwitchesAndRestartsEveryScalerOfOneChannel) {
    CVedAruDlg& c = Console();
    EXPECT_EQ(c.ScalersOf(0).size(), 1u);
    EXPECT_EQ(c.ScalersOf(1).size(), 2u);
    EXPECT_EQ(c.ScalersOf(2).size(), 2u);
    EXPECT_TRUE(c.ScalersOf(3).empty());
    EXPECT_TRUE(c.ScalersOf(-1).empty());
    c.EnableScaling(3, 1);
    c.ResetScaling(3);
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        // Every scaler takes a line, so that a restart shows.
        for (int any = 0; any < 3; ++any)
            for (CDataScaler* s : c.ScalersOf(any))
                s->NextLine(7);
        c.EnableScaling(channel, 1);
        c.ResetScaling(channel);
        for (int other = 0; other < 3; ++other) {
            for (CDataScaler* s : c.ScalersOf(other)) {
                EXPECT_EQ(s->Enabled(), other == channel) << other;
                EXPECT_EQ(s->Ref(), other == channel ? CDataScaler::kResetValue : 7) << other;
            }
        }
        c.EnableScaling(channel, 2); // only 1 switches on
        for (CDataScaler* s : c.ScalersOf(channel))
            EXPECT_FALSE(s->Enabled());
    }
}

// A side-scan record of n samples a side, every sample the same, with one gain exponent for both
// sides; laid out as the PLC lays it out (S = 2n, trailing blocks after 2S).
std::vector<std::uint8_t> SideScanRecord(std::uint16_t sonar, std::uint32_t n, std::int16_t sample,
                                         std::int16_t gain, tagRECORDTIME time = {}) {
    const std::size_t S = 2 * n;
    std::vector<std::uint8_t> p(266 + 2 * S, 0);
    const auto put = [&p](std::size_t at, auto value) { std::memcpy(p.data() + at, &value, sizeof value); };
    p[36] = 2;
    put(40, n);
    p[100 + S] = 2;
    put(104 + S, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        put(96 + 2 * i, sample);
        put(160 + S + 2 * i, sample);
    }
    put(184 + 2 * S, gain);
    put(264 + 2 * S, gain);
    ruskel::RecordFields fields;
    fields.recordType = ruskel::kRecordSideScan;
    fields.sonar = sonar;
    fields.time = time;
    std::vector<std::uint8_t> record;
    EXPECT_TRUE(ruskel::EncodeRecord(fields, p, record));
    return record;
}

TEST_F(ConsoleStartTest, TickingLowFrequencyScalingScalesTheLowFrequencyWaterfallOnly) {
    CVedAruDlg& c = Console();
    CDisplaySetupPage* page = c.Panel()->DisplaySetupPage();
    ASSERT_NE(page, nullptr);
    Click(page->GetDlgItem(CDisplaySetupPage::IDC_SCALE_LF));
    // Exponent 3 sets each scaler's reference; a line at exponent 5 is then scaled by 2^(3 - 5).
    // Samples of 1024 are line bytes of 64 unscaled, 16 scaled.
    for (const std::uint16_t sonar : {ruskel::kSonarSideScanLow, ruskel::kSonarSideScanHigh})
        for (const std::int16_t gain : {3, 5})
            VedAruDlgTestPeer::DeliverRecord(c, SideScanRecord(sonar, 4, 1024, gain));
    const auto newest = [](const CWaterfallWindow* window) {
        const CLineHistory::Slot* line = window->Image().History().GetRecent(0);
        return line != nullptr ? std::vector<std::uint8_t>(line->data, line->data + line->length)
                               : std::vector<std::uint8_t>{};
    };
    CDisplayManager& d = c.Displays();
    ASSERT_TRUE(WaitFor([&] {
        return d.LowFrequency()->Image().History().Count() == 2 &&
               d.HighFrequency()->Image().History().Count() == 2;
    }));
    EXPECT_EQ(newest(d.LowFrequency()), std::vector<std::uint8_t>(8, 16));
    EXPECT_EQ(newest(d.HighFrequency()), std::vector<std::uint8_t>(8, 64));
    EXPECT_EQ(newest(d.SubBottom()), std::vector<std::uint8_t>{});
}

// Every sonar line goes to its window and then to each sink the application added, with the
// facts the router gave it: its fix from the console's navigation history.
TEST_F(ConsoleStartTest, SonarLinesReachTheirWindowThenEverySinkWithTheirFacts) {
    CVedAruDlg& c = Console();
    CDisplayManager& d = c.Displays();
    struct Sink : ISonarLineSink {
        const CDisplayManager* displays = nullptr;
        std::vector<int> channels;
        std::vector<geo::LineFacts> facts;
        std::vector<std::uint64_t> windowLinesSeen;
        std::vector<int>* order = nullptr;
        int id = 0;
        void OnSonarLine(int channel, const std::uint8_t*, std::uint32_t, const geo::LineFacts& f) override {
            channels.push_back(channel);
            facts.push_back(f);
            windowLinesSeen.push_back(displays->LowFrequency()->Scrollback().NewestSerial());
            order->push_back(id);
        }
    };
    std::vector<int> order;
    Sink first, second;
    first.displays = second.displays = &d;
    first.order = second.order = &order;
    first.id = 1;
    second.id = 2;
    d.AddSonarLineSink(&first);
    d.AddSonarLineSink(&second);
    d.AddSonarLineSink(&first); // once only

    // A fix at the side-scan record's time.
    const tagRECORDTIME time = ruskel::MakeRecordTime(2024, 61, 7, 8, 9.75);
    ruskel::RecordFields fields;
    fields.recordType = ruskel::kRecordNavigation;
    fields.time = time;
    std::vector<std::uint8_t> nav(160, 0);
    const double latitude = 0.9, longitude = 0.1; // radians
    std::memcpy(nav.data() + 48, &fields.time, sizeof fields.time);
    std::memcpy(nav.data() + 68, &latitude, sizeof latitude);
    std::memcpy(nav.data() + 76, &longitude, sizeof longitude);
    std::vector<std::uint8_t> record;
    ASSERT_TRUE(ruskel::EncodeRecord(fields, nav, record));
    VedAruDlgTestPeer::DeliverRecord(c, record);
    ASSERT_TRUE(WaitFor([&] { return c.NavHistory().Count() == 1; }));
    VedAruDlgTestPeer::DeliverRecord(c, SideScanRecord(ruskel::kSonarSideScanLow, 4, 1024, 0, time));
    ASSERT_TRUE(WaitFor([&] { return first.channels.size() == 1; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(first.channels, std::vector<int>{kSonarChannelLowFrequency});
    EXPECT_EQ(first.windowLinesSeen, std::vector<std::uint64_t>{1}) << "the window has the line first";
    ASSERT_TRUE(first.facts[0].nav.has_value());
    EXPECT_NEAR(first.facts[0].nav->latitude, 0.9 * 180 / M_PI, 1e-9);
    EXPECT_EQ(first.facts[0].samplesPerSide, 4u);
    const CScrollbackHistory::Line* kept = d.LowFrequency()->Scrollback().Recent(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->facts.nav.has_value());

    d.RemoveSonarLineSink(&first);
    VedAruDlgTestPeer::DeliverRecord(c, SideScanRecord(ruskel::kSonarSideScanHigh, 4, 1024, 0));
    ASSERT_TRUE(WaitFor([&] { return second.channels.size() == 2; }));
    EXPECT_EQ(first.channels.size(), 1u);
    d.RemoveSonarLineSink(&second);
}

// --- Alarm indicator ---

class AlarmIndicatorTest : public ConsoleStartTest {
protected:
    CLampStatic& AlarmLamp() { return *Console().Lamp(IDC_ALARM_LAMP); }
    bool SoundRunning() { return Console().IsTimerRunning(CVedAruDlg::TIMER_ALARM_SOUND); }
    void ExpectAlarmOn() {
        EXPECT_EQ(AlarmLamp().ColourRow(), CLampStatic::RED);
        EXPECT_TRUE(AlarmLamp().IsBlinkRunning());
        EXPECT_TRUE(SoundRunning());
    }
    void ExpectAlarmOff() {
        EXPECT_EQ(AlarmLamp().ColourRow(), CLampStatic::GREEN);
        EXPECT_EQ(AlarmLamp().Column(), CLampStatic::LIT);
        EXPECT_FALSE(AlarmLamp().IsBlinkRunning());
        EXPECT_FALSE(SoundRunning());
    }
};

TEST_F(AlarmIndicatorTest, TwoRaisesNeedTwoLowerings) {
    Console().RaiseAlarmIndicator();
    Console().RaiseAlarmIndicator();
    EXPECT_EQ(Console().AlarmCount(), 2);
    ExpectAlarmOn();
    Console().LowerAlarmIndicator();
    EXPECT_EQ(Console().AlarmCount(), 1);
    ExpectAlarmOn();
    Console().LowerAlarmIndicator();
    EXPECT_EQ(Console().AlarmCount(), 0);
    ExpectAlarmOff();
    Console().LowerAlarmIndicator(); // never below 0
    EXPECT_EQ(Console().AlarmCount(), 0);
}

TEST_F(AlarmIndicatorTest, AfterAResetARaiseStartsNothingUntilLoweringsBringTheCountToZero) {
    Console().RaiseAlarmIndicator();
    Console().ResetAlarmIndicator();
    EXPECT_EQ(Console().AlarmCount(), 1); // the reset leaves the count
    ExpectAlarmOff();
    Console().RaiseAlarmIndicator();
    EXPECT_EQ(Console().AlarmCount(), 2);
    ExpectAlarmOff();
    Console().LowerAlarmIndicator();
    Console().LowerAlarmIndicator();
    ExpectAlarmOff();
    Console().RaiseAlarmIndicator();
    ExpectAlarmOn();
}

TEST_F(AlarmIndicatorTest, EachSoundTickPlaysTheAlarmWaveAndMuteStopsOnlyTheSound) {
    Console().RaiseAlarmIndicator();
    EXPECT_EQ(AlarmLamp().ShownColumn(), CLampStatic::LIT);
    EXPECT_TRUE(WaitFor([&] { return AlarmLamp().ShownColumn() == CLampStatic::DARK; }, 2000)); // blinking
    Console().OnTimer(CVedAruDlg::TIMER_ALARM_SOUND);
    Console().OnTimer(CVedAruDlg::TIMER_ALARM_SOUND);
    EXPECT_EQ(platform::testing::Sound().PlayCount(), 2);
    EXPECT_EQ(platform::testing::Sound().LastWave(), LoadWaveResource(IDR_ALARM_WAVE));
    Click(Console().GetDlgItem(IDC_MUTE));
    EXPECT_FALSE(SoundRunning());
    EXPECT_TRUE(AlarmLamp().IsBlinkRunning());
    EXPECT_EQ(Console().AlarmCount(), 1);
}

TEST_F(AlarmIndicatorTest, ARaiseRestoresAMinimisedConsole) {
    Console().showMinimized();
    ASSERT_TRUE(WaitFor([&] { return Console().IsIconic(); }, 2000));
    Console().RaiseAlarmIndicator();
    EXPECT_TRUE(WaitFor([&] { return !Console().IsIconic(); }, 2000));
}

// --- Clock ---

struct ElapsedCase {
    std::int64_t seconds;
    const char* text;
};

void PrintTo(const ElapsedCase& c, std::ostream* os) {
    *os << c.seconds << " s";
}

class ElapsedTimeTest : public ConsoleStartTest, public ::testing::WithParamInterface<ElapsedCase> {};

TEST_P(ElapsedTimeTest, ShowsHoursModulo24) {
    const std::int64_t start = *platform::ToEpochMs(CFakeClock::DefaultTime()) / 1000;
    VedAruDlgTestPeer::StartPlaying(Console(), start);
    platform::testing::FakeClock().SetNow(platform::FromEpochMs((start + GetParam().seconds) * 1000));
    Console().OnTimer(CVedAruDlg::TIMER_CLOCK);
    EXPECT_EQ(Console().ElapsedText(), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(Console().GetDlgItemText(IDC_ELAPSED), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Wraps, ElapsedTimeTest,
                         ::testing::Values(ElapsedCase{0, "0:00:00"}, ElapsedCase{59, "0:00:59"},
                                           ElapsedCase{3661, "1:01:01"}, ElapsedCase{86399, "23:59:59"},
                                           ElapsedCase{86400, "0:00:00"}, ElapsedCase{90123, "1:02:03"},
                                           ElapsedCase{2 * 86400 + 59 * 60, "0:59:00"}),
                         [](const ::testing::TestParamInfo<ElapsedCase>& info) {
                             return "After" + std::to_string(info.param.seconds) + "s";
                         });

TEST_F(ConsoleStartTest, ClockShowsTheLocalTimeAndLeavesTheElapsedLabelWhileNotPlaying) {
    const std::int64_t seconds =
        *platform::ToEpochMs(CFakeClock::DefaultTime()) / 1000 + 3 * 3600 + 7 * 60 + 9;
    platform::testing::FakeClock().SetNow(platform::FromEpochMs(seconds * 1000));
    Console().OnTimer(CVedAruDlg::TIMER_CLOCK);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ASSERT_NE(::localtime_r(&t, &local), nullptr);
    const QString expected = QString::asprintf("%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(Console().ClockText(), expected);
    EXPECT_EQ(Console().GetDlgItemText(IDC_CLOCK), expected);
    EXPECT_EQ(Console().GetDlgItemText(IDC_ELAPSED), QStringLiteral("SYSTEM IDLE"));
}

// --- Display toggles, View, report buttons ---

class DisplayToggleTest : public ConsoleStartTest, public ::testing::WithParamInterface<int> {};

TEST_P(DisplayToggleTest, SecondPressHidesTheWindowAgainAndRestoresTheBlueShade) {
    const int index = GetParam();
    CShadeButton* toggle = Console().Button(kDisplayToggleIds[index]);
    ASSERT_NE(toggle, nullptr);
    const double closedRed = MeanRed(*toggle);
    Click(toggle);
    EXPECT_TRUE(Console().IsDisplayOpen(index));
    EXPECT_TRUE(Console().Displays().Display(index)->isVisible());
    const double openRed = MeanRed(*toggle);
    EXPECT_LT(openRed, closedRed - 5);
    Click(toggle);
    EXPECT_FALSE(Console().IsDisplayOpen(index));
    EXPECT_FALSE(Console().Displays().Display(index)->isVisible());
    EXPECT_NEAR(MeanRed(*toggle), closedRed, 3);
    for (int other = 0; other < CDisplayManager::kDisplayCount; ++other)
        EXPECT_FALSE(Console().Displays().Display(other)->isVisible()) << "display " << other;
}

INSTANTIATE_TEST_SUITE_P(EveryDisplay, DisplayToggleTest,
                         ::testing::Range(0, CDisplayManager::kDisplayCount));

TEST_F(ConsoleStartTest, ViewShowsAndHidesTheAlarmWindow) {
    Click(Console().GetDlgItem(IDC_VIEW));
    EXPECT_TRUE(Console().IsAlarmWindowShown());
    EXPECT_TRUE(Console().AlarmWindow()->isVisible());
    Click(Console().GetDlgItem(IDC_VIEW));
    EXPECT_FALSE(Console().IsAlarmWindowShown());
    EXPECT_FALSE(Console().AlarmWindow()->isVisible());
}

TEST_F(ConsoleStartTest, ReportButtonsOtherThanGeneralNeedALink) {
    for (int id : {IDC_MODULES, IDC_RUNLIST, IDC_HEALTH, IDC_GENERAL})
        Click(Console().GetDlgItem(id));
    // General was current already: it only asks for the report again (sent nowhere offline).
    EXPECT_EQ(Console().CurrentReportLamp(), IDC_LAMP_GENERAL);
    EXPECT_EQ(Console().SystemReport().ViewsShown(), std::vector<int>{CSystemReport::VIEW_GENERAL});
    EXPECT_EQ(Console().Lamp(IDC_LAMP_GENERAL)->Column(), CLampStatic::LIT);
    for (int id : {IDC_LAMP_RUNLIST, IDC_LAMP_MODULES, IDC_LAMP_HEALTH})
        EXPECT_EQ(Console().Lamp(id)->Column(), CLampStatic::DARK);
}

// --- Window size ---

TEST_F(ConsoleStartTest, ShrinkAndGrowStepThroughThreeHeightsAtFullWidth) {
    CVedAruDlg& c = Console();
    const QSize full = c.size();
    const int medium = c.GetItemRect(IDC_MARKER_MEDIUM).height();
    const int small = c.GetItemRect(IDC_MARKER_SMALL).height();
    Click(c.GetDlgItem(IDC_GROW)); // full: nothing
    EXPECT_EQ(c.size(), full);
    EXPECT_EQ(c.WindowSizeState(), CVedAruDlg::SIZE_FULL);

    Click(c.GetDlgItem(IDC_SHRINK));
    EXPECT_EQ(c.WindowSizeState(), CVedAruDlg::SIZE_MEDIUM);
    const QSize mediumSize = c.size();
    EXPECT_EQ(mediumSize.width(), full.width());
    // The marker is the whole window's height: the client area is shorter by the frame.
    EXPECT_LE(mediumSize.height(), medium);
    EXPECT_GT(mediumSize.height(), medium - 60);
    // Medium shows the display toggles and hides the panel.
    EXPECT_LE(c.GetItemRect(IDC_DATA_TABLE).bottom(), mediumSize.height());
    EXPECT_GE(c.GetItemRect(IDC_PANEL).top(), mediumSize.height());

    Click(c.GetDlgItem(IDC_SHRINK));
    EXPECT_EQ(c.WindowSizeState(), CVedAruDlg::SIZE_SMALL);
    const QSize smallSize = c.size();
    EXPECT_EQ(smallSize.width(), full.width());
    EXPECT_LE(smallSize.height(), small);
    EXPECT_LE(c.GetItemRect(IDC_RECORD).bottom(), smallSize.height());

    Click(c.GetDlgItem(IDC_SHRINK)); // small: nothing
    EXPECT_EQ(c.size(), smallSize);
    EXPECT_EQ(c.WindowSizeState(), CVedAruDlg::SIZE_SMALL);

    Click(c.GetDlgItem(IDC_GROW));
    EXPECT_EQ(c.size(), mediumSize);
    Click(c.GetDlgItem(IDC_GROW));
    EXPECT_EQ(c.size(), full);
    EXPECT_EQ(c.WindowSizeState(), CVedAruDlg::SIZE_FULL);
}

TEST_F(ConsoleStartTest, LogoIsDrawnTransparentlyOnlyAtFullSize) {
    CVedAruDlg& c = Console();
    const QImage logo = LoadBitmapResource(IDB_LOGO);
    const auto logoPixelsDrawn = [&] {
        const QImage shot = c.grab().toImage();
        const QPoint at(shot.width() - 100, shot.height() - 50);
        int same = 0, transparentShowsFace = 0, transparent = 0;
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width(); ++x) {
                const QRgb l = logo.pixel(x, y), s = shot.pixel(at + QPoint(x, y));
                if (qRgb(qRed(l), qGreen(l), qBlue(l)) == qRgb(192, 192, 192)) {
                    ++transparent;
                    transparentShowsFace += s == c.palette().color(QPalette::Window).rgb();
                } else {
                    same += (s & 0xFFFFFF) == (l & 0xFFFFFF);
                }
            }
        return std::tuple(same, transparentShowsFace, transparent);
    };
    const auto [same, face, transparent] = logoPixelsDrawn();
    EXPECT_GT(same, logo.width() * logo.height() - transparent - 5);
    EXPECT_GT(transparent, 0);
    EXPECT_EQ(face, transparent);
    Click(c.GetDlgItem(IDC_SHRINK));
    Click(c.GetDlgItem(IDC_SHRINK));
    Click(c.GetDlgItem(IDC_GROW));
    const auto [sameMedium, faceMedium, transparentMedium] = logoPixelsDrawn();
    EXPECT_LT(sameMedium, (logo.width() * logo.height() - transparentMedium) / 2);
    (void)faceMedium;
}

// --- Mode ---

TEST_F(ConsoleStartTest, PlaybackModeAddsTheTabAndTheElapsedTimeAndCollectTakesThemAway) {
    CVedAruDlg& c = Console();
    auto* modeBox = c.Item<CComboBox>(IDC_MODE);
    Choose(modeBox, CVedAruDlg::MODE_PLAYBACK);
    EXPECT_EQ(c.Mode(), CVedAruDlg::MODE_PLAYBACK);
    EXPECT_EQ(c.GetDlgItemText(IDC_RECORD), QStringLiteral("Play"));
    EXPECT_TRUE(c.GetDlgItem(IDC_ELAPSED)->isVisible());
    ASSERT_EQ(c.Panel()->GetItemCount(), 6);
    EXPECT_EQ(c.Panel()->GetItemText(5), QStringLiteral("Playback"));
    Choose(modeBox, CVedAruDlg::MODE_PLAYBACK); // the same value: nothing more
    EXPECT_EQ(c.Panel()->GetItemCount(), 6);

    // Play without an open file does nothing.
    Click(c.GetDlgItem(IDC_RECORD));
    EXPECT_FALSE(c.IsPlaying());

    Choose(modeBox, CVedAruDlg::MODE_COLLECT);
    EXPECT_EQ(c.Mode(), CVedAruDlg::MODE_COLLECT);
    EXPECT_EQ(c.GetDlgItemText(IDC_RECORD), QStringLiteral("Record"));
    EXPECT_FALSE(c.GetDlgItem(IDC_ELAPSED)->isVisible());
    EXPECT_EQ(c.Panel()->GetItemCount(), 5);
    Choose(modeBox, CVedAruDlg::MODE_COLLECT);
    EXPECT_EQ(c.Panel()->GetItemCount(), 5);
    EXPECT_TRUE(DialogScript().Calls().empty());
}

TEST_F(ConsoleStartTest, CollectWhileThePlaybackPageIsShownBringsBackTheSbpPage) {
    CVedAruDlg& c = Console();
    CPanelTab* panel = c.Panel();
    Choose(c.Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    QTest::mouseClick(panel->TabBar(), Qt::LeftButton, {}, panel->TabBar()->tabRect(5).center());
    ASSERT_EQ(panel->CurrentPage(), CPanelTab::PAGE_PLAYBACK);
    EXPECT_TRUE(panel->Page(CPanelTab::PAGE_PLAYBACK)->isVisible());
    EXPECT_FALSE(panel->Page(CPanelTab::PAGE_SETUP)->isVisible());

    Choose(c.Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_COLLECT);
    EXPECT_EQ(panel->CurrentPage(), CPanelTab::PAGE_SBP);
    EXPECT_EQ(panel->GetCurSel(), CPanelTab::PAGE_SBP);
    EXPECT_TRUE(panel->Page(CPanelTab::PAGE_SBP)->isVisible());
    EXPECT_FALSE(panel->Page(CPanelTab::PAGE_PLAYBACK)->isVisible());
}

TEST_F(ConsoleStartTest, LeavingPlaybackStopsPlayingAndLoggingNoticesWaitWhilePlaying) {
    CVedAruDlg& c = Console();
    Choose(c.Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    VedAruDlgTestPeer::StartPlaying(c, 0);
    PostMessage(&c, WM_PLC_LOGGING_ON);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.IsRecording());
    EXPECT_EQ(c.GetWindowText(), CVedAruDlg::kPlayingXtfTitle);

    Choose(c.Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_COLLECT);
    EXPECT_FALSE(c.IsPlaying());
    PostMessage(&c, WM_PLC_LOGGING_ON);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.IsRecording());
    EXPECT_EQ(c.GetWindowText(), CVedAruDlg::kRecordingTitle);
    PostMessage(&c, WM_PLC_LOGGING_OFF);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.IsRecording());
    EXPECT_EQ(c.GetWindowText(), CVedAruDlg::kIdleTitle);
}

TEST_F(ConsoleStartTest, LoggingNoticesReachTheSetupPageWhichLocksTheRecordFolder) {
    CVedAruDlg& c = Console();
    QWidget* folder = c.Panel()->SetupPage()->GetDlgItem(CSystemSetupPage::IDC_RECORD_FOLDER);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->isEnabled());
    PostMessage(&c, WM_PLC_LOGGING_ON);
    EXPECT_TRUE(WaitFor([&] { return !folder->isEnabled(); }));
    PostMessage(&c, WM_PLC_LOGGING_OFF);
    EXPECT_TRUE(WaitFor([&] { return folder->isEnabled(); }));
}

// The PLC logging while the operator plays back: the title goes from recording to playing, and
// STOP brings the idle one (an XTF stop finishes a little later).
TEST_F(ConsoleStartTest, StoppingPlaybackShowsTheIdleTitle) {
    CVedAruDlg& c = Console();
    PostMessage(&c, WM_PLC_LOGGING_ON);
    ASSERT_TRUE(WaitFor([&] { return c.GetWindowText() == CVedAruDlg::kRecordingTitle; }));
    Choose(c.Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    VedAruDlgTestPeer::StartPlaying(c, 0);
    ASSERT_NE(c.GetWindowText(), CVedAruDlg::kIdleTitle);
    Click(c.GetDlgItem(IDC_STOP));
    EXPECT_TRUE(WaitFor([&] { return !c.IsPlaying() && c.GetWindowText() == CVedAruDlg::kIdleTitle; }));
    EXPECT_TRUE(DialogScript().Calls().empty());
}

// --- The panel ---

TEST_F(ConsoleStartTest, PanelPlacesItsPagesBelowTheTabsAndPicksThemByTab) {
    CPanelTab* panel = Console().Panel();
    const QRect tab = panel->GetItemRect(0);
    const QRect client = panel->GetClientRect();
    const QRect expected(tab.left(), tab.bottom() + 2, client.width() - 1 - tab.left(),
                         client.height() - tab.bottom() - 3);
    for (int i = 0; i < CPanelTab::kPageCount; ++i)
        EXPECT_EQ(panel->Page(i)->geometry(), expected) << "page " << i;

    QTest::mouseClick(panel->TabBar(), Qt::LeftButton, {}, panel->TabBar()->tabRect(2).center());
    EXPECT_EQ(panel->CurrentPage(), CPanelTab::PAGE_SSS_HF);
    EXPECT_TRUE(panel->Page(CPanelTab::PAGE_SSS_HF)->isVisible());
    EXPECT_FALSE(panel->Page(CPanelTab::PAGE_SETUP)->isVisible());
    // Tab 5 exists only in Playback mode.
    EXPECT_FALSE(panel->NotifyPage(7, WM_PLAYBACK_DONE));
    EXPECT_TRUE(panel->NotifyPage(CPanelTab::PAGE_PLAYBACK, WM_PLAYBACK_START_SET));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->PlaybackPage()->Messages(), std::vector<unsigned>{WM_PLAYBACK_START_SET});
}

struct SonarHookCase {
    int sonar;
    int page; // -1: none
};

void PrintTo(const SonarHookCase& c, std::ostream* os) {
    *os << "sonar " << c.sonar;
}

class SonarHookTest : public ConsoleStartTest, public ::testing::WithParamInterface<SonarHookCase> {};

TEST_P(SonarHookTest, DeviceAndPulseFilesReachThePageOfTheirSonar) {
    CPanelTab* panel = Console().Panel();
    const CSonarPage* pages[] = {panel->HfSonarPage(), panel->LfSonarPage(), panel->SbpSonarPage()};
    int devices[3];
    for (int i = 0; i < 3; ++i)
        devices[i] = pages[i]->Device();
    panel->SetPageDevice(GetParam().sonar, 9);
    panel->RelayPulseFile(GetParam().sonar, QStringLiteral("chirp.spf"));
    for (int i = 0; i < 3; ++i) {
        const bool hit = CPanelTab::PAGE_SSS_HF + i == GetParam().page;
        EXPECT_EQ(pages[i]->Device(), hit ? 9 : devices[i]) << "page " << i;
        EXPECT_EQ(pages[i]->PulseFiles()->GetCount(), hit ? 1 : 0) << "page " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BySonar, SonarHookTest,
    ::testing::Values(SonarHookCase{0, CPanelTab::PAGE_SBP}, SonarHookCase{1, CPanelTab::PAGE_SSS_LF},
                      SonarHookCase{2, CPanelTab::PAGE_SSS_HF}, SonarHookCase{3, -1}, SonarHookCase{-1, -1}),
    [](const ::testing::TestParamInfo<SonarHookCase>& info) {
        return info.param.sonar < 0 ? std::string("SonarMinus1") : "Sonar" + std::to_string(info.param.sonar);
    });

// --- The display manager as the router sees it ---

TEST_F(ConsoleStartTest, SonarCaptionsRetitleTheirWindowsOnly) {
    CDisplayManager& d = Console().Displays();
    SonarCaptionInfo info;
    info.range = 77;
    info.power = 3;
    info.gain = 2;
    info.pingPeriod = 250.0f;
    for (int channel = -1; channel <= 3; ++channel)
        Console().SetSonarCaption(channel, info);
    EXPECT_EQ(d.HighFrequency()->GetWindowText(), QStringLiteral("SSS HF    Range = 77m"));
    EXPECT_EQ(d.LowFrequency()->GetWindowText(), QStringLiteral("SSS LF    Range = 77m"));
    EXPECT_EQ(d.SubBottom()->GetWindowText(),
              QStringLiteral("Sub Bottom Profiler      Power = 3, Gain = 2, Ping Period = 250 ms"));
    EXPECT_EQ(d.Attitudes()->GetWindowText(), QStringLiteral("Attitude Time Series Display"));
}

// --- Across two runs ---

TEST_F(ConsoleTest, WhatIsOpenAtShutdownIsOpenAfterTheNextStart) {
    StartConsole();
    Click(Console().GetDlgItem(IDC_SSS_LF));
    Click(Console().GetDlgItem(IDC_DEPTH));
    Click(Console().GetDlgItem(IDC_SHRINK));
    Console().SetWindowPos(QPoint(150, 120));
    Console().Displays().Positions()->SetWindowPos(QPoint(321, 234));
    Console().EndConsole();
    console_.reset();

    const VedAruConfig saved = FileRecord();
    EXPECT_EQ(+saved.displayOpen[1], 1u);
    EXPECT_EQ(+saved.displayOpen[4], 1u);
    EXPECT_EQ(+saved.displayOpen[0], 0u);
    EXPECT_EQ(+saved.consoleSize, 1u);
    EXPECT_EQ(+saved.consoleLeft, 150);
    EXPECT_EQ(+saved.consoleTop, 120);
    EXPECT_EQ(+saved.positionLeft, 321);
    EXPECT_EQ(+saved.positionTop, 234);

    settings_ = std::make_unique<CConfigFile>(folder_);
    ASSERT_TRUE(settings_->Load());
    StartConsole();
    CVedAruDlg& c = Console();
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i) {
        const bool open = i == 1 || i == 4;
        EXPECT_EQ(c.IsDisplayOpen(i), open) << "display " << i;
        EXPECT_EQ(c.Displays().Display(i)->isVisible(), open) << "display " << i;
    }
    EXPECT_LT(MeanRed(*c.Button(IDC_SSS_LF)), MeanRed(*c.Button(IDC_SSS_HF)) - 5); // the open shade
    EXPECT_EQ(c.WindowSizeState(), CVedAruDlg::SIZE_MEDIUM);
    EXPECT_EQ(c.pos(), QPoint(150, 120));
    EXPECT_EQ(c.Displays().Positions()->pos(), QPoint(321, 234));
}

TEST_F(ConsoleTest, OnAFirstStartTheDisplaysOpenApartWhollyOnTheScreen) {
    StartConsole();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::set<std::pair<int, int>> corners;
    std::vector<QSize> sizes;
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i) {
        const QRect frame = Console().Displays().Display(i)->GetWindowRect();
        EXPECT_TRUE(screen.contains(frame)) << "display " << i << " at " << frame.x() << "," << frame.y();
        EXPECT_TRUE(corners.emplace(frame.x(), frame.y()).second) << "display " << i << " on another";
        // Offscreen windows have no frame: the cascade allows a title bar's height for it.
        sizes.push_back(frame.size() + QSize(0, platform::kCascadeStep));
    }
    // Every one of them, in the order of the console's toggles, where the cascade beside the
    // console puts it.
    const std::vector<QRect> cascade = platform::CascadeBeside(screen, Console().GetWindowRect(), sizes);
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i)
        EXPECT_EQ(Console().Displays().Display(i)->GetWindowRect().topLeft(),
                  cascade[static_cast<std::size_t>(i)].topLeft())
            << "display " << i;
    EXPECT_EQ(Console().Displays().Display(-1), nullptr);
    EXPECT_EQ(Console().Displays().Display(CDisplayManager::kDisplayCount), nullptr);
}

TEST_F(ConsoleTest, TheFiveNavigationWindowsComeBackWhereTheyWere) {
    // Each window with its own corner, so that two swapped fields show.
    struct Corner {
        const char* name;
        std::function<CDialog*(CDisplayManager&)> window;
        QPoint at;
        std::function<QPoint(const VedAruConfig&)> stored;
    };
    const Corner corners[] = {
        {"attitudes",
         [](CDisplayManager& d) -> CDialog* { return d.Attitudes(); },
         {11, 21},
         [](const VedAruConfig& r) { return QPoint(r.attitudeLeft, r.attitudeTop); }},
        {"depth",
         [](CDisplayManager& d) -> CDialog* { return d.Depth(); },
         {32, 42},
         [](const VedAruConfig& r) { return QPoint(r.depthLeft, r.depthTop); }},
        {"heading",
         [](CDisplayManager& d) -> CDialog* { return d.Heading(); },
         {53, 63},
         [](const VedAruConfig& r) { return QPoint(r.headingLeft, r.headingTop); }},
        {"position",
         [](CDisplayManager& d) -> CDialog* { return d.Positions(); },
         {74, 84},
         [](const VedAruConfig& r) { return QPoint(r.positionLeft, r.positionTop); }},
        {"data table",
         [](CDisplayManager& d) -> CDialog* { return d.DataTable(); },
         {95, 105},
         [](const VedAruConfig& r) { return QPoint(r.tableLeft, r.tableTop); }},
    };
    StartConsole();
    for (const Corner& corner : corners)
        corner.window(Console().Displays())->SetWindowPos(corner.at);
    Console().EndConsole();
    console_.reset();

    const VedAruConfig saved = FileRecord();
    settings_ = std::make_unique<CConfigFile>(folder_);
    ASSERT_TRUE(settings_->Load());
    StartConsole();
    for (const Corner& corner : corners) {
        SCOPED_TRACE(corner.name);
        EXPECT_EQ(corner.stored(saved), corner.at);
        EXPECT_EQ(corner.window(Console().Displays())->GetWindowRect().topLeft(), corner.at);
    }
}

// The frames of the console and of every display window, shown or not.
std::vector<std::pair<int, QRect>> WindowFrames(CVedAruDlg& console) {
    std::vector<std::pair<int, QRect>> frames{{-1, console.GetWindowRect()}};
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i)
        frames.emplace_back(i, console.Displays().Display(i)->GetWindowRect());
    return frames;
}

TEST_F(ConsoleTest, StoredWindowsOffEveryScreenComeBackOntoThePrimaryScreen) {
    VedAruConfig& r = settings_->Record();
    r.consoleLeft = 11109;
    r.consoleTop = 17743;
    r.attitudeLeft = -40000;
    r.depthTop = 2'000'000'000;
    r.headingLeft = std::numeric_limits<std::int32_t>::min();
    r.positionLeft = std::numeric_limits<std::int32_t>::max();
    r.tableTop = -900;
    r.hfWaterfall = {30000, 30000, 30600, 30400, 0, 50, 50};
    r.lfWaterfall = {-5000, 100, -4400, 500, 0, 50, 50};
    r.sbpWaterfall = {std::numeric_limits<std::int32_t>::max() - 100,
                      0,
                      std::numeric_limits<std::int32_t>::max(),
                      300,
                      0,
                      50,
                      50};
    ASSERT_TRUE(settings_->Save());
    StartConsole();
    // The top-left corner, where the operator grabs a window, on the primary screen (the frame
    // the window manager adds later may reach a few pixels past its edge).
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& [index, frame] : WindowFrames(Console()))
        EXPECT_TRUE(primary.contains(frame.topLeft()))
            << "window " << index << " at " << frame.x() << "," << frame.y();
}

TEST_F(ConsoleTest, ValuesNoControlCanTakeShowAsTheDefaultsAndStayInTheFile) {
    VedAruConfig& r = settings_->Record();
    r.plcPort = 70000;
    r.timeSync = 7;
    r.autoSyncOnConnect = 2;
    r.reportRefreshOn = 0xFFFFFFFF;
    r.reportRefreshSeconds = 12345;
    r.maxFileSizeMB = 0;
    r.loggingOverlap = 5000;
    std::memset(r.recordFolder, 'q', sizeof r.recordFolder); // no terminator
    r.hfWaterfall.palette = 12;
    r.lfWaterfall.palette = -3;
    r.sbpPingPeriod = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(settings_->Save());
    StartConsole();
    CVedAruDlg& c = Console();
    CSystemSetupPage* setup = c.Panel()->SetupPage();
    const auto text = [&](int id) { return setup->GetDlgItemText(id); };
    EXPECT_EQ(text(CSystemSetupPage::IDC_PLC_PORT), QString::number(kDefaultPlcPort));
    EXPECT_EQ(text(CSystemSetupPage::IDC_REFRESH_SECONDS), QStringLiteral("10"));
    EXPECT_EQ(text(CSystemSetupPage::IDC_MAX_FILE_SIZE), QStringLiteral("200"));
    EXPECT_EQ(text(CSystemSetupPage::IDC_LOGGING_OVERLAP), QStringLiteral("100"));
    EXPECT_EQ(text(CSystemSetupPage::IDC_RECORD_FOLDER), QStringLiteral("C:\\DatastoreVesk"));
    for (const int box : {CSystemSetupPage::IDC_TIME_SYNC, CSystemSetupPage::IDC_AUTO_SYNC,
                          CSystemSetupPage::IDC_REPORT_REFRESH})
        EXPECT_FALSE(setup->IsDlgButtonChecked(box)) << box;
    EXPECT_EQ(c.Displays().HighFrequency()->Palette(), 0);
    EXPECT_EQ(c.Displays().LowFrequency()->Palette(), 0);
    EXPECT_EQ(c.Panel()->SbpSonarPage()->GetDlgItemText(CSbpSonarPage::IDC_PING_PERIOD), QStringLiteral("0"));
    // The next save writes what the pages hold, no longer the damage.
    c.EndConsole();
    console_.reset();
    const VedAruConfig saved = FileRecord();
    EXPECT_EQ(+saved.plcPort, kDefaultPlcPort);
    EXPECT_EQ(+saved.timeSync, 0u);
    EXPECT_EQ(+saved.loggingOverlap, 100u);
}

TEST_F(ConsoleTest, ARandomBytesFileGivesAUsableConsoleAndKeepsItsLayout) {
    std::mt19937 random(20261218);
    std::vector<char> bytes(CConfigFile::kFileSize);
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    {
        std::ofstream out(settings_->FilePath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    settings_ = std::make_unique<CConfigFile>(folder_);
    ASSERT_TRUE(settings_->Load());
    const VedAruConfig damaged = settings_->Record();
    StartConsole();
    CVedAruDlg& c = Console();
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& [index, frame] : WindowFrames(c))
        EXPECT_TRUE(primary.intersects(frame)) << "window " << index;

    // The setup page shows what its boxes and the PLC can take: the defaults for the rest.
    CSystemSetupPage* setup = c.Panel()->SetupPage();
    const auto number = [&](int id) { return setup->GetDlgItemText(id).toLongLong(); };
    const long long port = number(CSystemSetupPage::IDC_PLC_PORT);
    EXPECT_TRUE(port >= 1 && port <= 65535) << port;
    const long long refresh = number(CSystemSetupPage::IDC_REFRESH_SECONDS);
    EXPECT_TRUE(refresh >= 10 && refresh <= 999) << refresh;
    const long long size = number(CSystemSetupPage::IDC_MAX_FILE_SIZE);
    EXPECT_TRUE(size >= 1 && size <= 99999) << size;
    const long long overlap = number(CSystemSetupPage::IDC_LOGGING_OVERLAP);
    EXPECT_TRUE(overlap >= 0 && overlap <= 1000) << overlap;
    for (const QChar ch : setup->GetDlgItemText(CSystemSetupPage::IDC_RECORD_FOLDER))
        EXPECT_TRUE(ch.isPrint()) << int{ch.unicode()};
    // Flags are 0 or 1: random words are neither, so nothing is switched on.
    EXPECT_FALSE(setup->IsDlgButtonChecked(CSystemSetupPage::IDC_TIME_SYNC));
    EXPECT_FALSE(c.TimeSync());
    bool isNumber = false;
    const double period =
        c.Panel()->SbpSonarPage()->GetDlgItemText(CSbpSonarPage::IDC_PING_PERIOD).toDouble(&isNumber);
    EXPECT_TRUE(isNumber && period >= 0 && period <= 60000) << period;
    for (int palette : {c.Displays().HighFrequency()->Palette(), c.Displays().LowFrequency()->Palette(),
                        c.Displays().SubBottom()->Palette()})
        EXPECT_TRUE(palette >= 0 && palette <= 7) << palette;

    // The file keeps its layout: still one block, and the words no window owns are as they were.
    c.EndConsole();
    console_.reset();
    std::ifstream in(settings_->FilePath(), std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), CConfigFile::kFileSize);
    const VedAruConfig after = FileRecord();
    EXPECT_EQ(std::memcmp(after.reserved0, damaged.reserved0, sizeof damaged.reserved0), 0);
    EXPECT_EQ(+after.reserved308, +damaged.reserved308);
}

// --- About and the stop signals ---

TEST_F(ConsoleStartTest, ProposeContactsInTheContextMenuSwitchesTheDetectorAndItsSensitivity) {
    CMenu& menu = Console().GetSystemMenu();
    const auto checked = [&](int id) {
        QAction* item = menu.FindItem(id);
        return item != nullptr && item->isChecked();
    };
    ASSERT_NE(Console().Detector(), nullptr);
    EXPECT_FALSE(Console().Detector()->Enabled()) << "off unless set";
    EXPECT_TRUE(checked(CVedAruDlg::IDM_DETECT_OFF));
    struct Case {
        int id;
        bool enabled;
        double sensitivity;
    };
    for (const Case c :
         {Case{CVedAruDlg::IDM_DETECT_MANY, true, 0.75}, Case{CVedAruDlg::IDM_DETECT_FEW, true, 0.25},
          Case{CVedAruDlg::IDM_DETECT_SOME, true, 0.5}, Case{CVedAruDlg::IDM_DETECT_OFF, false, 0.5}}) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(menu.FindItem(c.id), nullptr);
        menu.FindItem(c.id)->trigger(); // as the operator picks it
        EXPECT_EQ(Console().Detector()->Enabled(), c.enabled);
        EXPECT_DOUBLE_EQ(Console().Detector()->Sensitivity(), c.sensitivity);
        for (int id = CVedAruDlg::IDM_DETECT_OFF; id <= CVedAruDlg::IDM_DETECT_MANY; ++id)
            EXPECT_EQ(checked(id), id == c.id) << id;
    }
}

TEST_F(ConsoleStartTest, AboutBoxOpensModallyFromTheContextMenu) {
    QAction* about = Console().GetSystemMenu().FindItem(CVedAruDlg::IDM_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("&About Vesk Data Visualization Utility..."));
    QString caption, version, icon;
    bool modal = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<CAboutDlg*>(w);
            if (box == nullptr || !box->isVisible())
                continue;
            caption = box->GetWindowText();
            version = box->GetDlgItemText(IDC_ABOUT_VERSION);
            auto* picture = box->Item<QLabel>(IDC_ABOUT_ICON);
            icon = picture != nullptr && !picture->pixmap().isNull() ? "icon" : "";
            modal = box->IsRunningModal();
            Click(box->GetDlgItem(IDOK));
        }
    });
    poll.start(20);
    about->trigger(); // returns once the box has been closed
    poll.stop();
    EXPECT_EQ(caption, QStringLiteral("About Vesk Data Visualization Utility..."));
    EXPECT_EQ(version, QStringLiteral("Vesk Data Visualization Utility  Version 2.00.00"));
    EXPECT_EQ(icon, QStringLiteral("icon"));
    EXPECT_TRUE(modal);
}

TEST(ConsoleAppTest, StopSignalShutsTheConsoleDownWithoutAsking) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    CVedAruApp app(folder);
    bool sawConsole = false;
    QTimer::singleShot(300, [&] {
        sawConsole = app.MainWindow() != nullptr && app.MainWindow()->isVisible();
        if (app.MainWindow() != nullptr)
            app.MainWindow()->SetWindowPos(QPoint(210, 90));
        ::raise(SIGTERM);
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(sawConsole);
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_TRUE(DialogScript().Calls().empty());
    CConfigFile saved(folder);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(+saved.Record().consoleLeft, 210);
    EXPECT_EQ(+saved.Record().consoleTop, 90);
}

} // namespace
