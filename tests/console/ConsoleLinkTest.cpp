// The console against the real PLC simulator over loopback, in one process: connecting through the
// setup page, subscribing through the displays page, the routers delivering every stream to its
// windows, and every way the link ends.

#include "LiveConsoleTest.h"

#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "controls/LampStatic.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/StatusRouter.h"
#include "link/SystemSetupPage.h"
#include "monitor/AlarmDlg.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/PositionDlg.h"
#include "platform/ListCtrl.h"
#include "platform/WindowMessage.h"
#include "platform/testing/TestDoubles.h"
#include "resources/WindowMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

using console_test::Choose;
using console_test::Click;
using console_test::WaitFor;
using platform::testing::DialogScript;

constexpr std::uint32_t kSideScanSamples = 200; // per side
constexpr std::uint32_t kProfilerSamples = 150;
constexpr double kRadToDeg = 180 / std::numbers::pi;

class ConsoleLinkTest : public console_test::LiveConsoleTest {
protected:
    void SetUp() override {
        LiveConsoleTest::SetUp();
        vesksim::SimOptions options;
        options.samples = kSideScanSamples;
        options.sbpSamples = kProfilerSamples;
        options.alarmInterval = 0; // no faults of its own
        StartSimulator(options);
    }

    CSystemSetupPage& SetupPage() { return *Console().Panel()->SetupPage(); }
    CDisplaySetupPage& DisplaysPage() { return *Console().Panel()->DisplaySetupPage(); }
    CListCtrl& RequestedList() { return *DisplaysPage().Item<CListCtrl>(CDisplaySetupPage::IDC_REQUESTED); }
    int LinkLampRow() { return SetupPage().LinkLamp()->ColourRow(); }

    void ConnectAndSubscribeAll() {
        Connect();
        ASSERT_TRUE(Console().IsConnected());
        console_test::SubscribeAll(Console());
        ASSERT_EQ(RequestedList().GetItemCount(), CDisplaySetupPage::kStreamCount);
    }
    std::uint32_t Lines(const CWaterfallWindow* window) { return window->Image().History().Count(); }
    std::uint32_t LastLineLength(const CWaterfallWindow* window) {
        const CLineHistory::Slot* line = window->Image().History().GetRecent(0);
        return line != nullptr ? line->length : 0;
    }
    bool EveryStreamArrived(std::uint32_t atLeast) {
        CDisplayManager& d = Console().Displays();
        return Lines(d.HighFrequency()) >= atLeast && Lines(d.LowFrequency()) >= atLeast &&
               Lines(d.SubBottom()) >= atLeast && d.DataTable()->Received().count >= atLeast;
    }
    std::vector<int> ReportKinds() {
        std::vector<int> kinds;
        for (int report : Console().SystemReport().KindsReceived())
            kinds.push_back(report);
        return kinds;
    }
};

TEST_F(ConsoleLinkTest, ConnectsThroughTheSetupPageAndRoutesEveryStreamToItsWindows) {
    StartConsole();
    ConnectAndSubscribeAll();
    EXPECT_EQ(LinkLampRow(), CLampStatic::GREEN);
    ASSERT_TRUE(WaitFor([&] { return EveryStreamArrived(6); }));

    CDisplayManager& d = Console().Displays();
    // Side-scan lines are both sides, n + m samples; profiler lines one sample per ping sample.
    EXPECT_EQ(LastLineLength(d.HighFrequency()), 2 * kSideScanSamples);
    EXPECT_EQ(LastLineLength(d.LowFrequency()), 2 * kSideScanSamples);
    EXPECT_EQ(LastLineLength(d.SubBottom()), kProfilerSamples);
    // Every fifth side-scan record retitles its window with the range.
    EXPECT_TRUE(d.HighFrequency()->GetWindowText().startsWith(QStringLiteral("SSS HF    Range = ")));
    EXPECT_TRUE(d.LowFrequency()->GetWindowText().startsWith(QStringLiteral("SSS LF    Range = ")));

    // Navigation: the five windows in the router's order, each with the same record (one
    // message is routed whole, so they are always in step between messages).
    const NavRecordLog* logs[] = {&d.Attitudes()->Received(), &d.Depth()->Received(),
                                  &d.Positions()->Received(), &d.Heading()->Received(),
                                  &d.DataTable()->Received()};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(logs[i]->count, logs[0]->count) << "window " << i;
        EXPECT_EQ(logs[i]->navBlock, logs[0]->navBlock) << "window " << i;
        if (i > 0) {
            EXPECT_LT(logs[i - 1]->lastStamp, logs[i]->lastStamp) << "window " << i;
        }
    }
    // The survey runs off 59.41 degrees north; the time block carries this year.
    const double latitude = logs[0]->NavField<double>(4) * kRadToDeg;
    EXPECT_NEAR(latitude, 59.41, 0.5);
    std::uint16_t year = 0;
    std::memcpy(&year, d.Positions()->Received().timeBlock.data() + 16, sizeof year);
    EXPECT_NEAR(year, QDateTime::currentDateTimeUtc().date().year(), 1);
    const std::uint8_t zeros[NavRecordLog::kTimeBlockSize] = {};
    EXPECT_NE(std::memcmp(d.Positions()->Received().timeBlock.data(), zeros, sizeof zeros), 0);
    EXPECT_EQ(std::memcmp(d.Attitudes()->Received().timeBlock.data(), zeros, sizeof zeros), 0);
}

TEST_F(ConsoleLinkTest, TimeSyncSetsTheTimeOfDayFromTheRecordsAndKeepsTheDate) {
    StartConsole();
    ConnectAndSubscribeAll();
    ASSERT_TRUE(WaitFor([&] { return EveryStreamArrived(1); }));
    EXPECT_EQ(platform::testing::FakeClock().SetCount(), 0u);
    Console().SetTimeSync(true);
    ASSERT_TRUE(WaitFor([&] { return platform::testing::FakeClock().SetCount() >= 3; }));
    const SystemTime set = *platform::testing::FakeClock().LastSet();
    const SystemTime start = CFakeClock::DefaultTime();
    EXPECT_EQ(set.year, start.year);
    EXPECT_EQ(set.month, start.month);
    EXPECT_EQ(set.day, start.day);
    // The simulator stamps its records with the time it sends them.
    const QTime now = QDateTime::currentDateTimeUtc().time();
    const int apart = std::abs((set.hour * 60 + set.minute) - (now.hour() * 60 + now.minute()));
    EXPECT_LE(std::min(apart, 24 * 60 - apart), 1);

    // The flag is the console's own: no record routed from now on sets the clock.
    Console().SetTimeSync(false);
    const std::size_t sets = platform::testing::FakeClock().SetCount();
    const std::uint64_t records = Console().Displays().DataTable()->Received().count;
    ASSERT_TRUE(WaitFor([&] { return Console().Displays().DataTable()->Received().count >= records + 3; }));
    EXPECT_EQ(platform::testing::FakeClock().SetCount(), sets);
}

TEST_F(ConsoleLinkTest, DisconnectEmptiesTheListAndReconnectResubscribesInTableOrder) {
    StartConsole();
    ConnectAndSubscribeAll();
    ASSERT_TRUE(WaitFor([&] { return EveryStreamArrived(2); }));

    Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    EXPECT_FALSE(Console().IsConnected());
    EXPECT_EQ(LinkLampRow(), CLampStatic::RED);
    EXPECT_EQ(RequestedList().GetItemCount(), 0);
    EXPECT_TRUE(DisplaysPage().AllDropped());
    for (int s = 0; s < CDisplaySetupPage::kStreamCount; ++s)
        EXPECT_TRUE(DisplaysPage().IsRequested(s));
    EXPECT_EQ(Console().SystemReport().ClearCount(), 1);
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kIdleTitle);
    EXPECT_TRUE(WaitFor([&] { return sim_->ClientCount() == 0; }));

    const std::uint32_t before = Console().Displays().DataTable()->Received().count;
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    ASSERT_EQ(RequestedList().GetItemCount(), CDisplaySetupPage::kStreamCount);
    for (int s = 0; s < CDisplaySetupPage::kStreamCount; ++s)
        EXPECT_EQ(RequestedList().GetItemText(s, 0),
                  QString::fromLatin1(CDisplaySetupPage::kStreams[s].listText));
    EXPECT_TRUE(WaitFor([&] { return Console().Displays().DataTable()->Received().count > before + 2; }));
}

TEST_F(ConsoleLinkTest, PlcShutdownNoticeDisconnectsAndTurnsTheLampRed) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    ASSERT_TRUE(Console().Shutdown(0));
    ASSERT_TRUE(WaitFor([&] { return !Console().IsConnected(); }));
    EXPECT_EQ(LinkLampRow(), CLampStatic::RED);
    EXPECT_TRUE(DialogScript().MessageTexts().contains(QString::fromLatin1(CStatusRouter::kShutdownNotice)));
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kIdleTitle);
}

TEST_F(ConsoleLinkTest, LostLinkDisconnectsRaisesTheAlarmAndTheLampShowsTheRetries) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    sim_->Abort(); // gone without a word, as a crashed PLC
    ASSERT_TRUE(WaitFor([&] { return !Console().IsConnected(); }));
    EXPECT_TRUE(Console().IsReconnecting());
    EXPECT_TRUE(WaitFor([&] { return LinkLampRow() == CLampStatic::YELLOW; }));
    // The loss, then the console's own entry that it tries again; only the loss counts as an alarm.
    const CAlarmHistory& events = Console().AlarmWindow()->History();
    ASSERT_GT(events.Size(), 1u);
    EXPECT_EQ(events.Entry(events.Size() - 2).code, CAlarmDlg::kCodeLinkLost);
    EXPECT_EQ(events.Entry(events.Size() - 1).info, "Connecting to the PLC again every 3 s");
    EXPECT_EQ(Console().AlarmCount(), 1);
    EXPECT_EQ(Console().Lamp(IDC_ALARM_LAMP)->ColourRow(), CLampStatic::RED);
    EXPECT_TRUE(DialogScript().Calls().empty());
}

TEST_F(ConsoleLinkTest, SecondConnectShowsAlreadyConnectedAndLeavesTheLinkAlone) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    ASSERT_TRUE(WaitFor([&] { return sim_->ClientCount() == 1; }));
    EXPECT_FALSE(Console().ConnectToPlc(QStringLiteral("127.0.0.1"), sim_->Port()));
    EXPECT_EQ(DialogScript().MessageTexts(), QStringList{QStringLiteral("You're Already Connected.")});
    EXPECT_TRUE(Console().IsConnected());
    ASSERT_TRUE(AskVersionAndWait()); // the first link still answers
    EXPECT_EQ(sim_->ClientCount(), 1u);
}

TEST_F(ConsoleLinkTest, ConnectAsksForWhatTheSettingsSay) {
    VedAruConfig& r = settings_->Record();
    r.autoSyncOnConnect = 1;
    r.queryAllOnConnect = 1;
    ASSERT_TRUE(settings_->Save()); // the setup page reads the file
    sim_->RaiseAlarm(2, 1, "1,Sensor offline");
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    ASSERT_TRUE(WaitFor([&] { return ReportKinds().size() >= 5; }));
    EXPECT_EQ(ReportKinds(),
              (std::vector<int>{4, 3, 1, 5, 7})); // run list, modules, version, logging, health
    // The standing alarm came back with ReportAlarms.
    const CAlarmHistory& events = Console().AlarmWindow()->History();
    bool standingCameBack = false;
    for (std::size_t i = 0; i < events.Size(); ++i)
        standingCameBack = standingCameBack || events.Entry(i).code == 2;
    EXPECT_TRUE(standingCameBack);
}

TEST_F(ConsoleLinkTest, ReportButtonsWhileConnected) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    CSystemReport& report = Console().SystemReport();

    // General already shown: only the report is asked for again.
    Click(Console().GetDlgItem(IDC_GENERAL));
    ASSERT_TRUE(WaitFor([&] { return ReportKinds() == std::vector<int>{5}; }));
    EXPECT_EQ(report.ViewsShown(), std::vector<int>{CSystemReport::VIEW_GENERAL});

    Click(Console().GetDlgItem(IDC_MODULES));
    Click(Console().GetDlgItem(IDC_MODULES)); // already shown: nothing
    Click(Console().GetDlgItem(IDC_HEALTH));
    Click(Console().GetDlgItem(IDC_RUNLIST));
    EXPECT_EQ(report.ViewsShown(), (std::vector<int>{1, 3, 7, 4}));
    EXPECT_EQ(Console().CurrentReportLamp(), IDC_LAMP_RUNLIST);
    EXPECT_EQ(Console().Lamp(IDC_LAMP_RUNLIST)->Column(), CLampStatic::LIT);
    for (int id : {IDC_LAMP_GENERAL, IDC_LAMP_MODULES, IDC_LAMP_HEALTH})
        EXPECT_EQ(Console().Lamp(id)->Column(), CLampStatic::DARK);

    // Refresh: report, run list, modules, health, version.
    Click(Console().GetDlgItem(IDC_REFRESH));
    ASSERT_TRUE(WaitFor([&] { return ReportKinds().size() >= 6; }));
    EXPECT_EQ(ReportKinds(), (std::vector<int>{5, 5, 4, 3, 7, 1}));

    // A disconnect goes back to General.
    Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    EXPECT_EQ(Console().CurrentReportLamp(), IDC_LAMP_GENERAL);
    EXPECT_EQ(report.ViewsShown().back(), CSystemReport::VIEW_GENERAL);
}

TEST_F(ConsoleLinkTest, RecordAndStopDriveThePlcsLogging) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    Click(Console().GetDlgItem(IDC_RECORD));
    EXPECT_TRUE(Console().IsRecording());
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kRecordingTitle);
    EXPECT_TRUE(WaitFor([&] { return !sim_->LogFilePath().empty(); }));

    DialogScript().QueueMessageBoxAnswer(IDNO);
    Click(Console().GetDlgItem(IDC_STOP));
    EXPECT_TRUE(Console().IsRecording());
    DialogScript().QueueMessageBoxAnswer(IDYES);
    Click(Console().GetDlgItem(IDC_STOP));
    EXPECT_FALSE(Console().IsRecording());
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kIdleTitle);
    EXPECT_EQ(DialogScript().MessageTexts(), QStringList(2, QStringLiteral("Really stop logging?")));
}

TEST_F(ConsoleLinkTest, PlaybackModeDropsTheSubscriptionsAndCollectBringsThemBack) {
    StartConsole();
    ConnectAndSubscribeAll();
    auto* modeBox = Console().Item<CComboBox>(IDC_MODE);

    // Collect again: no change at all, so no reports are asked for.
    Choose(modeBox, CVedAruDlg::MODE_COLLECT);
    ASSERT_TRUE(AskVersionAndWait());
    EXPECT_EQ(ReportKinds(), std::vector<int>{1});

    Choose(modeBox, CVedAruDlg::MODE_PLAYBACK);
    EXPECT_EQ(RequestedList().GetItemCount(), 0);
    EXPECT_TRUE(DisplaysPage().AllDropped());
    ASSERT_TRUE(AskVersionAndWait());
    EXPECT_EQ(ReportKinds(), (std::vector<int>{1, 5, 4, 3, 7, 1, 1})); // RefreshReports, then ours

    Choose(modeBox, CVedAruDlg::MODE_COLLECT);
    ASSERT_TRUE(console_test::WaitForTheLink(Console()));
    EXPECT_EQ(RequestedList().GetItemCount(), CDisplaySetupPage::kStreamCount);
    EXPECT_FALSE(DisplaysPage().AllDropped());
}

TEST_F(ConsoleLinkTest, ShutdownStopsTheClientBeforeTheQueuesGoAndIgnoresLaterMessages) {
    StartConsole();
    ConnectAndSubscribeAll();
    ASSERT_TRUE(WaitFor([&] { return EveryStreamArrived(2); }));
    Console().EndConsole();
    EXPECT_TRUE(Console().IsShuttingDown());
    EXPECT_FALSE(Console().IsConnected());
    // The client said goodbye while the console and its inbox still exist.
    EXPECT_TRUE(WaitFor([&] { return sim_->ClientCount() == 0; }));
    EXPECT_FALSE(Console().Displays().IsCreated());
    // A message still queued finds nothing to do.
    PostMessage(&Console(), WM_LINK_RECORD);
    PostMessage(&Console(), WM_LINK_STATUS);
    QCoreApplication::processEvents();
    const VedAruConfig saved = FileRecord();
    EXPECT_EQ(+saved.consoleSize, 0u);
    console_.reset();
}

} // namespace

namespace {

// The logging notices the console is posted, in order.
class LoggingNoticeLog : public QObject {
public:
    std::vector<unsigned> notices;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == CMessageEvent::EventType()) {
            const unsigned message = static_cast<CMessageEvent*>(event)->message;
            if (message == WM_PLC_LOGGING_ON || message == WM_PLC_LOGGING_OFF)
                notices.push_back(message);
        }
        return false;
    }
};

TEST_F(ConsoleLinkTest, RecordAsksForTheReportAfterStartingTheLogging) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    // Nothing of the connect still on its way: a report's notice is posted while it is handled.
    ASSERT_TRUE(AskVersionAndWait());
    QCoreApplication::sendPostedEvents();
    LoggingNoticeLog log;
    Console().installEventFilter(&log);
    // Two logging reports follow each button: the PLC's own report of the change and the answer
    // to the console's Report. The PLC answers in order, so a Report sent after Logging says the
    // new state too, and no notice says otherwise in between.
    const auto afterButton = [&](int id, unsigned notice) {
        const std::size_t before = ReportKinds().size();
        log.notices.clear();
        Click(Console().GetDlgItem(id));
        ASSERT_TRUE(AskVersionAndWait());
        QCoreApplication::sendPostedEvents();
        const std::vector<int> kinds = ReportKinds();
        EXPECT_EQ(std::vector<int>(kinds.begin() + static_cast<std::ptrdiff_t>(before), kinds.end()),
                  (std::vector<int>{5, 5, 1}));
        ASSERT_FALSE(log.notices.empty());
        for (const unsigned n : log.notices)
            EXPECT_EQ(n, notice);
    };
    afterButton(IDC_RECORD, WM_PLC_LOGGING_ON);
    DialogScript().QueueMessageBoxAnswer(IDYES);
    afterButton(IDC_STOP, WM_PLC_LOGGING_OFF);
    Console().removeEventFilter(&log);
}

TEST_F(ConsoleLinkTest, DisconnectWhileRecordingShowsTheIdleTitle) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    Click(Console().GetDlgItem(IDC_RECORD));
    ASSERT_EQ(Console().GetWindowText(), CVedAruDlg::kRecordingTitle);
    Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    EXPECT_FALSE(Console().IsConnected());
    EXPECT_EQ(Console().GetWindowText(), CVedAruDlg::kIdleTitle);
}

TEST_F(ConsoleLinkTest, ConnectStartsTheHealthCheckAtTheStoredIntervalInSeconds) {
    VedAruConfig& r = settings_->Record();
    r.autoHealthCheck = 1;
    r.healthCheckInterval = 1;
    ASSERT_TRUE(settings_->Save());
    StartConsole();
    const auto passed = [&] {
        const CAlarmHistory& events = Console().AlarmWindow()->History();
        int count = 0;
        for (std::size_t k = 0; k < events.Size(); ++k)
            count += events.Entry(k).code == 0;
        return count;
    };
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    // One check a second: none yet after 0.6 s (a 1 ms interval would have given several, as
    // the PLC runs them up to ten times a second), then the first within a generous deadline.
    test_support::ProcessEventsFor(600);
    EXPECT_EQ(passed(), 0);
    EXPECT_TRUE(WaitFor([&] { return passed() >= 1; }, 8000));
}

TEST_F(ConsoleLinkTest, TheReportRefreshTickAsksForTheVersionAndTheFourReports) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    Console().SetReportRefresh(1, 1);
    ASSERT_TRUE(WaitFor([&] { return ReportKinds().size() >= 5; }));
    Console().SetReportRefresh(0, 1);
    const std::vector<int> kinds = ReportKinds();
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 5), (std::vector<int>{5, 4, 3, 7, 1}));
}

} // namespace
