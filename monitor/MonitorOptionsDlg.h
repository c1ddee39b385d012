#pragma once
// "System Monitoring Options": whether the console asks the PLC for all its alarms on connect,
// and whether (and how often, in seconds) the PLC checks its health by itself. Opened modally by
// the alarm window; each opening starts from the settings file, and OK saves the three settings
// and sends the health check setting to the PLC at once (nothing is sent while disconnected: the
// next connect applies the saved settings).

#include "platform/Dialog.h"

#include <cstdint>

class IConsole;

class CMonitorOptionsDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr int IDD_MONITOR_OPTIONS = 140;
    static constexpr int IDC_QUERY_ALL_ON_CONNECT = 1040;
    static constexpr int IDC_AUTO_HEALTH_CHECK = 1041;
    static constexpr int IDC_HEALTH_INTERVAL = 1042;

    static DialogTemplate DialogTemplateOf();

    // The console and the owner window outlive the dialog.
    CMonitorOptionsDlg(IConsole& console, QWidget* owner);

    // 1 after an odd number of clicks on "Perform Auto Health Check" since the dialog was made.
    std::int32_t ToggleMark() const { return toggleMark_; }
    // The dialog's copy of the settings, as the last opening left them.
    bool QueryAllOn() const { return queryAll_ != 0; }
    bool AutoHealthCheckOn() const { return autoHealth_ != 0; }
    std::uint32_t Interval() const { return interval_; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

private:
    IConsole& console_;
    std::uint32_t queryAll_ = 0;
    std::uint8_t autoHealth_ = 0;
    std::uint32_t interval_ = 10;
    std::int32_t toggleMark_ = 0;
};
