#pragma once
// vesk-plc-sim: a PLC that speaks the Vesk wire protocol. It listens for consoles, streams what
// each one subscribed, answers every request, raises and clears alarms, and logs its records
// into .szorv files under its data root. Tests drive it in-process; main() runs it until a
// signal or a Shutdown request.

#include "sim/SimOptions.h"

#include <cstddef>
#include <memory>
#include <string>

namespace vesksim {

class CPlcSimulator {
public:
    explicit CPlcSimulator(SimOptions options);
    ~CPlcSimulator(); // Stop()
    CPlcSimulator(const CPlcSimulator&) = delete;
    CPlcSimulator& operator=(const CPlcSimulator&) = delete;

    // Opens the data root, binds, and starts serving. False, with the reason, when the data root
    // cannot be made or the address cannot be bound.
    bool Start(std::string* error);
    // The port it listens on (the system's choice when the options asked for port 0).
    unsigned Port() const;
    const std::string& DataRoot() const;

    // Says goodbye to every console, stops every thread and closes the log file. Safe to call
    // more than once, and after the simulator has shut itself down on request.
    void Stop();
    // Drops every link without a word, as a killed process would, then stops.
    void Abort();
    // True once the simulator has stopped serving: Stop, Abort or a console's Shutdown request.
    bool WaitUntilStopped(int timeoutMs);
    bool ShutdownRequested() const;

    // Alarms from outside the simulator's own spontaneous faults; announced to every console
    // (unless the code is disabled) and listed by ReportAlarms while they stand.
    void RaiseAlarm(int code, int sensor, const std::string& text);
    void ClearAlarm(int code, const std::string& text);

    std::size_t ClientCount() const;
    // Path of the log file being written or last written, "" before the first.
    std::string LogFilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vesksim
