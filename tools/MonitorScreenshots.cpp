// Renders the system monitoring windows offscreen into PNGs while the console is connected to a
// PLC simulator in this process: alarm-window.png and alarm-window-oldest.png (the newest and the
// oldest entries: each type the PLC sends, every status), monitor-options.png (the monitoring options dialog)
// and report-general.png, report-runlist.png, report-modules.png, report-health.png (the four views of the
// system report, the General one while the PLC logs, Health with a failing sensor). Run it through the
// monitor_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_monitor_screenshots docs/screenshots

#include "SimulatedSession.h"
#include "ToolSupport.h"
#include "app/ConsoleTemplates.h"
#include "app/VedAruDlg.h"
#include "monitor/AlarmDlg.h"
#include "monitor/MonitorOptionsDlg.h"
#include "platform/ListCtrl.h"
#include "sim/PlcSimulator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QTimer>
#include <cstdio>
#include <utility>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir out;
    if (const int status = OutputFolderArgument(argc, argv, &out); status != 0)
        return status;
    vesksim::SimOptions options;
    options.alarmInterval = 0;
    SimulatedSession session;
    if (!session.Start(options))
        return 1;
    CVedAruDlg& console = session.Console();
    vesksim::CPlcSimulator& simulator = session.Simulator();
    CAlarmDlg& alarms = *console.AlarmWindow();
    ClickButton(console.GetDlgItem(IDC_VIEW));

    // A passed health check first, while nothing stands.
    console.AutoHealthCheck(true, 1);
    WaitFor([&] { return alarms.History().Size() >= 1; });
    console.AutoHealthCheck(false, 0);
    // Then alarms of the kinds the PLC sends.
    simulator.RaiseAlarm(1, -1, "PLC data disk more than 90 percent full");
    simulator.RaiseAlarm(2, 1, "1,No data from sensor for 3 s");
    simulator.RaiseAlarm(3, 2, "2,15032,15044");
    simulator.RaiseAlarm(3, 0, "0,8120,0");
    simulator.RaiseAlarm(4, 4, "4,3,417,Electronics temperature 58 C");
    simulator.RaiseAlarm(10, -1, "-1,2,Console too slow: data records dropped");
    simulator.RaiseAlarm(14, -1, "1,4711,SetRange refused: range 5 to 1000 m");
    simulator.RaiseAlarm(16, 5, "5,A code the console does not know");
    WaitFor([&] { return alarms.History().Size() >= 9; });
    simulator.ClearAlarm(2, "1,No data from sensor for 3 s");
    ProcessEventsFor(200);
    auto select = [&](int code) {
        QAbstractItemView* view = alarms.List()->View();
        view->selectionModel()->clearSelection();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (alarms.History().RowEntry(static_cast<std::size_t>(r)).code == code)
                view->selectionModel()->select(view->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(10);
    ClickButton(alarms.GetDlgItem(CAlarmDlg::IDC_ACKNOWLEDGE));
    select(14);
    ClickButton(alarms.GetDlgItem(CAlarmDlg::IDC_DISABLE));
    alarms.List()->View()->clearSelection();
    ProcessEventsFor(300);
    bool ok = SaveWidget(&alarms, out, "alarm-window.png");
    alarms.List()->View()->scrollToBottom(); // the oldest entries: the passed health check
    ProcessEventsFor(300);
    ok = SaveWidget(&alarms, out, "alarm-window-oldest.png") && ok;

    // The options dialog, open.
    CMonitorOptionsDlg& optionsDlg = alarms.OptionsDialog();
    QTimer::singleShot(0, &optionsDlg, [&] {
        ClickButton(optionsDlg.GetDlgItem(CMonitorOptionsDlg::IDC_QUERY_ALL_ON_CONNECT));
        ClickButton(optionsDlg.GetDlgItem(CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK));
        ProcessEventsFor(200);
        ok = SaveWidget(&optionsDlg, out, "monitor-options.png") && ok;
        ClickButton(optionsDlg.GetDlgItem(IDCANCEL));
    });
    ClickButton(alarms.GetDlgItem(CAlarmDlg::IDC_OPTIONS));

    // The system report: logging, one failing sensor, every report asked for.
    simulator.ClearAlarm(1, "PLC data disk more than 90 percent full");
    simulator.ClearAlarm(3, "2,15032,15044");
    simulator.ClearAlarm(3, "0,8120,0");
    simulator.ClearAlarm(4, "4,3,417,Electronics temperature 58 C");
    simulator.ClearAlarm(10, "-1,2,Console too slow: data records dropped");
    simulator.ClearAlarm(14, "1,4711,SetRange refused: range 5 to 1000 m");
    simulator.ClearAlarm(16, "5,A code the console does not know");
    simulator.RaiseAlarm(6, 4, "4,Sensor not answering commands");
    ClickButton(console.GetDlgItem(IDC_RECORD));
    console.Version();
    ClickButton(console.GetDlgItem(IDC_REFRESH));
    ProcessEventsFor(1500);
    QWidget* report = console.GetDlgItem(IDC_REPORT_LIST);
    ClickButton(console.GetDlgItem(IDC_GENERAL)); // shown already: asks for the logging report again
    ProcessEventsFor(300);
    ok = SaveWidget(report, out, "report-general.png") && ok;
    const std::pair<int, const char*> views[] = {{IDC_RUNLIST, "report-runlist.png"},
                                                 {IDC_MODULES, "report-modules.png"},
                                                 {IDC_HEALTH, "report-health.png"}};
    for (const auto& [id, name] : views) {
        ClickButton(console.GetDlgItem(id));
        ProcessEventsFor(200);
        ok = SaveWidget(report, out, name) && ok;
    }

    session.Stop();
    return ok ? 0 : 1;
}
