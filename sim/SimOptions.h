#pragma once
// What the simulator is started with: its command line, parsed.

#include <cstdint>
#include <string>

namespace vesksim {

struct SimOptions {
    std::string bindAddress = "127.0.0.1";
    unsigned port = 47800; // the console's default PLC port; 0 lets the system choose
    std::string dataRoot = "vesk-plc-data";
    bool dataRootGiven = false; // --data-root was on the command line
    std::uint64_t seed = 1;
    double pingRate = 15;         // side-scan pings per second, each sonar
    double sbpRate = 8;           // sub-bottom profiler pings per second
    double navRate = 10;          // navigation records per second
    std::uint32_t samples = 0;    // side-scan samples per side; 0: by range
    std::uint32_t sbpSamples = 0; // profiler samples; 0: by range
    double hfRange = 100;         // metres
    double lfRange = 150;
    double sbpRange = 40;
    double alarmInterval = 90; // mean seconds between spontaneous faults; 0: none
    double alarmStorm = 0;     // alarm tour messages a second to every console, for load tests; 0: none
    std::string plcName = "Vesk PLC simulator";
    std::string targetsOut; // the truth file of the targets the side scans pass; empty: none
    bool verbose = false;
    bool quiet = false;

    // Not on the command line: lets tests make the megabyte of the file size limit small.
    std::uint64_t bytesPerMB = 1'048'576;
};

enum class ParseResult { Run, Help, Version, Error };

// Parses argv[1..]; on Error, *error says what was wrong.
ParseResult ParseOptions(int argc, const char* const* argv, SimOptions& options, std::string* error);
std::string HelpText();

// The data root without --data-root: ./vesk-plc-data while the working folder takes a user's
// files (userdirs::TakesUserFiles: writable, and not the file system's root nor /usr), else
// the user's data folder, dataHome/VeskVedAru (so the console's default record folder is
// dataHome/VeskVedAru/DatastoreVesk). A read-only working folder and no known data folder keep
// ./vesk-plc-data, which then fails to open with its reason.
std::string DefaultDataRoot(bool workingFolderTakesFiles, const std::string& dataHome);

} // namespace vesksim
