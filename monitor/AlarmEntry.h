#pragma once
// One message of the alarm window's history, and the tables its numbers index.

#include "ruskel/ZorvFormat.h"

#include <cstdint>
#include <string>

struct AlarmEntry {
    static constexpr std::size_t kInfoMax = 255; // bytes of UTF-8, cut between characters

    std::int32_t type = 1;   // TYPE_STATUS, TYPE_ALARM, TYPE_WARNING
    tagRECORDTIME timeTag{}; // of the status record that brought the message
    std::int32_t sensorId = -1;
    std::int32_t status = 1; // STATUS_CLEARED ... STATUS_DISABLED
    std::int32_t code = 0;
    std::int32_t hidden = 0; // 1: hidden by "Cleanup"
    std::int32_t param1 = -1;
    std::int32_t param2 = -1;
    std::string info;
};

namespace alarmtables {

constexpr int TYPE_STATUS = 0;
constexpr int TYPE_ALARM = 1;
constexpr int TYPE_WARNING = 2;

constexpr int STATUS_CLEARED = 0;
constexpr int STATUS_ACTIVE = 1;
constexpr int STATUS_ACKNOWLEDGED = 2;
constexpr int STATUS_DISABLED = 3;

// The code whose param1 is a cause index.
constexpr int kCodeSensorFault = 4;

// "STATUS", "ALARM", "WARNING"; "" outside the table.
const char* TypeText(int type);
// "Cleared", "Active", "Acknowledged", "Disabled"; "" outside the table.
const char* StatusText(int status);
// The cause column: the cause text of a code 4 entry, "N/A" for every other code.
std::string CauseText(const AlarmEntry& entry);
// "%d:%02d:%02d" of the hours, minutes and whole seconds.
std::string TimeTagText(const tagRECORDTIME& time);
// "None" for -1, else the number.
std::string SensorText(std::int32_t sensorId);

} // namespace alarmtables
