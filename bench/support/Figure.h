// Figure: one row of the benchmark table: a measured candidate against a reference, run interleaved in
// one process, judged against a goal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchkit {

/// One side of a figure.
struct Candidate {
    /// Untimed, before each timed batch: switches to this candidate's world, rebuilds what `run` uses up.
    std::function<void()> prepare;
    /// The timed work: `reps` repetitions.
    std::function<void(int64_t reps)> run;
    /// Untimed, after each timed batch (drops what `run` made).
    std::function<void()> finish;
    /// Items one repetition handles; the figure is per item.
    double items = 1.0;
    /// `run` uses up what `prepare` made: every batch is a single repetition.
    bool singleShot = false;
};

/// What a figure measures per item.
enum class Metric {
    Time,         // seconds, measured in rounds that alternate the candidates
    Allocations,  // calls of operator new during one batch
    HeapBytes,    // live heap bytes after one batch, against before it
};

/// The goal a figure is judged by.
struct Goal {
    enum class Kind {
        RatioAtMost,     // measured / reference (growth, overhead)
        SpeedupAtLeast,  // reference / measured
        MeasuredAtMost,  // measured per item; the ratio is measured / reference, for information
    };
    Kind kind = Kind::RatioAtMost;
    double value = 0.0;

    static Goal RatioAtMost(double value) { return {Kind::RatioAtMost, value}; }
    static Goal SpeedupAtLeast(double value) { return {Kind::SpeedupAtLeast, value}; }
    static Goal MeasuredAtMost(double value) { return {Kind::MeasuredAtMost, value}; }
};

/// The candidates of a figure, built when it runs (so a filtered-out figure builds nothing). Whatever
/// they share is owned by their closures and goes when the figure is done.
struct FigureSides {
    Candidate measured;
    Candidate reference;
};

/// How long a figure's measurement may take; set from the command line.
struct FigureSettings {
    int32_t rounds = 15;
    /// Timed seconds per candidate per round.
    double roundSeconds = 0.02;
    /// A figure stops adding rounds after this many seconds (at least 3 rounds).
    double maxSeconds = 20.0;
    /// One round, one repetition per candidate, no calibration: a check that everything runs.
    bool smoke = false;
};

/// What a figure reached.
struct FigureResult {
    std::string name;
    Metric metric = Metric::Time;
    Goal goal;
    double measured = 0.0;   // per item, median over rounds
    double reference = 0.0;  // per item, median over rounds
    double ratio = 0.0;      // median of the per-round ratios, as the goal reads it
    int32_t rounds = 0;

    bool Met() const;
};

class Figure {
public:
    /// Registers figure `name` as a benchmark of one iteration; `make` builds its sides when it runs.
    static void Register(std::string name, Metric metric, Goal goal, std::function<FigureSides()> make);
    /// The same, measuring time.
    static void Register(std::string name, Goal goal, std::function<FigureSides()> make) {
        Register(std::move(name), Metric::Time, goal, std::move(make));
    }

    static FigureSettings& Settings();
    /// Every figure run so far, in run order.
    static const std::vector<FigureResult>& Results();

    /// Measures `sides` under `settings`.
    static FigureResult Measure(const std::string& name, Metric metric, Goal goal, FigureSides& sides,
                                const FigureSettings& settings);
};

}  // namespace benchkit
