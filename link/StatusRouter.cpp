#include "link/StatusRouter.h"

#include "link/LinkInbox.h"
#include "platform/OperatorDialogs.h"
#include "platform/WindowMessage.h"
#include "resources/WindowMessages.h"
#include "ruskel/ZorvStatus.h"

namespace {

// Report values of the PLC and the system report's kinds they become.
enum ReportValue : int {
    REPORT_VERSION = 0,
    REPORT_MODULES = 1,
    REPORT_RUN_LIST = 2,
    REPORT_LOGGING = 3,
    REPORT_PULSE_FILES = 4,
    REPORT_UNUSED = 5, // passed on as kind 6, which the system report ignores
    REPORT_HEALTH = 6,
    REPORT_SHUTDOWN = 7,
};

} // namespace

void CStatusRouter::OnLinkStatus(CLinkInbox& inbox) {
    if (!inbox.TakeStatus())
        return;
    Route(inbox.CopyBuffer(), inbox.CopyLength());
}

void CStatusRouter::Route(const std::uint8_t* bytes, std::uint32_t length) {
    tagEMESSAGETYPE type{};
    tagEMODE mode{};
    int value = 0;
    if (!decoder_.Decode(bytes, length, false, &type, &mode, &value))
        return;
    // The header is wanted only for pulse-file lists and events; they are dropped without it.
    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!decoder_.DecodeRecord(bytes, length, false, &header, &payload, &payloadLength))
        header = nullptr;
    const char* text = decoder_.Message();

    if (type == EMESSAGE_REPORT) {
        RouteReport(value, header, text);
    } else if (type == EMESSAGE_EVENT && header != nullptr) {
        const tagRECORDTIME time = header->RecordTime; // copied out of the packed header
        // Decided before the call: the alarm window may run a nested event loop that decodes the
        // next message into the same decoder. An empty text with code 0 is no alarm.
        const bool raise = mode != EMODE_CLEARED && !(text[0] == '\0' && value == 0);
        outputs_.OnAlarmMessage(text, mode, value, time);
        if (raise)
            outputs_.RaiseAlarmIndicator();
    }
}

void CStatusRouter::RouteReport(int value, const tagRECORDHEADERZORV* header, const char* text) {
    switch (value) {
    case REPORT_VERSION:
        outputs_.OnReportMessage(1, text);
        break;
    case REPORT_MODULES:
        outputs_.OnReportMessage(3, text);
        break;
    case REPORT_RUN_LIST:
        outputs_.OnReportMessage(4, text);
        break;
    case REPORT_LOGGING:
        outputs_.OnReportMessage(5, text);
        break;
    case REPORT_PULSE_FILES: {
        if (header == nullptr)
            return;
        const std::uint16_t sonar = header->Sonar;
        if (sonar == ruskel::kSonarSubBottom)
            outputs_.OnPulseFileList(0, text);
        else if (sonar == ruskel::kSonarSideScanLow)
            outputs_.OnPulseFileList(1, text);
        else if (sonar == ruskel::kSonarSideScanHigh)
            outputs_.OnPulseFileList(2, text);
        break;
    }
    case REPORT_UNUSED:
        outputs_.OnReportMessage(6, text);
        break;
    case REPORT_HEALTH:
        outputs_.OnReportMessage(7, text);
        break;
    case REPORT_SHUTDOWN:
        outputs_.ShowShutdownNotice();
        break;
    default:
        break;
    }
}

void ShowPlcShutdownNotice(QWidget* parent, QObject* setupPage) {
    platform::OperatorDialogs().MessageBox(parent, QString::fromLatin1(CStatusRouter::kShutdownNotice), {},
                                           MB_OK);
    PostMessage(setupPage, WM_PLC_DISCONNECT);
}
