// The alarm window, the monitoring options and the system report against the real PLC
// simulator over loopback, driven as the operator does.

#include "console/LiveConsoleTest.h"

#include "app/ConsoleTemplates.h"
#include "controls/LampStatic.h"
#include "monitor/AlarmDlg.h"
#include "monitor/MonitorOptionsDlg.h"
#include "platform/ListCtrl.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

using console_test::Click;
using console_test::WaitFor;

class MonitorLiveTest : public console_test::LiveConsoleTest {
protected:
    void SetUp() override {
        LiveConsoleTest::SetUp();
        StartSim(0);
    }
    void StartSim(double storm) {
        vesksim::SimOptions options;
        options.alarmStorm = storm;
        options.samples = 64;
        options.sbpSamples = 64;
        options.alarmInterval = 0;
        StartSimulator(options);
    }
    int CountOfCode(int code) {
        int n = 0;
        for (std::size_t i = 0; i < Alarms().History().Size(); ++i)
            n += Alarms().History().Entry(i).code == code ? 1 : 0;
        return n;
    }

    void Connect() {
        LiveConsoleTest::Connect();
        ASSERT_TRUE(Console().IsConnected());
    }
    CAlarmDlg& Alarms() { return *Console().AlarmWindow(); }
    QAbstractItemModel* Rows() { return Alarms().List()->View()->model(); }
    std::string Cell(int row, int column) {
        return Rows()->data(Rows()->index(row, column)).toString().toStdString();
    }
    int RowOfCode(int code) {
        for (int r = 0; r < Rows()->rowCount(); ++r)
            if (Alarms().History().RowEntry(static_cast<std::size_t>(r)).code == code)
                return r;
        return -1;
    }
    void SelectOnly(int row) {
        auto* selection = Alarms().List()->View()->selectionModel();
        selection->clearSelection();
        selection->select(Rows()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The PLC answers in order: once the version asked now has come, so has everything before.
    bool Settle() { return AskVersionAndWait(); }
    CListCtrl& ReportList() { return *Console().Item<CListCtrl>(IDC_REPORT_LIST); }
};

TEST_F(MonitorLiveTest, AlarmsAreShownAndAcknowledgeDisableAndEnableReachThePlc) {
    StartConsole();
    Connect();
    sim_->RaiseAlarm(2, 1, "1,No data from sensor for 3 s");
    sim_->RaiseAlarm(6, 3, "3,Sensor not answering commands");
    ASSERT_TRUE(WaitFor([&] { return Rows()->rowCount() == 2; }));
    EXPECT_EQ(Cell(0, 4), "Sensor not answering commands");
    EXPECT_EQ(Cell(0, 3), "3");
    EXPECT_EQ(Console().AlarmCount(), 2);
    EXPECT_TRUE(Console().Lamp(IDC_ALARM_LAMP)->IsBlinkRunning());

    SelectOnly(RowOfCode(6));
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_ACKNOWLEDGE));
    EXPECT_EQ(Console().AlarmCount(), 1);
    SelectOnly(RowOfCode(2));
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_DISABLE));
    EXPECT_EQ(Console().AlarmCount(), 0);
    EXPECT_FALSE(Console().Lamp(IDC_ALARM_LAMP)->IsBlinkRunning());
    ASSERT_TRUE(Settle());

    // The PLC no longer reports code 2: not its clearing, not a new one, not in "Query All".
    sim_->ClearAlarm(2, "1,No data from sensor for 3 s");
    sim_->RaiseAlarm(2, 0, "0,No data from sensor for 3 s");
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_QUERY_ALL));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Rows()->rowCount(), 3); // the standing code 6 came again, nothing of code 2
    EXPECT_EQ(Alarms().History().RowEntry(0).code, 6);
    EXPECT_EQ(Cell(RowOfCode(2), 1), "Disabled");

    // Enabled again, it reports the standing alarm once more.
    SelectOnly(RowOfCode(2));
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_ENABLE));
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_QUERY_ALL));
    ASSERT_TRUE(WaitFor([&] { return Rows()->rowCount() == 5; }));
    EXPECT_EQ(Cell(RowOfCode(2), 3), "0");
}

TEST_F(MonitorLiveTest, OptionsSavedOfflineApplyAtConnectAndAPassedHealthCheckStopsTheLampAndSound) {
    StartConsole();
    // Offline: OK saves; the next connect sends the health check.
    CMonitorOptionsDlg& options = Alarms().OptionsDialog();
    QTimer::singleShot(0, &options, [&] {
        Click(options.GetDlgItem(CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK));
        options.SetDlgItemText(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL, QStringLiteral("1"));
        Click(options.GetDlgItem(IDOK));
    });
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_OPTIONS));
    EXPECT_EQ(FileRecord().autoHealthCheck, 1);
    EXPECT_EQ(Rows()->rowCount(), 0);

    Connect();
    sim_->RaiseAlarm(5, 2, "2,Checksum errors in sensor data");
    ASSERT_TRUE(WaitFor([&] { return Console().AlarmCount() == 1; }));
    EXPECT_TRUE(Console().IsTimerRunning(CVedAruDlg::TIMER_ALARM_SOUND));
    // Another console switches the code off, so its clearing never reaches this one; with no
    // alarm standing, the PLC's next health check passes and resets the indicator.
    ASSERT_TRUE(Console().Alarm(5, 0));
    ASSERT_TRUE(Settle());
    sim_->ClearAlarm(5, "2,Checksum errors in sensor data");
    ASSERT_TRUE(WaitFor([&] { return RowOfCode(0) >= 0; }, 15000));
    EXPECT_EQ(Cell(0, 4), "System Health Check Passed");
    EXPECT_EQ(Cell(0, 0), "STATUS");
    EXPECT_FALSE(Console().Lamp(IDC_ALARM_LAMP)->IsBlinkRunning());
    EXPECT_FALSE(Console().IsTimerRunning(CVedAruDlg::TIMER_ALARM_SOUND));
    // The lamp and sound stop; the console's count and its entry stay as they were.
    EXPECT_EQ(Console().AlarmCount(), 1);
    EXPECT_EQ(Cell(RowOfCode(5), 1), "Active");
}

TEST_F(MonitorLiveTest, RefreshFillsEveryReportViewAndRecordShowsTheFileBeingWritten) {
    StartConsole();
    Connect();
    Click(Console().GetDlgItem(IDC_REFRESH));
    ASSERT_TRUE(Settle());
    CSystemReport& report = Console().SystemReport();
    EXPECT_EQ(report.CurrentView(), CSystemReport::VIEW_GENERAL);
    EXPECT_EQ(ReportList().GetItemText(0, 0), QStringLiteral("OFF"));
    EXPECT_EQ(ReportList().GetItemText(0, 3), QStringLiteral(" 2.05.50"));

    Click(Console().GetDlgItem(IDC_RUNLIST));
    ASSERT_EQ(ReportList().GetItemCount(), 6);
    EXPECT_EQ(ReportList().GetItemText(0, 0), QStringLiteral("EdgeTech Sub-Bottom Profiler"));
    EXPECT_EQ(ReportList().GetItemText(5, 3), QStringLiteral("400"));
    Click(Console().GetDlgItem(IDC_MODULES));
    ASSERT_EQ(ReportList().GetItemCount(), 6);
    EXPECT_EQ(ReportList().GetItemText(1, 0), QStringLiteral("EdgeTech Sonar Interface"));
    EXPECT_EQ(ReportList().GetItemText(1, 2), QStringLiteral("2"));
    Click(Console().GetDlgItem(IDC_HEALTH));
    ASSERT_EQ(ReportList().GetItemCount(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(ReportList().GetItemText(r, 2), QStringLiteral("PASS"));

    // Record: the PLC logs, and the General view shows it with the file it writes.
    Click(Console().GetDlgItem(IDC_GENERAL));
    Click(Console().GetDlgItem(IDC_RECORD));
    ASSERT_TRUE(WaitFor([&] { return ReportList().GetItemText(0, 0) == QStringLiteral("ON"); }));
    const std::string path = sim_->LogFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(ReportList().GetItemText(0, 1).toStdString(), path.substr(path.find_last_of('/') + 1));
    // The logging notice that sets the title is posted by the report just shown.
    EXPECT_TRUE(WaitFor([&] { return Console().GetWindowText() == CVedAruDlg::kRecordingTitle; }));
}

TEST_F(MonitorLiveTest, TheAlarmTourShowsEveryCodeAndADisabledCodeStopsComing) {
    StartSim(2000);
    StartConsole();
    Connect();
    ASSERT_TRUE(WaitFor([&] {
        for (int code : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 16})
            if (CountOfCode(code) < 2)
                return false;
        return true;
    }));
    // Every alarm of the tour is cleared by the message after it.
    ASSERT_TRUE(WaitFor([&] {
        const AlarmEntry& newest = Alarms().History().Entry(Alarms().History().Size() - 1);
        return newest.status == alarmtables::STATUS_CLEARED && Console().AlarmCount() <= 1;
    }));
    SelectOnly(RowOfCode(5));
    Click(Alarms().GetDlgItem(CAlarmDlg::IDC_DISABLE));
    ASSERT_TRUE(Settle());
    const int fives = CountOfCode(5);
    const std::size_t before = Alarms().History().Size();
    ASSERT_TRUE(WaitFor([&] { return Alarms().History().Size() > before + 100; }));
    EXPECT_EQ(CountOfCode(5), fives);
}

} // namespace
