#pragma once
// What the pages, windows and routers may ask of the console (CVedAruDlg implements it). Every
// remote operation is a guarded forward: while the console is not connected it sends nothing and
// returns false, except Subscribe and Unsubscribe, which answer true. While connected a request
// is queued behind the others and true returned at once: the PLC's answer is waited for on the
// link's own thread, never on the user-interface thread, and comes back (where a caller wants it)
// as an answer run later on the user-interface thread. An answer is dropped when the operator
// has ended the link it was asked on (or a new one has begun); a request failed by a loss of the
// link still answers false. Requests still waiting when the link is lost are not sent at all.

#include <QString>
#include <cstdint>
#include <functional>

class CConfigFile;
struct SonarCaptionInfo;

class IConsole {
public:
    virtual ~IConsole() = default;

    // The link. ConnectToPlc shows "You're Already Connected." when connected and returns false,
    // as it does while a connect is under way; otherwise it begins one and returns true, and
    // `answer` learns later whether the link came up. DisconnectFromPlc shows "Failed to
    // Disconnect!" when the client fails; it also stops a connect under way and the retries
    // after a loss of the link.
    using Answer = std::function<void(bool)>;
    virtual bool ConnectToPlc(const QString& address, unsigned port, Answer answer = {}) = 0;
    virtual bool DisconnectFromPlc() = 0;
    virtual bool IsConnected() const = 0;
    virtual void SetTimeSync(bool on) = 0;
    virtual void SetReportRefresh(int on, unsigned seconds) = 0;
    virtual void RefreshReports() = 0;

    // Guarded forwards of the remote client's operations.
    // The answer says whether the PLC added (removed) the stream; without a link it is true at once.
    virtual void Subscribe(int device, std::uint32_t recordType, Answer answer) = 0;
    virtual void Unsubscribe(int device, std::uint32_t recordType, Answer answer) = 0;
    virtual bool PingEnable(int device, bool on) = 0;
    virtual bool SetRange(int device, float metres) = 0;
    virtual bool TxPower(int device, float percent) = 0;
    virtual bool RxGain(int device, int gain) = 0;
    virtual bool SetDuration(int device, float milliseconds) = 0;
    virtual bool SetPulse(int device, const char* pulseFile) = 0;
    virtual bool GetPulseFiles(int device) = 0;
    virtual bool Logging(bool on) = 0;
    virtual bool LoggingSetup(std::uint32_t maxFileSizeMB, std::uint32_t overlapRecords) = 0;
    virtual bool SetPath(const char* folder) = 0;
    virtual bool Shutdown(int osToo) = 0;
    virtual bool Alarm(int code, int action) = 0;                     // action 0 disable, 1 enable
    virtual bool AutoHealthCheck(bool on, std::uint32_t seconds) = 0; // sends seconds x 1000 ms
    virtual bool ReportAlarms() = 0;
    virtual bool Report() = 0;
    virtual bool RunList() = 0;
    virtual bool Modules() = 0;
    virtual bool Version() = 0;
    virtual bool Health() = 0;

    // Side-scan scaling, by channel: 0 sub-bottom profiler, 1 low frequency, 2 high frequency.
    virtual void EnableScaling(int channel, int state) = 0;
    virtual void ResetScaling(int channel) = 0;

    // The alarm indicator: the blinking lamp and the repeating alarm sound.
    virtual void RaiseAlarmIndicator() = 0;
    virtual void LowerAlarmIndicator() = 0;
    virtual void ResetAlarmIndicator() = 0;

    // Retitles a sonar window through the display launcher (the profiler page sets its caption).
    virtual void SetSonarCaption(int channel, const SonarCaptionInfo& info) = 0;

    // The one settings object of the program.
    virtual CConfigFile& Settings() = 0;
};
