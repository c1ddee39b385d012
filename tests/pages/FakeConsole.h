/*
 * Test helpers that stand in for the console behind a page. Apart from IsConnected and Settings,
 * the overrides of FakeConsole turn their name and arguments into text with Call and append it to
 * calls. A test builds its expected text with the same Call, so one vector comparison checks
 * order, arguments and absence of extra calls. The connected flag is shared state: ConnectToPlc
 * and DisconnectFromPlc change it, and the overrides that go through Record answer with it.
 */
#pragma once
// A console for the page tests: every call the pages make is recorded with its arguments, the
// link operations answer as configured, and Settings() is a real settings file in a temporary
// folder.

#include "app/ConfigFile.h"
#include "link/Console.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace page_test {

// Processes events until pred holds or the deadline passes; returns pred().
template <typename Pred> bool WaitFor(Pred pred, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    // pred is asked first, so a condition that already holds returns without processing any event.
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, since the last round of events may have made it true just as the deadline
    // passed. pred must therefore bear repeated calls.
    return pred();
}

// Lets the event loop run for a while, for asserting that something does not happen.
inline void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Ends the recursion of the template below. It has to stay above it: lookup by a std stream
// argument would not find a later declaration in this namespace.
inline void Append(std::ostringstream&) {}
template <typename First, typename... Rest>
void Append(std::ostringstream& out, const First& first, const Rest&... rest) {
    out << first;
    // A comma goes out only when something follows, so 8 and 2 give "8, 2".
    if constexpr (sizeof...(rest) > 0)
        out << ", ";
    Append(out, rest...);
}

// "Name(arg1, arg2)", the form the calls are recorded in.
template <typename... Args> std::string Call(const char* name, const Args&... args) {
    // Only the printed text counts, not the argument type: a bool becomes 1 or 0, so
    // Call("SetTimeSync", true) gives "SetTimeSync(1)", the same as with 1 or 1u.
    std::ostringstream out;
    out << name << '(';
    Append(out, args...);
    out << ')';
    return out.str();
}

class FakeConsole : public IConsole {
public:
    // Relies on the declaration order of the members: dir_ creates the folder, folder_ takes its
    // path, and settings_ is built from the finished path.
    FakeConsole() : folder_(dir_.path().toStdString() + "/"), settings_(folder_) {}

    // Configuration
    bool connected = false;
    bool connectResult = true;
    // Matters only while connected; without a connection DisconnectFromPlc fails whatever is set
    // here.
    bool disconnectResult = true;
    std::set<int> refusedDevices; // Subscribe and Unsubscribe fail for these devices

    // Oldest first. It grows until the test clears it.
    std::vector<std::string> calls;

    const std::string& Folder() const { return folder_; }
    // Matches the whole text, arguments included, but says nothing about position or number of
    // calls.
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }

    bool ConnectToPlc(const QString& address, unsigned port) override {
        calls.push_back(Call("ConnectToPlc", address.toStdString(), port));
        // A refused attempt leaves connected as it was, so it does not end an existing connection.
        if (connectResult)
            connected = true;
        return connectResult;
    }
    bool DisconnectFromPlc() override {
        calls.push_back(Call("DisconnectFromPlc"));
        if (!connected || !disconnectResult)
            return false;
        connected = false;
        return true;
    }
    bool IsConnected() const override { return connected; }
    void SetTimeSync(bool on) override { calls.push_back(Call("SetTimeSync", on)); }
    void SetReportRefresh(int on, unsigned seconds) override {
        calls.push_back(Call("SetReportRefresh", on, seconds));
    }
    void RefreshReports() override { calls.push_back(Call("RefreshReports")); }

    bool Subscribe(int device, std::uint32_t recordType) override {
        calls.push_back(Call("Subscribe", device, recordType));
        // The refused set alone decides; connected plays no part, unlike in the calls through
        // Record.
        return refusedDevices.count(device) == 0;
    }
    bool Unsubscribe(int device, std::uint32_t recordType) override {
        calls.push_back(Call("Unsubscribe", device, recordType));
        return refusedDevices.count(device) == 0;
    }
    bool PingEnable(int device, bool on) override { return Record(Call("PingEnable", device, on)); }
    bool SetRange(int device, float metres) override { return Record(Call("SetRange", device, metres)); }
    bool TxPower(int device, float percent) override { return Record(Call("TxPower", device, percent)); }
    bool RxGain(int device, int gain) override { return Record(Call("RxGain", device, gain)); }
    bool SetDuration(int device, float ms) override { return Record(Call("SetDuration", device, ms)); }
    bool SetPulse(int device, const char* file) override { return Record(Call("SetPulse", device, file)); }
    bool GetPulseFiles(int device) override { return Record(Call("GetPulseFiles", device)); }
    bool Logging(bool on) override { return Record(Call("Logging", on)); }
    bool LoggingSetup(std::uint32_t maxFileSizeMB, std::uint32_t overlapRecords) override {
        return Record(Call("LoggingSetup", maxFileSizeMB, overlapRecords));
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

    void EnableScaling(int channel, int state) override {
        calls.push_back(Call("EnableScaling", channel, state));
    }
    void ResetScaling(int channel) override { calls.push_back(Call("ResetScaling", channel)); }

    void RaiseAlarmIndicator() override { calls.push_back(Call("RaiseAlarmIndicator")); }
    void LowerAlarmIndicator() override { calls.push_back(Call("LowerAlarmIndicator")); }
    void ResetAlarmIndicator() override { calls.push_back(Call("ResetAlarmIndicator")); }
    // Only the channel is recorded, so a test cannot check the caption's content from calls.
    void SetSonarCaption(int channel, const SonarCaptionInfo&) override {
        calls.push_back(Call("SetSonarCaption", channel));
    }

    CConfigFile& Settings() override { return settings_; }

private:
    // Guarded forwards answer false while disconnected, as the console's do.
    bool Record(std::string call) {
        // Stored before answering, so an attempt made while disconnected is visible too.
        calls.push_back(std::move(call));
        return connected;
    }

    // Destroyed last of these three, so the folder is removed only after settings_ is gone.
    QTemporaryDir dir_;
    std::string folder_;
    CConfigFile settings_;
};

} // namespace page_test
