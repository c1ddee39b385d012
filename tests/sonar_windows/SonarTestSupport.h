#pragma once
// Shared by the tests of the waterfall windows, their properties dialog and the sonar pages: a
// settings file in a temporary folder, a console that records every request the pages make, a
// receiver of posted messages, and event-loop helpers.

#include "app/ConfigFile.h"
#include "link/Console.h"
#include "link/DisplayRouting.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sonar_test {

// Processes events until pred holds or the deadline passes; returns pred().
template <typename Pred> bool WaitFor(Pred pred, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// Lets the event loop run for a while, to show that something does not happen.
inline void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A settings object on a file of its own.
class TempSettings {
public:
    TempSettings() : folder_(dir_.path().toStdString() + "/"), settings_(folder_) {}
    CConfigFile& Settings() { return settings_; }
    const std::string& Folder() const { return folder_; }
    // The record as the file holds it now, read with a settings object of its own.
    VedAruConfig OnDisk() const {
        CConfigFile reader(folder_);
        reader.Load();
        return reader.Record();
    }

private:
    QTemporaryDir dir_;
    std::string folder_;
    CConfigFile settings_;
};

// Posted messages, in the order they arrived.
class MessageSink : public QObject, public IMessageHandler {
public:
    struct Message {
        unsigned message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> received;

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
    }

protected:
    bool event(QEvent* event) override { return DispatchMessageEvent(event, *this) || QObject::event(event); }
};

inline void Append(std::ostringstream&) {}
template <typename First, typename... Rest>
void Append(std::ostringstream& out, const First& first, const Rest&... rest) {
    out << first;
    if constexpr (sizeof...(rest) > 0)
        out << ", ";
    Append(out, rest...);
}

// "Name(arg1, arg2)", the form the requests are recorded in (bools as 0 and 1).
template <typename... Args> std::string Call(const char* name, const Args&... args) {
    std::ostringstream out;
    out << name << '(';
    Append(out, args...);
    out << ')';
    return out.str();
}

// A disconnected console: every request is recorded and answered false, as the console's guarded
// forwards answer while no PLC is connected. probe, when set, is called at each request and its
// text recorded after it (" | text"), to see what had happened by then.
class RecordingConsole : public IConsole {
public:
    std::vector<std::string> calls;
    std::function<std::string()> probe;

    CConfigFile& Settings() override { return settings_.Settings(); }
    TempSettings& Files() { return settings_; }

    bool ConnectToPlc(const QString&, unsigned) override { return Record(Call("ConnectToPlc")); }
    bool DisconnectFromPlc() override { return Record(Call("DisconnectFromPlc")); }
    bool IsConnected() const override { return false; }
    void SetTimeSync(bool on) override { Record(Call("SetTimeSync", on)); }
    void SetReportRefresh(int on, unsigned seconds) override {
        Record(Call("SetReportRefresh", on, seconds));
    }
    void RefreshReports() override { Record(Call("RefreshReports")); }
    bool Subscribe(int device, std::uint32_t type) override {
        return Record(Call("Subscribe", device, type));
    }
    bool Unsubscribe(int device, std::uint32_t type) override {
        return Record(Call("Unsubscribe", device, type));
    }
    bool PingEnable(int device, bool on) override { return Record(Call("PingEnable", device, on)); }
    bool SetRange(int device, float metres) override { return Record(Call("SetRange", device, metres)); }
    bool TxPower(int device, float percent) override { return Record(Call("TxPower", device, percent)); }
    bool RxGain(int device, int gain) override { return Record(Call("RxGain", device, gain)); }
    bool SetDuration(int device, float ms) override { return Record(Call("SetDuration", device, ms)); }
    bool SetPulse(int device, const char* file) override { return Record(Call("SetPulse", device, file)); }
    bool GetPulseFiles(int device) override { return Record(Call("GetPulseFiles", device)); }
    bool Logging(bool on) override { return Record(Call("Logging", on)); }
    bool LoggingSetup(std::uint32_t size, std::uint32_t overlap) override {
        return Record(Call("LoggingSetup", size, overlap));
    }
    bool SetPath(const char* folder) override { return Record(Call("SetPath", folder)); }
    bool Shutdown(int osToo) override { return Record(Call("Shutdown", osToo)); }
    bool Alarm(int code, int action) override { return Record(Call("Alarm", code, action)); }
    bool AutoHealthCheck(bool on, std::uint32_t seconds) override {
        return Record(Call("AutoHealthCheck", on, seconds));
    }
    bool ReportAlarms() override { return Record(Call("ReportAlarms")); }
    bool Report() override { return Record(Call("Report")); }
    bool RunList() override { return Record(Call("RunList")); }
    bool Modules() override { return Record(Call("Modules")); }
    bool Version() override { return Record(Call("Version")); }
    bool Health() override { return Record(Call("Health")); }
    void EnableScaling(int channel, int state) override { Record(Call("EnableScaling", channel, state)); }
    void ResetScaling(int channel) override { Record(Call("ResetScaling", channel)); }
    void RaiseAlarmIndicator() override { Record(Call("RaiseAlarmIndicator")); }
    void LowerAlarmIndicator() override { Record(Call("LowerAlarmIndicator")); }
    void ResetAlarmIndicator() override { Record(Call("ResetAlarmIndicator")); }
    void SetSonarCaption(int channel, const SonarCaptionInfo& info) override {
        Record(Call("SetSonarCaption", channel, info.range, info.gain, info.power, info.pingPeriod));
    }

private:
    bool Record(std::string call) {
        if (probe)
            call += " | " + probe();
        calls.push_back(std::move(call));
        return false;
    }

    TempSettings settings_;
};

} // namespace sonar_test
