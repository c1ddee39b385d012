#include "monitor/MonitorOptionsDlg.h"

#include "link/Console.h"
#include "settings/ConfigFile.h"
#include "settings/UsableValues.h"

DialogTemplate CMonitorOptionsDlg::DialogTemplateOf() {
    return DialogTemplate{
        .id = IDD_MONITOR_OPTIONS,
        .caption = QStringLiteral("System Monitoring Options"),
        .size = {140, 134},
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
        .controls = {
            dlg::AutoCheckBox("Query All Messages On Connect", IDC_QUERY_ALL_ON_CONNECT, {12, 18, 118, 10}),
            dlg::AutoCheckBox("Perform Auto Health Check", IDC_AUTO_HEALTH_CHECK, {12, 39, 112, 10}),
            dlg::GroupBox("Auto Health Check Interval", IDC_STATIC, {7, 57, 126, 38}),
            dlg::EditText(IDC_HEALTH_INTERVAL, {34, 72, 30, 14}, ES_NUMBER).Limit(3),
            dlg::LText("Seconds", IDC_STATIC, {65, 74, 29, 8}),
            dlg::DefPushButton("OK", IDOK, {19, 104, 50, 14}),
            dlg::PushButton("Cancel", IDCANCEL, {70, 104, 50, 14}),
        }};
}

CMonitorOptionsDlg::CMonitorOptionsDlg(IConsole& console, QWidget* owner)
    : CDialog(DialogTemplateOf(), owner), console_(console) {}

void CMonitorOptionsDlg::OnInitDialog() {
    // Each opening starts from the file, so a change another window saved shows here and a
    // cancelled one of ours is gone. Only these three are taken from it: the record in memory
    // holds what the other windows have changed since the last save.
    CConfigFile& settings = console_.Settings();
    VedAruConfig record = settings.Record();
    settings.LoadCopy(record);
    // What a damaged file holds that the boxes cannot take counts as the default (a record that
    // could not be read whole is all zeros).
    queryAll_ = usable::Flag(record.queryAllOnConnect);
    autoHealth_ = usable::Flag(record.autoHealthCheck);
    interval_ = usable::HealthCheckSeconds(record.healthCheckInterval);
    CheckDlgButton(IDC_QUERY_ALL_ON_CONNECT, queryAll_ != 0);
    CheckDlgButton(IDC_AUTO_HEALTH_CHECK, autoHealth_ != 0);
    SetDlgItemText(IDC_HEALTH_INTERVAL, QString::number(static_cast<int>(interval_)));
}

void CMonitorOptionsDlg::OnCommand(int id) {
    if (id == IDC_QUERY_ALL_ON_CONNECT) {
        queryAll_ = queryAll_ != 0 ? 0 : 1;
        return;
    }
    if (id == IDC_AUTO_HEALTH_CHECK) {
        autoHealth_ = autoHealth_ != 0 ? 0 : 1;
        toggleMark_ = toggleMark_ != 0 ? 0 : 1;
        return;
    }
    CDialog::OnCommand(id);
}

void CMonitorOptionsDlg::OnOK() {
    // Digits only and at most 3 of them; an empty edit gives 0.
    interval_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_HEALTH_INTERVAL, nullptr, false));
    CConfigFile& settings = console_.Settings();
    VedAruConfig& record = settings.Record();
    record.queryAllOnConnect = queryAll_;
    record.autoHealthCheck = autoHealth_;
    record.healthCheckInterval = interval_;
    settings.Save();
    if (autoHealth_ != 0)
        console_.AutoHealthCheck(true, interval_);
    else
        console_.AutoHealthCheck(false, 0);
    EndDialog(IDOK);
}
