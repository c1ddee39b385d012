/*
 * Builds the one-line, comma-separated texts that describe the simulated PLC. Two fixed tables
 * supply the module and sensor lists, while logging, health and pulse file texts are formatted
 * from the caller's values. The list texts start with a count taken from the list itself, so count
 * and entries agree. Names passed in by callers go through FieldSafe, because a stray comma would
 * shift the fields after it.
 */
#include "sim/ReportTexts.h"

#include <cstdio>

namespace vesksim {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ModuleInfo>& InstalledModules() {
    // Versions are chosen so that they read back the same whether the console works them out in
    // single or double precision.
    static const std::vector<ModuleInfo> modules = {
        {1, "PLC Core", "2.0550"},
        {2, "EdgeTech Sonar Interface", "1.0520"},
        {3, "Blue Fin Navigation Interface", "3.0125"},
        {4, "Record Logger", "5.0250"},
        {5, "Alarm Manager", "2.0775"},
        {6, "Remote Console Server", "1.0520"},
    };
    return modules;
}

const std::vector<RunListItem>& SensorRunList() {
    static const std::vector<RunListItem> sensors = {
        {0, 1, 0, 4100, 8, 200, "EdgeTech Sub-Bottom Profiler"},
        {1, 1, 0, 4101, 15, 201, "EdgeTech Side Scan Low Frequency"},
        {2, 1, 0, 4102, 15, 202, "EdgeTech Side Scan High Frequency"},
        {3, 1, 1, 4103, 10, 300, "Blue Fin Vehicle Navigation"},
        {4, 1, 1, 4104, 1, 310, "Sea-Bird CTD"},
        {5, 1, 0, 0, 0, 400, "Record Logger"},
    };
    return sensors;
}

std::string VersionText() {
    return std::string(kPlcVersion) + " Vesk PLC simulator";
}

// Table names are written unfiltered, so an entry must not contain a comma. The text begins
// "Installed Modules: 6, Module =1,PLC Core,2.0550, Module =2,".
std::string ModuleListText() {
    const auto& modules = InstalledModules();
    std::string text = "Installed Modules: " + std::to_string(modules.size());
    for (const auto& m : modules) {
        text += ", Module =" + std::to_string(m.id) + "," + m.name + "," + m.version;
    }
    return text;
}

std::string RunListText() {
    const auto& sensors = SensorRunList();
    std::string text = "Run List: " + std::to_string(sensors.size());
    for (const auto& s : sensors) {
        text += ", Sensor =" + std::to_string(s.index) + "," + std::to_string(s.active) + "," +
                std::to_string(s.link) + "," + std::to_string(s.port) + "," + std::to_string(s.rate) + "," +
                std::to_string(s.subsystemId) + "," + s.name;
    }
    return text;
}

std::string LoggingText(bool on, std::string_view fileName, double sizeMB) {
    char size[32];
    std::snprintf(size, sizeof size, "%.3f", sizeMB);
    std::string text = "Logging =";
    text += on ? "1" : "0";
    text += ",";
    text += fileName.empty() ? std::string("-") : FieldSafe(fileName);
    text += ",";
    text += size;
    return text;
}

// Every value is followed by a comma, including the last: the pairs (1,0) and (2,3) give "Health:
// 2,1,0,2,3,", and no results give "Health: 0,".
std::string HealthText(const std::vector<std::pair<int, int>>& results) {
    std::string text = "Health: " + std::to_string(results.size()) + ",";
    for (const auto& [id, status] : results) {
        text += std::to_string(id) + "," + std::to_string(status) + ",";
    }
    return text;
}

std::string PulseFileText(const std::vector<std::string>& names) {
    std::string text = "Pulse Files: " + std::to_string(names.size());
    for (const auto& n : names) {
        text += "," + FieldSafe(n);
    }
    return text;
}

// Replaces commas and ASCII control characters one for one, so the length stays the same.
std::string FieldSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be replaced too;
        // the cast lets UTF-8 text through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == ',' || u < 0x20 || u == 0x7F) {
            c = '_';
        }
    }
    return out;
}

} // namespace vesksim
