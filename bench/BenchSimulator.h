#pragma once
// The PLC simulator as a benchmark runs it: on a port the system picks, nothing printed, its data
// in a folder of the temporary directory that is removed again when it goes.

#include "sim/PlcSimulator.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

class BenchSimulator {
public:
    // options less the port, the data root and quiet, which are chosen here.
    BenchSimulator(vesksim::SimOptions options, const char* folder)
        : root_(std::filesystem::temp_directory_path() / folder) {
        options.port = 0;
        options.dataRoot = root_.string();
        options.quiet = true;
        simulator_ = std::make_unique<vesksim::CPlcSimulator>(options);
    }
    ~BenchSimulator() {
        simulator_.reset(); // stops it
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    BenchSimulator(const BenchSimulator&) = delete;
    BenchSimulator& operator=(const BenchSimulator&) = delete;

    // False, with the benchmark skipped for the reason, when the simulator does not start.
    bool Start(benchmark::State& state) {
        std::string error;
        if (simulator_->Start(&error))
            return true;
        state.SkipWithError(error.c_str());
        return false;
    }
    unsigned Port() const { return simulator_->Port(); }

private:
    std::filesystem::path root_;
    std::unique_ptr<vesksim::CPlcSimulator> simulator_;
};
