#pragma once
// Reads the PLC's report texts into records: version, module list, run list, logging state,
// health and pulse-file lists. Positions, separators and number rules are the PLC's (see
// docs/simulator.md for every grammar); what the texts leave out is treated the same way in
// every report:
//
// - A field whose opening separator is missing is empty (a number in it reads 0); a field whose
//   closing separator is missing runs to the end of its piece.
// - A count of 0 or less gives no entries; a count larger than the entries present gives the
//   entries present, a smaller one only that many.
// - The run list and the health report are read to their end: a PLC with more sensors than a
//   report is said to carry still has all of them shown. A pulse-file list hands over at most 15
//   names (a sonar page's list holds no more); the names after the 15th are dropped.
//
// Every reader looks only within its text and does work in proportion to its length.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ModuleEntry {
    float id = 0; // a whole number
    float version = 0;
    std::string name;
};

struct RunListEntry {
    std::int32_t index = 0; // the device number for the sonars
    std::int32_t subsystemId = 0;
    std::uint32_t port = 0;
    std::int32_t health = -1; // -1 not reported, 0 fail, 1 pass
    std::string name;
};

struct LoggingState {
    std::int32_t flag = 0; // 1: logging
    std::string fileName;
    float sizeMB = 0;
};

class ReportParser {
public:
    static constexpr std::size_t kMaxPulseFiles = 15;

    // "%2d.%02d.%02d" of major, minor and patch as the PLC packs them into one number
    // (major.mmpp): 2.5 gives " 2.50.00".
    static std::string VersionText(double version);
    // The version report: the number at the start of the text.
    static std::string Version(std::string_view text);
    static std::vector<ModuleEntry> Modules(std::string_view text);
    static std::vector<RunListEntry> RunList(std::string_view text);
    // False, with *state untouched, when the text does not contain "Logging".
    static bool Logging(std::string_view text, LoggingState* state);
    // The (id, status) pairs of a health report; none when its count is 0 or less.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Health(std::string_view text);
    // Sets the health of every run-list entry whose index has a pair (a later pair for the same
    // index wins); ids the run list does not have are ignored.
    static void ApplyHealth(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
                            std::vector<RunListEntry>& runList);
    // The names of a pulse-file list that are pulse files (contain ".spf"), in order.
    static std::vector<std::string> PulseFiles(std::string_view text);
};
