#include "sim/AlarmBoard.h"

#include "sim/ReportTexts.h"

#include <algorithm>
#include <cmath>

namespace vesksim {

namespace alarmtext {

std::string HealthPassed() {
    return "System Health Check Passed";
}

std::string General(std::string_view what) {
    return std::string(what);
}

std::string Sensor(int sensor, std::string_view what) {
    return std::to_string(sensor) + "," + FieldSafe(what);
}

std::string DroppedPings(int sensor, long start, long end) {
    return std::to_string(sensor) + "," + std::to_string(start) + "," + std::to_string(end);
}

std::string Fault(int sensor, int cause, int internalCode, std::string_view what) {
    return std::to_string(sensor) + "," + std::to_string(cause) + "," + std::to_string(internalCode) + "," +
           FieldSafe(what);
}

std::string ClientIndex(int sensor, int clientIndex, std::string_view what) {
    return std::to_string(sensor) + "," + std::to_string(clientIndex) + "," + FieldSafe(what);
}

std::string ClientId(int sensor, int clientId, std::string_view what) {
    return std::to_string(sensor) + "," + std::to_string(clientId) + "," + FieldSafe(what);
}

std::string Request(int clientIndex, std::uint32_t requestId, std::string_view what) {
    return std::to_string(clientIndex) + "," + std::to_string(requestId) + "," + FieldSafe(what);
}

} // namespace alarmtext

namespace {

struct TourStep {
    int code;
    std::string text; // "%r" is replaced by a number that grows every round
};

const std::vector<TourStep>& Tour() {
    static const std::vector<TourStep> steps = [] {
        std::vector<TourStep> t = {
            {kGeneral, alarmtext::General("PLC data disk more than 90 percent full")},
            {kNoData, alarmtext::Sensor(1, "No data from sensor for 3 s")},
            {kNoData, "No data from any sensor"},
            {kDroppedPings, "2,%r,0"},
            {kDroppedPings, "1,%r,%e"},
            {kDroppedPings, "0,%r"},
            {kDroppedPings, "0"},
        };
        static constexpr const char* kCauses[] = {"Unexpected reset", "Transceiver self-test failed",
                                                  "Service interval exceeded", "Electronics temperature 58 C",
                                                  "Housing humidity 71 percent"};
        for (int cause = 0; cause < 5; ++cause)
            t.push_back({kSensorFault, alarmtext::Fault(cause, cause, 400 + cause, kCauses[cause])});
        t.push_back({kSensorFault, alarmtext::Fault(1, 7, 499, "Cause not in the table")});
        t.push_back({kSensorFault, "1,Service due"});
        for (int code : {kChecksum, kNotResponding, kClockDrift, kBufferOverflow, kConfigMismatch,
                         kLoggingFault, kSensorRestarted})
            t.push_back({code, alarmtext::Sensor(code % 6, "Tour event, code " + std::to_string(code))});
        // The same codes without their fields: a text with no comma at all.
        for (int code : {kChecksum, kNotResponding, kClockDrift, kBufferOverflow, kConfigMismatch,
                         kSubscriptionRefused, kLoggingFault, kSensorRestarted})
            t.push_back({code, "Tour event without its fields: code " + std::to_string(code)});
        t.push_back(
            {kClientSlow, alarmtext::ClientIndex(kSensorNone, 2, "Console too slow: data records dropped")});
        t.push_back({kClientSlow, "Console too slow"});
        t.push_back(
            {kSubscriptionRefused, alarmtext::ClientId(4, 7, "Subscription refused: no such stream")});
        t.push_back({kRequestRefused, alarmtext::Request(1, 4711, "SetRange refused: range 5 to 1000 m")});
        t.push_back({kRequestRefused, "Request refused"});
        t.push_back({16, "5,A code the console does not know"});
        t.push_back({kHealthPassed, alarmtext::HealthPassed()});
        return t;
    }();
    return steps;
}

} // namespace

std::size_t AlarmTourLength() {
    std::size_t n = 0;
    for (const TourStep& s : Tour())
        n += s.code == kHealthPassed ? 1 : 2;
    return n;
}

AlarmChange AlarmTourMessage(std::uint64_t k) {
    const std::uint64_t round = k / AlarmTourLength();
    std::uint64_t at = k % AlarmTourLength();
    for (const TourStep& s : Tour()) {
        const std::uint64_t messages = s.code == kHealthPassed ? 1 : 2;
        if (at >= messages) {
            at -= messages;
            continue;
        }
        std::string text = s.text;
        const std::string start = std::to_string(1000 + round * 20);
        if (const auto r = text.find("%r"); r != std::string::npos)
            text.replace(r, 2, start);
        if (const auto e = text.find("%e"); e != std::string::npos)
            text.replace(e, 2, std::to_string(1000 + round * 20 + 12));
        // A passed health check is a message of mode 0; every other step stands, then clears.
        return {s.code, s.code != kHealthPassed && at == 0, text};
    }
    return {};
}

CAlarmBoard::CAlarmBoard(std::uint64_t seed, double meanInterval)
    : meanInterval_(meanInterval), rng_(Hash(seed, 0xA1A2Aull)) {
    std::fill(std::begin(enabled_), std::end(enabled_), true);
    ScheduleNext(0);
}

bool CAlarmBoard::IsEnabled(int code) const {
    return code < 0 || code >= kAlarmCodeCount || enabled_[code];
}

bool CAlarmBoard::SetEnabled(int code, bool enabled) {
    if (code < 0 || code >= kAlarmCodeCount) {
        return false;
    }
    enabled_[code] = enabled;
    return true;
}

bool CAlarmBoard::Raise(int code, int sensor, std::string text) {
    for (const auto& a : standing_) {
        if (a.code == code && a.text == text) {
            return false;
        }
    }
    standing_.push_back({code, sensor, std::move(text)});
    return true;
}

bool CAlarmBoard::Clear(int code, std::string_view text) {
    const auto it = std::find_if(standing_.begin(), standing_.end(),
                                 [&](const AlarmState& a) { return a.code == code && a.text == text; });
    if (it == standing_.end()) {
        return false;
    }
    standing_.erase(it);
    return true;
}

bool CAlarmBoard::Healthy(int sensor) const {
    return std::none_of(standing_.begin(), standing_.end(),
                        [&](const AlarmState& a) { return a.sensor == sensor; });
}

bool CAlarmBoard::AllHealthy() const {
    return standing_.empty();
}

void CAlarmBoard::ScheduleNext(double after) {
    if (meanInterval_ <= 0) {
        nextFault_ = INFINITY;
        return;
    }
    // Faults come at random, a few minutes apart on average, never in a burst.
    nextFault_ = after + meanInterval_ * (0.2 + 0.8 * -std::log(1.0 - 0.999 * rng_.Unit()));
}

void CAlarmBoard::MakeFault(const long pingNumbers[3], int& code, int& sensor, std::string& text) {
    static constexpr int kCodes[] = {kGeneral,        kNoData,         kDroppedPings,   kDroppedPings,
                                     kSensorFault,    kSensorFault,    kChecksum,       kNotResponding,
                                     kClockDrift,     kBufferOverflow, kConfigMismatch, kLoggingFault,
                                     kSensorRestarted};
    code = kCodes[rng_.Between(0, static_cast<int>(std::size(kCodes)) - 1)];
    sensor = rng_.Between(0, 4);
    switch (code) {
    case kGeneral: {
        static constexpr const char* kWhat[] = {"PLC data disk more than 90 percent full",
                                                "PLC processor temperature high",
                                                "PLC clock not synchronised"};
        sensor = kSensorNone;
        text = alarmtext::General(kWhat[rng_.Between(0, 2)]);
        break;
    }
    case kNoData:
        text = alarmtext::Sensor(sensor, "No data from sensor for 3 s");
        break;
    case kDroppedPings: {
        sensor = rng_.Between(0, 2);
        const long start = std::max(1l, pingNumbers[sensor]);
        const int run = rng_.Between(0, 12);
        text = alarmtext::DroppedPings(sensor, start, run == 0 ? 0 : start + run);
        break;
    }
    case kSensorFault: {
        static constexpr const char* kWhat[] = {"Unexpected reset", "Transceiver self-test failed",
                                                "Service interval exceeded", "Electronics temperature 58 C",
                                                "Housing humidity 71 percent"};
        const int cause = rng_.Between(0, 4);
        text = alarmtext::Fault(sensor, cause, rng_.Between(100, 999), kWhat[cause]);
        break;
    }
    case kChecksum:
        text = alarmtext::Sensor(sensor, "Checksum errors in sensor data");
        break;
    case kNotResponding:
        text = alarmtext::Sensor(sensor, "Sensor not answering commands");
        break;
    case kClockDrift:
        text = alarmtext::Sensor(sensor, "Sensor clock drift over 50 ms");
        break;
    case kBufferOverflow:
        text = alarmtext::Sensor(sensor, "Sensor input buffer overflow");
        break;
    case kConfigMismatch:
        text = alarmtext::Sensor(sensor, "Sensor configuration differs from the run list");
        break;
    case kLoggingFault:
        sensor = kSensorLogger;
        text = alarmtext::Sensor(sensor, "Logging write queue above 80 percent");
        break;
    default:
        code = kSensorRestarted;
        text = alarmtext::Sensor(sensor, "Sensor restarted");
        break;
    }
}

void CAlarmBoard::Advance(double time, const long pingNumbers[3], std::vector<AlarmChange>& changes) {
    for (;;) {
        // The earliest of: the next fault, or the clearing of a pending one.
        auto due = std::min_element(pending_.begin(), pending_.end(),
                                    [](const Pending& a, const Pending& b) { return a.clearAt < b.clearAt; });
        const double clearAt = due == pending_.end() ? INFINITY : due->clearAt;
        if (std::min(clearAt, nextFault_) > time) {
            return;
        }
        if (clearAt <= nextFault_) {
            if (Clear(due->code, due->text)) {
                changes.push_back({due->code, false, due->text});
            }
            pending_.erase(due);
            continue;
        }
        int code = 0;
        int sensor = kSensorNone;
        std::string text;
        MakeFault(pingNumbers, code, sensor, text);
        const double start = nextFault_;
        const double duration = meanInterval_ * rng_.Uniform(0.25, 0.7);
        ScheduleNext(start);
        if (Raise(code, sensor, text)) {
            changes.push_back({code, true, text});
            pending_.push_back({start + duration, code, std::move(text)});
        }
    }
}

} // namespace vesksim
