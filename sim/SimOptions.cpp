#include "sim/SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vesksim {

namespace {

bool ParseDouble(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

bool ParseUnsigned(const char* text, std::uint64_t hi, std::uint64_t& out) {
    if (*text == '-' || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || v > hi) {
        return false;
    }
    out = v;
    return true;
}

} // namespace

std::string HelpText() {
    return "Usage: vesk-plc-sim [options]\n"
           "\n"
           "A simulated PLC for the VeskVedAru console: a TCP server of the Vesk wire protocol that\n"
           "streams side-scan, sub-bottom profiler and navigation records, answers reports, raises\n"
           "alarms and logs .szorv files under its data root. Ctrl+C stops it.\n"
           "\n"
           "Options:\n"
           "  --port N            TCP port to listen on (default 47800; 0: any free port)\n"
           "  --bind ADDRESS      IPv4 address to listen on (default 127.0.0.1)\n"
           "  --data-root DIR     folder for every file it writes (default ./vesk-plc-data; when\n"
           "                      the working folder is read-only or the system's, such as /,\n"
           "                      $XDG_DATA_HOME/VeskVedAru, by default ~/.local/share/VeskVedAru)\n"
           "  --seed N            seed of the simulated survey (default 1)\n"
           "  --ping-rate HZ      side-scan pings per second, each sonar (default 15)\n"
           "  --sbp-rate HZ       sub-bottom profiler pings per second (default 8)\n"
           "  --nav-rate HZ       navigation records per second (default 10)\n"
           "  --samples N         side-scan samples per side (default: 80 a metre of range,\n"
           "                      2000 to 16000)\n"
           "  --sbp-samples N     sub-bottom profiler samples (default: 50 a metre, 1000 to 8000)\n"
           "  --hf-range M        high-frequency side-scan range at start, metres (default 100)\n"
           "  --lf-range M        low-frequency side-scan range at start, metres (default 150)\n"
           "  --sbp-range M       sub-bottom profiler range at start, metres (default 40)\n"
           "  --alarm-interval S  mean seconds between spontaneous faults (default 90; 0: none)\n"
           "  --alarm-storm N     N messages a second of the alarm tour: every event code and case,\n"
           "                      raised and cleared (0.5 for a slow look, 1000 for load tests)\n"
           "  --name TEXT         the PLC's name in the handshake\n"
           "  --targets-out FILE  list the targets the side scans pass in FILE (CSV: id, kind,\n"
           "                      latitude, longitude, height, length, width)\n"
           "  --verbose           log every request\n"
           "  --quiet             log nothing but errors\n"
           "  --version           print the version and exit\n"
           "  --help              print this text and exit\n";
}

ParseResult ParseOptions(int argc, const char* const* argv, SimOptions& o, std::string* error) {
    auto fail = [error](std::string message) {
        if (error != nullptr) {
            *error = std::move(message);
        }
        return ParseResult::Error;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Both "--port 47800" and "--port=47800".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = std::string(arg.substr(eq + 1));
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto next = [&](const char*& out) {
            if (hasValue) {
                out = value.c_str();
                return true;
            }
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](double lo, double hi, double& out) {
            const char* text = nullptr;
            if (!next(text)) {
                return fail(std::string(arg) + " needs a value");
            }
            if (!ParseDouble(text, lo, hi, out)) {
                return fail(std::string(arg) + ": " + text + " is not a number from " + std::to_string(lo) +
                            " to " + std::to_string(hi));
            }
            return ParseResult::Run;
        };
        auto whole = [&](std::uint64_t hi, std::uint64_t& out) {
            const char* text = nullptr;
            if (!next(text)) {
                return fail(std::string(arg) + " needs a value");
            }
            if (!ParseUnsigned(text, hi, out)) {
                return fail(std::string(arg) + ": " + text + " is not a whole number up to " +
                            std::to_string(hi));
            }
            return ParseResult::Run;
        };
        auto text = [&](std::string& out) {
            const char* t = nullptr;
            if (!next(t)) {
                return fail(std::string(arg) + " needs a value");
            }
            out = t;
            return ParseResult::Run;
        };

        ParseResult r = ParseResult::Run;
        std::uint64_t u = 0;
        if (arg == "--help" || arg == "-h") {
            return ParseResult::Help;
        } else if (arg == "--version") {
            return ParseResult::Version;
        } else if (arg == "--port") {
            r = whole(65535, u);
            o.port = static_cast<unsigned>(u);
        } else if (arg == "--bind") {
            r = text(o.bindAddress);
        } else if (arg == "--data-root") {
            r = text(o.dataRoot);
            if (r == ParseResult::Run && o.dataRoot.empty()) {
                r = fail("--data-root needs a folder");
            }
            o.dataRootGiven = true;
        } else if (arg == "--seed") {
            r = whole(UINT64_MAX, o.seed);
        } else if (arg == "--ping-rate") {
            r = number(0.1, 1000, o.pingRate);
        } else if (arg == "--sbp-rate") {
            r = number(0.1, 1000, o.sbpRate);
        } else if (arg == "--nav-rate") {
            r = number(0.1, 1000, o.navRate);
        } else if (arg == "--samples") {
            r = whole(16000, u);
            o.samples = static_cast<std::uint32_t>(u);
            if (r == ParseResult::Run && u != 0 && u < 16) {
                r = fail("--samples: at least 16");
            }
        } else if (arg == "--sbp-samples") {
            r = whole(8000, u);
            o.sbpSamples = static_cast<std::uint32_t>(u);
            if (r == ParseResult::Run && u != 0 && u < 16) {
                r = fail("--sbp-samples: at least 16");
            }
        } else if (arg == "--hf-range") {
            r = number(5, 1000, o.hfRange);
        } else if (arg == "--lf-range") {
            r = number(5, 1000, o.lfRange);
        } else if (arg == "--sbp-range") {
            r = number(5, 300, o.sbpRange);
        } else if (arg == "--alarm-interval") {
            r = number(0, 1e6, o.alarmInterval);
        } else if (arg == "--alarm-storm") {
            r = number(0, 100000, o.alarmStorm);
        } else if (arg == "--name") {
            r = text(o.plcName);
        } else if (arg == "--targets-out") {
            r = text(o.targetsOut);
            if (r == ParseResult::Run && o.targetsOut.empty()) {
                r = fail("--targets-out needs a file");
            }
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else {
            return fail("unknown option " + std::string(arg) + " (--help lists them)");
        }
        if (r != ParseResult::Run) {
            return r;
        }
        if (hasValue && (arg == "--verbose" || arg == "--quiet")) {
            return fail(std::string(arg) + " takes no value");
        }
    }
    return ParseResult::Run;
}

std::string DefaultDataRoot(bool workingFolderTakesFiles, const std::string& dataHome) {
    if (workingFolderTakesFiles || dataHome.empty()) {
        return "vesk-plc-data";
    }
    return dataHome + "/VeskVedAru";
}

} // namespace vesksim
