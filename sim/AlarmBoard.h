#pragma once
// The PLC's alarms: the text form of every event code, which alarms stand, which codes the
// operator has disabled, and the spontaneous faults a running vehicle shows now and then.

#include "sim/Random.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesksim {

// Event codes (message type 1) and what the PLC means by them.
enum AlarmCode : int {
    kHealthPassed = 0,         // text
    kGeneral = 1,              // text
    kNoData = 2,               // sensor,text
    kDroppedPings = 3,         // sensor,start,end
    kSensorFault = 4,          // sensor,cause,internal code,text
    kChecksum = 5,             // sensor,text
    kNotResponding = 6,        // sensor,text
    kClockDrift = 7,           // sensor,text
    kBufferOverflow = 8,       // sensor,text
    kConfigMismatch = 9,       // sensor,text
    kClientSlow = 10,          // sensor,client index,text
    kSubscriptionRefused = 11, // sensor,client id,text
    kLoggingFault = 12,        // sensor,text
    kSensorRestarted = 13,     // sensor,text
    kRequestRefused = 14,      // client index,request id,text
    kLinkClosed = 15,          // text; the console disconnects on it
};
inline constexpr int kAlarmCodeCount = 16;

// Causes of kSensorFault.
enum FaultCause : int {
    kCauseUnknown = 0,
    kCauseInternal = 1,
    kCauseService = 2,
    kCauseTemperature = 3,
    kCauseHumidity = 4
};

// Sensor ids used in alarm texts: the run-list indexes.
inline constexpr int kSensorNone = -1;
inline constexpr int kSensorLogger = 5;

namespace alarmtext {
std::string HealthPassed();
std::string General(std::string_view what);
std::string Sensor(int sensor, std::string_view what);      // codes 2, 5 to 9, 12, 13
std::string DroppedPings(int sensor, long start, long end); // end 0: one ping
std::string Fault(int sensor, int cause, int internalCode, std::string_view what);
std::string ClientIndex(int sensor, int clientIndex, std::string_view what);          // code 10
std::string ClientId(int sensor, int clientId, std::string_view what);                // code 11
std::string Request(int clientIndex, std::uint32_t requestId, std::string_view what); // code 14
} // namespace alarmtext

struct AlarmState {
    int code = 0;
    int sensor = kSensorNone;
    std::string text;
};

// One change of the board to announce: a new standing alarm (standing true) or its clearing.
struct AlarmChange {
    int code = 0;
    bool standing = true;
    std::string text;
};

// The alarm tour: every event the console must show, in a fixed cycle, as the storm option sends
// it. Each code 1 to 14 with its fields and, where it has fields, without them; dropped-ping
// ranges, a single dropped ping and one without its end; code 4 with each cause and one outside
// the table; a code the console does not know (16); code 0 as a passed health check. Every
// alarm is raised and, as the next message, cleared with the same text. Code 15 is left out: it
// closes the console's link. Message k of the endless cycle; the dropped-ping numbers grow from
// one round to the next.
AlarmChange AlarmTourMessage(std::uint64_t k);
std::size_t AlarmTourLength();

class CAlarmBoard {
public:
    // meanInterval: mean seconds between spontaneous faults, 0 for none.
    CAlarmBoard(std::uint64_t seed, double meanInterval);

    bool IsEnabled(int code) const;
    // False for a code outside 0 to 15.
    bool SetEnabled(int code, bool enabled);

    // An alarm is known by its code and text; raising one that stands, or clearing one that does
    // not, changes nothing and returns false.
    bool Raise(int code, int sensor, std::string text);
    bool Clear(int code, std::string_view text);
    const std::vector<AlarmState>& Standing() const { return standing_; }
    // No standing alarm names the sensor.
    bool Healthy(int sensor) const;
    bool AllHealthy() const;

    // Moves the spontaneous faults on to simulated time `time`: faults that begin or end by then
    // are raised or cleared on the board and appended to changes, in time order.
    // pingNumbers: the sonars' current ping numbers, for dropped-ping texts.
    void Advance(double time, const long pingNumbers[3], std::vector<AlarmChange>& changes);

private:
    struct Pending {
        double clearAt;
        int code;
        std::string text;
    };
    void ScheduleNext(double after);
    void MakeFault(const long pingNumbers[3], int& code, int& sensor, std::string& text);

    bool enabled_[kAlarmCodeCount];
    std::vector<AlarmState> standing_;
    std::vector<Pending> pending_;
    double meanInterval_;
    double nextFault_ = 0;
    CRandom rng_;
};

} // namespace vesksim
