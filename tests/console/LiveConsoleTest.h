#pragma once
// The console beside the real PLC simulator in the same process, over loopback: the start of the
// tests that drive the two together as the operator does.

#include "ConsoleTestSupport.h"

#include "sim/PlcSimulator.h"

#include <cstddef>
#include <memory>
#include <string>

namespace console_test {

class LiveConsoleTest : public ConsoleTest {
protected:
    void TearDown() override {
        console_.reset();
        sim_.reset();
    }
    // The simulator with options, on a port the system picks, its data in the test's folder, and
    // quiet; one started before is stopped first.
    void StartSimulator(vesksim::SimOptions options) {
        sim_.reset();
        options.port = 0;
        options.dataRoot = folder_ + "plc-data";
        options.quiet = true;
        sim_ = std::make_unique<vesksim::CPlcSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }
    // The console to the simulator, through the setup page; whether it connected is the test's.
    void Connect() { ConnectThroughSetupPage(Console(), sim_->Port()); }
    // Asks for the version and waits for its answer: the PLC answers in order, so once the answer
    // to a request made now has been handled, so has everything the PLC sent before it (records
    // still queued at the PLC may come later, but a stream switched off has none queued: its
    // records are dropped with the request).
    bool AskVersionAndWait() {
        const std::size_t before = Console().SystemReport().KindsReceived().size();
        if (!Console().Version())
            return false;
        return WaitFor([&] {
            const auto& reports = Console().SystemReport().KindsReceived();
            return reports.size() > before && reports.back() == 1;
        });
    }

    std::unique_ptr<vesksim::CPlcSimulator> sim_;
};

} // namespace console_test
