#pragma once
// Shared by the benchmarks of the console's windows: the CPU clocks their core shares are read
// from, and their main (widgets offscreen unless QT_QPA_PLATFORM says otherwise, Google
// Benchmark's own flags, every benchmark asked for).

#include <QApplication>
#include <benchmark/benchmark.h>
#include <ctime>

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
