#pragma once
// The alarm window, "Alarm/Status/Info Display": the history of the PLC's alarm, warning and
// status events since the console started, newest on top, with the buttons that acknowledge,
// disable and enable alarms, hide handled entries, show the history again, ask the PLC for all
// its alarms and open the monitoring options. Created once by the console, hidden, and shown and
// hidden by its "View" button; it keeps receiving events while hidden.
//
// The decisions live in plain classes (AlarmMessageParser, CAlarmHistory); the list is a model
// over the history (CAlarmListModel), so the window's cost per message does not grow with it.

#include "monitor/AlarmHistory.h"
#include "monitor/AlarmListModel.h"
#include "monitor/AlarmMessageParser.h"
#include "monitor/MonitorOptionsDlg.h"
#include "platform/Dialog.h"
#include "ruskel/ZorvFormat.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <memory>

class CListCtrl;
class IConsole;

class CAlarmDlg : public CDialog, private IAlarmActions {
    Q_OBJECT
public:
    static constexpr int IDC_ALARM_LIST = 1030;
    static constexpr int IDC_QUERY_ALL = 1031;
    static constexpr int IDC_ACKNOWLEDGE = 1032;
    static constexpr int IDC_DISABLE = 1033;
    static constexpr int IDC_ENABLE = 1034;
    static constexpr int IDC_CLEANUP = 1035;
    static constexpr int IDC_SHOW_HISTORY = 1036;
    static constexpr int IDC_OPTIONS = 1037;

    // The event code that makes the window disconnect the console.
    static constexpr int kCodeLinkLost = AlarmMessageParser::kCodeLinkClosed;

    static DialogTemplate WindowTemplate();

    // The console outlives the window.
    explicit CAlarmDlg(IConsole& console, QWidget* parent = nullptr);
    ~CAlarmDlg() override;

    // Where WM_PLC_DISCONNECT goes: the system setup page.
    void SetDisconnectTarget(QObject* setupPage) { disconnectTarget_ = setupPage; }

    // One event from the status message router. text is the message's text, valid for the call;
    // mode 0 with a code other than 0 clears the entries it matches instead of adding one.
    void OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time);

    const CAlarmHistory& History() const { return history_; }
    CListCtrl* List() const;
    CAlarmListModel& Model() { return *model_; }
    // The options dialog, which lives as long as the window.
    CMonitorOptionsDlg& OptionsDialog() { return options_; }
    IConsole& Console() const { return console_; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void LowerAlarmIndicator() override;
    void SendAlarm(int code, int action) override;

    void OnRowCommand(int id);
    void OnOptions();
    // Statuses changed; the rows are the same but are built again, losing the selection.
    void RefreshRows();

    IConsole& console_;
    QPointer<QObject> disconnectTarget_;
    CAlarmHistory history_;
    std::unique_ptr<CAlarmListModel> model_;
    // The row at the top of a scrolled list while entries go in above it, so the view stays on it.
    QPersistentModelIndex topRow_;
    CMonitorOptionsDlg options_;
    tagRECORDTIME lastTime_{};
    int lastCode_ = 0;
};
