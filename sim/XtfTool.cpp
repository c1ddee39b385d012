// vesk-sim-xtf: writes the simulator's high-frequency side-scan survey as an XTF file, for
// playing back in the console.
//
//     vesk-sim-xtf --out /tmp/survey.xtf [--pings 2000] [--bits 8|16|32] [--gain 8] [--range 60]
//                  [--samples N] [--rate 10] [--seed 1] [--altitude 15.5] [--altitude-swing 7]
//                  [--no-header-counts] [--targets-out FILE]
//     (--help tells more)

#include "sim/SimulatedXtf.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: vesk-sim-xtf --out FILE [options]\n"
    "\n"
    "Writes the simulator's high-frequency side-scan survey as an XTF file, for playing back in\n"
    "the VeskVedAru console (its Playback mode).\n"
    "\n"
    "Options:\n"
    "  --out FILE          the XTF file to write (needed)\n"
    "  --pings N           pings in the file (default 2000)\n"
    "  --bits 8|16|32      bits a sample (default 8)\n"
    "  --gain G            multiplies the seabed level of 16- and 32-bit samples (default 8;\n"
    "                      2 writes a quiet survey)\n"
    "  --range METRES      side-scan range (default 60)\n"
    "  --samples N         samples per side (default: 80 a metre of range, 2000 to 16000)\n"
    "  --rate HZ           pings per second of the survey's time stamps (default 10)\n"
    "  --seed N            seed of the simulated survey (default 1, as vesk-plc-sim's)\n"
    "  --altitude METRES   the vehicle's average height above the seabed (default 15.5, as\n"
    "                      vesk-plc-sim's; surveys fly at about a tenth of the range)\n"
    "  --altitude-swing METRES\n"
    "                      how far the height wanders slowly either side of that (default 7;\n"
    "                      below the altitude)\n"
    "  --no-header-counts  store 0 as the file header's samples per channel, as some\n"
    "                      programs do\n"
    "  --targets-out FILE  also list the targets the survey passes, as CSV: id, kind,\n"
    "                      latitude, longitude, height, length, width\n"
    "  --version           print the version and exit\n"
    "  --help              print this text and exit\n";

bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    vesksim::SimulatedXtfOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("vesk-sim-xtf %s\n", VESK_VERSION);
            return 0;
        }
        if (arg == "--no-header-counts") {
            options.headerCounts = false;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vesk-sim-xtf: %s needs a value\n%s", argv[i], kUsage);
            return 2;
        }
        const char* value = argv[++i];
        double number = 0;
        if (arg == "--out") {
            options.path = value;
            continue;
        }
        if (arg == "--targets-out") {
            options.targetsOut = value;
            continue;
        }
        if (!Number(value, number) || number < 0) {
            std::fprintf(stderr, "vesk-sim-xtf: %s: not a number: %s\n", argv[i - 1], value);
            return 2;
        }
        if (arg == "--pings")
            options.pings = static_cast<std::uint32_t>(number);
        else if (arg == "--bits")
            options.bytesPerSample = number == 32 ? 4 : (number == 16 ? 2 : (number == 8 ? 1 : 0));
        else if (arg == "--gain")
            options.gain = number;
        else if (arg == "--range")
            options.range = number;
        else if (arg == "--samples")
            options.samples = static_cast<std::uint32_t>(number);
        else if (arg == "--rate")
            options.pingRate = number;
        else if (arg == "--seed")
            options.seed = static_cast<std::uint64_t>(number);
        else if (arg == "--altitude")
            options.altitude = number;
        else if (arg == "--altitude-swing")
            options.altitudeSwing = number;
        else {
            std::fprintf(stderr, "vesk-sim-xtf: unknown option %s\n%s", argv[i - 1], kUsage);
            return 2;
        }
    }
    if (options.path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string why;
    if (!vesksim::WriteSimulatedXtf(options, &why)) {
        std::fprintf(stderr, "vesk-sim-xtf: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
