#pragma once
// Shared by the benchmarks of the console's windows: the CPU clocks their core shares are read
// from, and their main (widgets offscreen unless QT_QPA_PLATFORM says otherwise, Google
// Benchmark's own flags, every benchmark asked for).

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// Seconds of CPU time on clock: CLOCK_THREAD_CPUTIME_ID for this thread alone,
// CLOCK_PROCESS_CPUTIME_ID with the threads Qt runs beside it.
inline double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The benchmarks' results through reporter, or the console's own when it is null; 1 when an
// argument is not understood.
inline int RunQtBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

// The console's report, keeping each benchmark's CPU time a run (the median when repeated) so
// that a bench can print the ratios it is measured by once every run is done.
class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianNs_[run.run_name.str()] = ns;
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                lastNs_[run.run_name.str()] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU nanoseconds a run of the benchmark named, 0 when it did not run.
    double Ns(const std::string& name) const {
        if (const auto median = medianNs_.find(name); median != medianNs_.end())
            return median->second;
        const auto last = lastNs_.find(name);
        return last != lastNs_.end() ? last->second : 0;
    }
    // "label = ratio (target <= target)", when both have run.
    static void PrintRatio(const char* label, double numerator, double denominator, double target) {
        if (numerator > 0 && denominator > 0)
            std::printf("%s = %.3f (target <= %.2f)\n", label, numerator / denominator, target);
    }

private:
    std::map<std::string, double> lastNs_, medianNs_;
};
