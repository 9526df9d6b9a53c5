#pragma once
// The goals a benchmark program prints under its table: each editor figure against its limit and
// beside its bare counterpart, and the exit status that fails a run with a missed goal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace morvel::benchsupport {

/// A goal printed under the benchmark table: `editor` / `bare` (or the editor's figure alone) against
/// a limit. Figures are the benchmarks' real times per iteration (or a counter, when named).
///
/// The compared side's name says what it is: ".../bare..." does the editor's own work through the
/// bare engine in the editor's transaction pattern, so their ratio is the fair one; ".../floor..."
/// deliberately does less (the least the result needs) and any other name is the editor itself on
/// other data, so those ratios are shown but are not the editor's overhead.
struct Goal {
    std::string title;
    std::string editor;  // benchmark name
    std::string bare;    // benchmark name, or empty for an absolute limit on `editor`
    double limit;        // ratio limit, or absolute limit in `unit`; 0 only shows the figures
    std::string unit;    // "x" for a ratio; "ms" or "MB" for an absolute limit
    std::string counter; // take this counter instead of the time
    std::string bareCounter = {};  // the bare side's counter when it differs
};

/// True when `name` is a bare side doing the editor's own work (not a floor, not the editor).
inline bool isFairBare(const std::string& name) {
    return name.find("floor") == std::string::npos && name.find("bare") != std::string::npos;
}

/// The console table as usual, then one line per goal:
/// "GOAL <title> | editor <v> | bare <v> | ratio <r> | fair <r or -> | goal <limit> | PASS/MISS/INFO".
/// Each GOAL line starts on a line of its own, after any colour code of the console table.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a pipe (run.sh) gets plain text.
    explicit GoalReporter(std::vector<Goal> goals)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), goals_(std::move(goals)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration && r.aggregate_name != "median") continue;
            const std::string name = r.run_type == Run::RT_Iteration ? r.benchmark_name()
                                                                     : r.run_name.str();
            Figures& f = figures_[name];
            f.ms = r.GetAdjustedRealTime() * toMs(r.time_unit);
            for (const auto& [k, c] : r.counters) f.counters[k] = c.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (output_options_ & OO_Color) GetOutputStream() << "\033[0m";
        GetOutputStream() << std::flush;
        std::printf("\n");
        for (const Goal& g : goals_) {
            double e = 0, b = 0;
            if (!value(g.editor, g.counter, e) || (!g.bare.empty() && !value(g.bare, g.bareCounter.empty() ? g.counter : g.bareCounter, b))) {
                std::printf("GOAL %s | not measured\n", g.title.c_str());
                continue;
            }
            const std::string unit = g.counter.empty() ? "ms" : g.unit == "x" ? "" : g.unit;
            const double ratio = b > 0 ? e / b : 0;
            char fair[32] = "-";
            if (!g.bare.empty() && isFairBare(g.bare)) std::snprintf(fair, sizeof fair, "%.2f", ratio);
            if (g.limit <= 0) {
                std::printf("GOAL %s | editor %.3f %s | bare %.3f %s | ratio %.2f | fair %s | goal - | INFO\n",
                            g.title.c_str(), e, unit.c_str(), b, unit.c_str(), ratio, fair);
            } else if (g.bare.empty()) {
                const bool pass = e < g.limit;
                missed_ += pass ? 0 : 1;
                std::printf("GOAL %s | editor %.3f %s | bare - | ratio - | fair - | goal < %.3g %s | %s\n",
                            g.title.c_str(), e, unit.c_str(), g.limit, g.unit.c_str(), pass ? "PASS" : "MISS");
            } else {
                const bool pass = b > 0 && ratio <= g.limit;
                missed_ += pass ? 0 : 1;
                std::printf("GOAL %s | editor %.3f %s | bare %.3f %s | ratio %.2f | fair %s | goal <= %.2gx | %s\n",
                            g.title.c_str(), e, unit.c_str(), b, unit.c_str(), ratio, fair, g.limit,
                            pass ? "PASS" : "MISS");
            }
        }
        std::fflush(stdout);
    }
    /// Goals measured and missed.
    int missed() const { return missed_; }

private:
    struct Figures {
        double ms = 0;
        std::map<std::string, double> counters;
    };
    static double toMs(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1;
            default: return 1e3;
        }
    }
    bool value(const std::string& name, const std::string& counter, double& out) const {
        // A benchmark's name carries suffixes (iterations, manual time, repeats): match by prefix.
        for (const auto& [n, f] : figures_) {
            if (n != name && n.rfind(name + "/", 0) != 0 && n.rfind(name + "_median", 0) != 0) continue;
            if (counter.empty()) {
                out = f.ms;
                return true;
            }
            auto it = f.counters.find(counter);
            if (it == f.counters.end()) return false;
            out = it->second;
            return true;
        }
        return false;
    }
    std::vector<Goal> goals_;
    std::map<std::string, Figures> figures_;
    int missed_ = 0;
};

/// main() of a benchmark program: runs the benchmarks and prints the goals; exits with 1 when a
/// measured goal is missed (a goal left out by --benchmark_filter is not measured, not missed).
inline int runWithGoals(int argc, char** argv, std::vector<Goal> goals) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GoalReporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.missed() > 0 ? 1 : 0;
}

}  // namespace morvel::benchsupport
