/*
 * Gathers the figures of a benchmark run and checks them against registered goals. Goals and the
 * wish for interleaving are registered by static initialisers, before main; main turns the wish
 * into a flag and gives the framework a reporter that passes the runs on to the normal display
 * while keeping their times and counters. Once the runs are over, the goals' functions read the
 * kept figures and the outcome is printed.
 */
#include "Goals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>

namespace Vantorin::Bench {
namespace {

// Whether a benchmark of the program asked for interleaved repetitions.
bool& Interleaved() {
    static bool interleaved = false;
    return interleaved;
}

std::vector<Goal>& RegisteredGoals() {
    // Built on first use, because AddGoals runs in static initialisers of other files, which may
    // come before a namespace-level vector here would be constructed.
    static std::vector<Goal> goals;
    return goals;
}

std::string NameOf(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

// Takes its own copy because it sorts. An even count averages the middle pair: 1, 2, 4, 10 gives
// 3.
double MedianOf(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Shows the runs as the framework's own display would (console, JSON or CSV
// by `--benchmark_format`) and keeps their figures for the goals.
class KeepingReporter : public benchmark::BenchmarkReporter {
public:
    // Takes ownership of `shown`.
    explicit KeepingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override {
        // The wrapped reporter has streams of its own, so it is given this one's before it prints
        // anything.
        shown_->SetOutputStream(&GetOutputStream());
        shown_->SetErrorStream(&GetErrorStream());
        return shown_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = NameOf(run);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Keeps single repetitions and the framework's median; its mean and deviation are
            // other statistics and must not enter the samples.
            if (run.run_type != Run::RT_Iteration && !median) continue;
            figures_.repetitions_[name] = int(run.repetitions);
            auto& into = median ? figures_.medians_ : figures_.samples_;
            // The adjusted time is per iteration in the run's own unit; dividing by that unit's
            // count per second gives seconds: 5 ms is 5 / 1000 = 0.005.
            into.push_back(
                {name, "time",
                 run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit)});
            for (const auto& [counter, value] : run.counters)
                into.push_back({name, counter, double(value)});
        }
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    const Figures& GetFigures() const { return figures_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    Figures figures_;
};

void PrintGoals(const Figures& figures) {
    bool any = false;
    for (const Goal& goal : RegisteredGoals()) {
        const double value = goal.figure(figures);
        // A benchmark that was filtered out makes a ratio NaN and a zero divisor can make it
        // infinite; such a goal gets no line.
        if (!std::isfinite(value)) continue;
        if (!any) std::printf("\nGoals (each figure formed from medians over the repetitions):\n");
        any = true;
        const int repetitions = figures.Repetitions(goal.reference);
        std::printf("  %-28s %6.2f  at most %.2f: %s  (%s; %d repetition%s)\n", goal.name.c_str(),
                    value, goal.most, value <= goal.most ? "met" : "NOT MET", goal.what.c_str(),
                    repetitions, repetitions == 1 ? "" : "s");
    }
}

}  // namespace

double Figures::Median(const std::string& benchmark, const std::string& counter) const {
    std::vector<double> values;
    for (const Sample& sample : samples_)
        if (sample.benchmark == benchmark && sample.counter == counter)
            values.push_back(sample.value);
    // Single repetitions take precedence; the framework's median serves only when none were
    // reported.
    if (!values.empty()) return MedianOf(values);
    for (const Sample& sample : medians_)
        if (sample.benchmark == benchmark && sample.counter == counter) return sample.value;
    return std::numeric_limits<double>::quiet_NaN();
}

int Figures::Repetitions(const std::string& benchmark) const {
    const auto found = repetitions_.find(benchmark);
    return found != repetitions_.end() ? found->second : 0;
}

bool AddGoals(std::vector<Goal> goals) {
    for (Goal& goal : goals) RegisteredGoals().push_back(std::move(goal));
    return true;
}

bool InterleaveRepetitions() {
    Interleaved() = true;
    return true;
}

double Ratio(const Figures& figures, const std::string& over, const std::string& under,
             const std::string& counter) {
    return figures.Median(over, counter) / figures.Median(under, counter);
}

}  // namespace Vantorin::Bench

int main(int argc, char** argv) {
    // Asked for by the program's benchmarks, ahead of the command line's
    // own flags (a later flag wins).
    std::vector<char*> args(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    // Goes right after the program's name, so flags typed by the user come later and override it.
    if (Vantorin::Bench::Interleaved()) args.insert(args.begin() + (argc > 0 ? 1 : 0), interleaved);
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Initialize must have parsed the flags by now, since the display is chosen by the format
    // flag.
    Vantorin::Bench::KeepingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A missed goal is only printed; the exit code stays 0.
    Vantorin::Bench::PrintGoals(reporter.GetFigures());
    benchmark::Shutdown();
    return 0;
}
