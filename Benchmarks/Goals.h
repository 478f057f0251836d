#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vantorin::Bench {

// The figures of one run of a benchmark program. Each is the median, over
// the repetitions of one benchmark (`--benchmark_repetitions`), of one of its
// counters or of its time per iteration in seconds ("time"), so that a goal
// compares the same statistic of each size rather than whichever repetition
// ran last. A benchmark names itself as its function and arguments
// ("BM_AlienFrame/64"), without the options the framework appends.
class Figures {
public:
    // NaN when the benchmark did not run (filtered out, skipped with an
    // error) or has no such counter.
    double Median(const std::string& benchmark, const std::string& counter) const;
    // How many repetitions the medians of `benchmark` were taken over.
    int Repetitions(const std::string& benchmark) const;

    struct Sample {
        std::string benchmark;
        std::string counter;
        double value;
    };
    std::vector<Sample> samples_;
    // Medians the framework computed itself, used where it reported only
    // its aggregates (`--benchmark_report_aggregates_only`).
    std::vector<Sample> medians_;
    std::map<std::string, int> repetitions_;
};

// A speed goal stated as a figure formed from the medians of one run, at
// most `most`. After the runs the program prints every goal whose figure
// could be formed, with its value, the bound and the repetitions behind it.
struct Goal {
    std::string name;
    std::string what;
    double most;
    std::function<double(const Figures&)> figure;
    // The benchmark whose repetitions are reported beside the figure.
    std::string reference;
};

// Registers goals before main runs: `const bool kGoals = AddGoals({...});`.
bool AddGoals(std::vector<Goal> goals);

// Makes the program run the repetitions of its benchmarks interleaved in a
// random order (`--benchmark_enable_random_interleaving`; the command line
// may still turn it off), registered like the goals: for a program whose
// goal compares scenes each built afresh for every repetition, so that both
// sides meet the same states of a machine whose speed drifts over seconds.
// A goal over a benchmark that a light twin must follow with its caches as
// the heavy one left them keeps the framework's order.
bool InterleaveRepetitions();

// The median of `counter` of benchmark `over` over that of `under`.
double Ratio(const Figures& figures, const std::string& over, const std::string& under,
             const std::string& counter);

}  // namespace Vantorin::Bench
