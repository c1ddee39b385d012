#pragma once
// Hands each status message of the PLC to where it belongs, on the UI thread: report texts and
// pulse-file lists to the system report, events to the alarm window and the alarm indicator,
// and the PLC's shutdown notice to the operator and the system setup page. Keeps no state.

#include "ruskel/ZorvFormat.h"

#include <cstdint>

class CLinkInbox;
class CZorvStatus;
class QObject;
class QWidget;

// Implemented by the console. Texts are the decoded message's zero-terminated text, valid for the
// call only; they are data, to be shown as they stand.
class IStatusRouting {
public:
    virtual ~IStatusRouting() = default;
    // kind: 1 version, 3 module list, 4 run list, 5 logging state, 6 (unused), 7 health.
    virtual void OnReportMessage(int kind, const char* text) = 0;
    // device: 0 sub-bottom profiler, 1 low-frequency side scan, 2 high-frequency side scan.
    virtual void OnPulseFileList(int device, const char* text) = 0;
    // mode 0: the condition has cleared; anything else: it stands.
    virtual void OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time) = 0;
    virtual void RaiseAlarmIndicator() = 0;
    // The console implements it with ShowPlcShutdownNotice.
    virtual void ShowShutdownNotice() = 0;
};

class CStatusRouter {
public:
    static constexpr char kShutdownNotice[] = "The PLC has shutdown, you will be disconnected.";

    // decoder: the console's status decoder, borrowed.
    CStatusRouter(CZorvStatus& decoder, IStatusRouting& outputs) : decoder_(decoder), outputs_(outputs) {}

    // The WM_LINK_STATUS handler: takes one entry of the status queue into the inbox's copy
    // buffer and routes it. Nothing happens when the queue is empty.
    void OnLinkStatus(CLinkInbox& inbox);
    // Decodes bytes[0, length) as one status message and routes it; undecodable ones are dropped.
    void Route(const std::uint8_t* bytes, std::uint32_t length);

private:
    void RouteReport(int value, const tagRECORDHEADERZORV* header, const char* text);

    CZorvStatus& decoder_;
    IStatusRouting& outputs_;
};

// The shutdown notice in a message box with an OK button; once the operator has closed it,
// WM_PLC_DISCONNECT (resources/WindowMessages.h) is posted to setupPage, which disconnects.
void ShowPlcShutdownNotice(QWidget* parent, QObject* setupPage);
