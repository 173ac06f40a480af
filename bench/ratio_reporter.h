// Runs a benchmark program and, after its usual table, prints the ratios of
// pairs of its benchmarks measured in the same run, so that a figure is read
// against its baseline on the same machine at the same moment:
//
//   ratio frame / copy: BM_GameFrame / BM_CopyFrame320x240 = 18.42
//
// Each side is its CPU time per iteration, from the fastest of its
// repetitions (--benchmark_repetitions=N): the one least disturbed by other
// work on the machine.  Everything goes to standard error, as the engine's
// log lines of some benchmarks go to standard output.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratio {

struct Ratio {
    std::string label;
    std::string numerator;    // benchmark names as the table shows them
    std::string denominator;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            auto [entry, fresh] = fastest_.try_emplace(run.benchmark_name(), seconds);
            if (!fresh) entry->second = std::min(entry->second, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : ratios_) {
            auto a = fastest_.find(r.numerator), b = fastest_.find(r.denominator);
            if (a == fastest_.end() || b == fastest_.end() || b->second <= 0) continue;  // filtered out
            std::fprintf(stderr, "ratio %s: %s / %s = %.2f\n", r.label.c_str(), r.numerator.c_str(),
                         r.denominator.c_str(), a->second / b->second);
        }
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> fastest_;
};

// The body of a benchmark program's main.
inline int Run(int argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(ratios));
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratio
