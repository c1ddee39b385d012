#include "monitor/AlarmDlg.h"

#include "resources/ResourceIds.h"
#include "resources/WindowMessages.h"

DialogTemplate CAlarmDlg::WindowTemplate() {
    // A caption without a close box: only the console's "View" button hides the window.
    return DialogTemplate{.id = IDD_ALARM_DISPLAY,
                          .caption = QStringLiteral("Alarm/Status/Info Display"),
                          .size = {343, 123},
                          .style = WS_POPUP | WS_CAPTION,
                          .controls = {}};
}

CAlarmDlg::CAlarmDlg(IConsole& console, QWidget* parent)
    : CDialog(WindowTemplate(), parent), console_(console) {}

void CAlarmDlg::OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time) {
    received_.push_back(Event{text != nullptr ? text : "", mode, code, time});
    if (code == kCodeLinkLost)
        PostMessage(disconnectTarget_, WM_PLC_DISCONNECT);
}
