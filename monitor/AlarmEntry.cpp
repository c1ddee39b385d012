#include "monitor/AlarmEntry.h"

#include "monitor/PlcText.h"

#include <cmath>

namespace alarmtables {

const char* TypeText(int type) {
    static constexpr const char* kTypes[] = {"STATUS", "ALARM", "WARNING"};
    return type >= 0 && type < 3 ? kTypes[type] : "";
}

const char* StatusText(int status) {
    static constexpr const char* kStatuses[] = {"Cleared", "Active", "Acknowledged", "Disabled"};
    return status >= 0 && status < 4 ? kStatuses[status] : "";
}

std::string CauseText(const AlarmEntry& entry) {
    static constexpr const char* kCauses[] = {"Unknown", "Internal Error Code", "Service Required",
                                              "Temp. out of Range", "Humidity out of Range"};
    if (entry.code != kCodeSensorFault)
        return "N/A";
    if (entry.param1 >= 0 && entry.param1 < 5)
        return kCauses[entry.param1];
    // A cause the table does not know: still unknown, but the operator sees which one came.
    return "Unknown (" + std::to_string(entry.param1) + ")";
}

std::string TimeTagText(const tagRECORDTIME& time) {
    const float seconds = time.Seconds; // copied out of the packed record
    const int whole = plctext::TruncateToInt(std::floor(static_cast<double>(seconds)));
    auto twoDigits = [](int v) {
        std::string s = std::to_string(v);
        return v >= 0 && v < 10 ? "0" + s : s;
    };
    return std::to_string(time.Hours) + ":" + twoDigits(time.Minutes) + ":" + twoDigits(whole);
}

std::string SensorText(std::int32_t sensorId) {
    return sensorId == -1 ? std::string("None") : std::to_string(sensorId);
}

} // namespace alarmtables
