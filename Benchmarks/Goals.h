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
// ran last. The program runs the repetitions of all its benchmarks
// interleaved in a random order (`--benchmark_enable_random_interleaving`,
// on unless the command line turns it off), so that both sides of a goal
// meet the same states of the machine. A benchmark names itself as its
// function and arguments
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

// The median of `counter` of benchmark `over` over that of `under`.
double Ratio(const Figures& figures, const std::string& over, const std::string& under,
             const std::string& counter);

}  // namespace Vantorin::Bench
