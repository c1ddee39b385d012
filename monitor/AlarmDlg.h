#pragma once
// The alarm window, "Alarm/Status/Info Display": the history of the PLC's alarm, warning and status
// events, newest on top, with the buttons that acknowledge, disable and enable alarms. Created once
// by the console, hidden, and shown and hidden by its "View" button; it keeps receiving events while
// hidden.
//
// A shell: the window's own list, buttons and parsing come later. For now it has its template,
// caption and size, keeps every event the status message router hands it, and already answers the
// one event the link itself depends on: code 15, the link to the PLC lost, sends WM_PLC_DISCONNECT
// to the system setup page, which disconnects the console as its button does.

#include "platform/Dialog.h"
#include "ruskel/ZorvFormat.h"

#include <string>
#include <vector>

class IConsole;

class CAlarmDlg : public CDialog {
    Q_OBJECT
public:
    // The event code that makes the window disconnect the console.
    static constexpr int kCodeLinkLost = 15;

    struct Event {
        std::string text;
        tagEMODE mode;
        int code;
        tagRECORDTIME time;
    };

    static DialogTemplate WindowTemplate();

    // The console outlives the window.
    explicit CAlarmDlg(IConsole& console, QWidget* parent = nullptr);

    // Where WM_PLC_DISCONNECT goes: the system setup page.
    void SetDisconnectTarget(QObject* setupPage) { disconnectTarget_ = setupPage; }

    // One event from the status message router. text is the message's text, valid for the call.
    void OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time);

    const std::vector<Event>& Received() const { return received_; }
    IConsole& Console() const { return console_; }

private:
    IConsole& console_;
    QPointer<QObject> disconnectTarget_;
    std::vector<Event> received_;
};
