#pragma once
// The texts of the PLC's reports, in the exact forms the console reads. docs/simulator.md shows
// each one. Names never contain a comma: commas separate the fields.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesksim {

// Status message report codes (message type 0).
enum ReportCode : int {
    kReportVersion = 0,
    kReportModules = 1,
    kReportRunList = 2,
    kReportLogging = 3,
    kReportPulseFiles = 4,
    kReportHealth = 6,
    kReportShutdown = 7,
};

struct ModuleInfo {
    int id;
    const char* name;
    const char* version; // "major.mmpp", as the console decodes it
};

// One sensor module of the run list. index is the device number for the three sonars.
struct RunListItem {
    int index;
    int active;    // 1 running
    int link;      // 0 Ethernet, 1 serial
    unsigned port; // the sensor's data port on the vehicle network
    int rate;      // nominal records per second
    int subsystemId;
    const char* name;
};

inline constexpr const char* kPlcVersion = "2.0550";

const std::vector<ModuleInfo>& InstalledModules();
const std::vector<RunListItem>& SensorRunList();

// "2.0550 Vesk PLC simulator"
std::string VersionText();
// "Installed Modules: 6, Module =1,PLC Core,2.0550, Module =2,..."
std::string ModuleListText();
// "Run List: 6, Sensor =0,1,0,4100,8,200,EdgeTech Sub-Bottom Profiler, Sensor =1,..."
std::string RunListText();
// "Logging =1,VESK_20240501_101500_0001.szorv,12.345"; the name must hold no comma.
std::string LoggingText(bool on, std::string_view fileName, double sizeMB);
// "Health: 6,0,1,1,1,2,1,3,1,4,1,5,0," — module index and 1 pass / 0 fail in pairs, closed by
// a comma so that the console counts the last pair.
std::string HealthText(const std::vector<std::pair<int, int>>& results);
// "Pulse Files: 4,HF_410kHz_FM_5ms.spf,README.txt,..."
std::string PulseFileText(const std::vector<std::string>& names);

// A text made safe for a comma-separated field: commas and control characters become '_'.
std::string FieldSafe(std::string_view text);

} // namespace vesksim
