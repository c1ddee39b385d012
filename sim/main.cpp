// vesk-plc-sim: runs the simulated PLC until SIGINT or SIGTERM, or until a console asks it to
// shut down.

#include "sim/PlcSimulator.h"
#include "sim/ReportTexts.h"
#include "sim/SimOptions.h"
#include "userdirs/UserDirs.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    vesksim::SimOptions options;
    std::string error;
    switch (vesksim::ParseOptions(argc, argv, options, &error)) {
    case vesksim::ParseResult::Help:
        std::fputs(vesksim::HelpText().c_str(), stdout);
        return 0;
    case vesksim::ParseResult::Version:
        std::printf("vesk-plc-sim %s\n", vesksim::kPlcVersion);
        return 0;
    case vesksim::ParseResult::Error:
        std::fprintf(stderr, "vesk-plc-sim: %s\n", error.c_str());
        return 2;
    case vesksim::ParseResult::Run:
        break;
    }
    if (!options.dataRootGiven) {
        std::error_code ec;
        const std::string working = std::filesystem::current_path(ec).string();
        options.dataRoot =
            vesksim::DefaultDataRoot(!ec && userdirs::TakesUserFiles(working), userdirs::DataHome());
    }

    // The signals are taken synchronously below, so every thread started from here on has them
    // blocked and none is interrupted mid-send.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    vesksim::CPlcSimulator simulator(options);
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "vesk-plc-sim: %s\n", error.c_str());
        return 1;
    }
    for (;;) {
        const timespec poll{0, 200'000'000};
        const int signal = sigtimedwait(&stopSignals, nullptr, &poll);
        if (signal == SIGINT || signal == SIGTERM) {
            if (!options.quiet) {
                std::fprintf(stderr, "vesk-plc-sim: %s, stopping\n",
                             signal == SIGINT ? "interrupted" : "terminated");
            }
            break;
        }
        if (simulator.WaitUntilStopped(0)) {
            break; // a console asked for a shutdown
        }
    }
    simulator.Stop();
    return 0;
}
