#pragma once
// The detector in the console: every high- and low-frequency side-scan line (live and played)
// goes to the detector's worker thread, and what it proposes becomes a proposed entry of the
// contact list, for the operator to accept or reject. The user-interface thread only copies lines
// and adds the proposals.
//
// Settings (the extra settings file): "detect.enabled" (off unless set; with it off the console
// behaves as without a detector) and "detect.sensitivity", 0 (only the surest) to 1, 0.5 when
// not set.

#include "detect/DetectorWorker.h"
#include "link/DisplayRouting.h"

#include <QObject>

class CContactList;
class CExtraSettings;

class CDetectorDesk : public QObject, public ISonarLineSink {
    Q_OBJECT
public:
    static constexpr const char* kEnabledKey = "detect.enabled";
    static constexpr const char* kSensitivityKey = "detect.sensitivity";

    // The list and the settings outlive the desk.
    CDetectorDesk(CExtraSettings& extras, CContactList& list, QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    // Switched off, what is open is dropped, not proposed.
    void SetEnabled(bool on);
    double Sensitivity() const { return options_.sensitivity; }
    void SetSensitivity(double sensitivity);
    // A new file or a new live session: what is open is proposed, the pictures start afresh.
    void Restart();

    void OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                     const geo::LineFacts& facts) override;

    // Adds what the worker proposed; called on the user-interface thread when it says so.
    void TakeProposals();
    // Waits until the worker has looked at every line given so far, then takes its proposals.
    void Settle();

    detect::CDetectorWorker& Worker() { return worker_; }

private:
    CExtraSettings& extras_;
    CContactList& list_;
    detect::DetectorOptions options_;
    bool enabled_ = false;
    bool discard_ = false;           // proposals of lines before the detector was switched off
    detect::CDetectorWorker worker_; // last: its thread ends before the rest goes
};
