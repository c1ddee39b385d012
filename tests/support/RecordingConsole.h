#pragma once
// A console for the tests of the pages and windows: every request is recorded with its arguments,
// the link operations answer as configured, and Settings() is a real settings file in a temporary
// folder.

#include "link/Console.h"
#include "link/DisplayRouting.h"
#include "settings/ConfigFile.h"

#include <QTemporaryDir>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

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

// Every request is recorded in calls. The guarded forwards answer `connected`, as the console's
// answer false while no PLC is connected; Subscribe and Unsubscribe answer true except for the
// refused devices. probe, when set, is called at each request and its text recorded after it
// (" | text"), to see what had happened by then.
class RecordingConsole : public IConsole {
public:
    // Configuration
    bool connected = false;
    bool connectResult = true;    // ConnectToPlc's answer; a true answer connects
    bool disconnectResult = true; // DisconnectFromPlc's answer while connected; a true one disconnects
    std::set<int> refusedDevices; // Subscribe and Unsubscribe fail for these devices
    std::function<std::string()> probe;

    std::vector<std::string> calls;

    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    const std::string& Folder() const { return settings_.Folder(); }
    TempSettings& Files() { return settings_; }
    CConfigFile& Settings() override { return settings_.Settings(); }

    // Answers at once.
    bool ConnectToPlc(const QString& address, unsigned port, Answer answer) override {
        Record(Call("ConnectToPlc", address.toStdString(), port));
        if (connectResult)
            connected = true;
        if (answer)
            answer(connectResult);
        return true;
    }
    bool DisconnectFromPlc() override {
        Record(Call("DisconnectFromPlc"));
        if (!connected || !disconnectResult)
            return false;
        connected = false;
        return true;
    }
    bool IsConnected() const override { return connected; }
    void SetTimeSync(bool on) override { Record(Call("SetTimeSync", on)); }
    void SetReportRefresh(int on, unsigned seconds) override {
        Record(Call("SetReportRefresh", on, seconds));
    }
    void RefreshReports() override { Record(Call("RefreshReports")); }

    void Subscribe(int device, std::uint32_t recordType, Answer answer) override {
        Record(Call("Subscribe", device, recordType));
        if (answer)
            answer(refusedDevices.count(device) == 0);
    }
    void Unsubscribe(int device, std::uint32_t recordType, Answer answer) override {
        Record(Call("Unsubscribe", device, recordType));
        if (answer)
            answer(refusedDevices.count(device) == 0);
    }
    bool PingEnable(int device, bool on) override { return Guarded(Call("PingEnable", device, on)); }
    bool SetRange(int device, float metres) override { return Guarded(Call("SetRange", device, metres)); }
    bool TxPower(int device, float percent) override { return Guarded(Call("TxPower", device, percent)); }
    bool RxGain(int device, int gain) override { return Guarded(Call("RxGain", device, gain)); }
    bool SetDuration(int device, float ms) override { return Guarded(Call("SetDuration", device, ms)); }
    bool SetPulse(int device, const char* file) override { return Guarded(Call("SetPulse", device, file)); }
    bool GetPulseFiles(int device) override { return Guarded(Call("GetPulseFiles", device)); }
    bool Logging(bool on) override { return Guarded(Call("Logging", on)); }
    bool LoggingSetup(std::uint32_t maxFileSizeMB, std::uint32_t overlapRecords) override {
        return Guarded(Call("LoggingSetup", maxFileSizeMB, overlapRecords));
    }
    bool SetPath(const char* folder) override { return Guarded(Call("SetPath", folder)); }
    bool Shutdown(int osToo) override { return Guarded(Call("Shutdown", osToo)); }
    bool Alarm(int code, int action) override { return Guarded(Call("Alarm", code, action)); }
    bool AutoHealthCheck(bool on, std::uint32_t seconds) override {
        return Guarded(Call("AutoHealthCheck", on, seconds));
    }
    bool ReportAlarms() override { return Guarded(Call("ReportAlarms")); }
    bool Report() override { return Guarded(Call("Report")); }
    bool RunList() override { return Guarded(Call("RunList")); }
    bool Modules() override { return Guarded(Call("Modules")); }
    bool Version() override { return Guarded(Call("Version")); }
    bool Health() override { return Guarded(Call("Health")); }

    void EnableScaling(int channel, int state) override { Record(Call("EnableScaling", channel, state)); }
    void ResetScaling(int channel) override { Record(Call("ResetScaling", channel)); }

    void RaiseAlarmIndicator() override { Record(Call("RaiseAlarmIndicator")); }
    void LowerAlarmIndicator() override { Record(Call("LowerAlarmIndicator")); }
    void ResetAlarmIndicator() override { Record(Call("ResetAlarmIndicator")); }
    void SetSonarCaption(int channel, const SonarCaptionInfo& info) override {
        Record(Call("SetSonarCaption", channel, info.range, info.gain, info.power, info.pingPeriod));
    }

private:
    void Record(std::string call) {
        if (probe)
            call += " | " + probe();
        calls.push_back(std::move(call));
    }
    bool Guarded(std::string call) {
        Record(std::move(call));
        return connected;
    }

    TempSettings settings_;
};

} // namespace test_support
