// Figures: registration as benchmarks, calibrated batches, rounds that alternate the candidates, and
// medians of the per-round ratios.
#include "bench/support/Figure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "bench/support/AllocationCounter.h"

namespace benchkit {
namespace {

using Clock = std::chrono::steady_clock;

// One process-wide list, created on first use. The benchmark callback in Register appends to it
// and Figure::Results hands out the same vector, so a reference taken early also sees later
// figures, though an append may move the elements.
std::vector<FigureResult>& TheResults() {
    static std::vector<FigureResult> results;
    return results;
}

// Sorts its own copy, so the caller's rounds keep their order. Four values give middle = 2 and
// average indexes 1 and 2: 1, 2, 4, 9 yield 3. No values yield NaN.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

/// Timed seconds of one batch of `reps` repetitions, with the untimed steps around it.
double TimeBatch(Candidate& candidate, int64_t reps) {
    if (candidate.prepare) {
        candidate.prepare();
    }
    // Only `run` falls between the two clock readings, and one pair of readings serves the whole
    // batch, which spreads their cost over `reps` repetitions.
    const Clock::time_point start = Clock::now();
    candidate.run(reps);
    const Clock::time_point stop = Clock::now();
    if (candidate.finish) {
        candidate.finish();
    }
    return std::chrono::duration<double>(stop - start).count();
}

/// Repetitions per batch so one batch takes about `seconds`.
int64_t Calibrate(Candidate& candidate, double seconds) {
    // The first batch pays for what the candidate does once (caches filled, outlines built): not timed.
    TimeBatch(candidate, 1);
    int64_t reps = 1;
    while (true) {
        const double taken = TimeBatch(candidate, reps);
        // A quarter of the wanted time is long enough to extrapolate from. With seconds = 0.02 and
        // 1 ms per repetition, the first batch takes 0.001, below 0.005, so reps grows by 7.5 to
        // 7; the next takes 0.007 and scales to about 20. The cap of 2^40 ends the loop for work
        // too quick for the clock to register.
        if (taken >= seconds / 4.0 || reps >= (int64_t{1} << 40)) {
            const double scaled = taken > 0.0 ? static_cast<double>(reps) * seconds / taken : 1.0;
            // The upper bound is applied while the value is still a double, because converting one
            // too large for int64_t is undefined. The lower bound covers slow work: 0.05 s per
            // repetition against 0.02 scales to 0.4, which truncates to 0 and becomes 1.
            return std::max<int64_t>(1, static_cast<int64_t>(std::min(scaled, 1e12)));
        }
        // The factor 1.5 aims past the threshold rather than just at it. Clamping to at least 2
        // makes reps grow on every pass, and at most 100 limits the jump a single tiny reading can
        // cause.
        const double grow = taken > 0.0 ? seconds / 4.0 / taken * 1.5 : 10.0;
        reps = static_cast<int64_t>(static_cast<double>(reps) * std::clamp(grow, 2.0, 100.0));
    }
}

/// Seconds per item over batches that together take at least `seconds`.
double TimeRound(Candidate& candidate, int64_t reps, double seconds) {
    double taken = 0.0;
    double items = 0.0;
    // The body runs before the test, so with seconds = 0, as in a smoke run, there is still
    // exactly one batch to divide by. A single-shot candidate fills its time here by repeating
    // whole batches, each with its own `prepare`.
    do {
        taken += TimeBatch(candidate, reps);
        items += static_cast<double>(reps) * candidate.items;
    } while (taken < seconds);
    return taken / items;
}

/// What one batch of one repetition changes in `metric`, per item.
double CountBatch(Candidate& candidate, Metric metric) {
    if (candidate.prepare) {
        candidate.prepare();
    }
    const uint64_t allocationsBefore = AllocationCounter::get_allocations();
    const uint64_t bytesBefore = AllocationCounter::get_liveHeapBytes();
    candidate.run(1);
    const uint64_t allocationsAfter = AllocationCounter::get_allocations();
    const uint64_t bytesAfter = AllocationCounter::get_liveHeapBytes();
    // Runs after the second pair of readings, so whatever `run` made still counts as live heap.
    if (candidate.finish) {
        candidate.finish();
    }
    // Live bytes can shrink, so both readings become doubles before the subtraction; 100 before
    // and 60 after give -40 instead of a wrapped unsigned value.
    const double change = metric == Metric::Allocations
                              ? static_cast<double>(allocationsAfter - allocationsBefore)
                              : static_cast<double>(bytesAfter) - static_cast<double>(bytesBefore);
    return change / candidate.items;
}

// A speedup is the inverse of the other ratios: measured 2 against reference 6 is a speedup of 3,
// but a ratio of about 0.33. A divisor that is not positive gives NaN.
double RatioOf(const Goal& goal, double measured, double reference) {
    if (goal.kind == Goal::Kind::SpeedupAtLeast) {
        return measured > 0.0 ? reference / measured : std::numeric_limits<double>::quiet_NaN();
    }
    return reference > 0.0 ? measured / reference : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// Comparisons with NaN are false, so a figure without a usable ratio misses both ratio goals.
// MeasuredAtMost ignores the ratio and can be met without one.
bool FigureResult::Met() const {
    switch (goal.kind) {
        case Goal::Kind::RatioAtMost:
            return ratio <= goal.value;
        case Goal::Kind::SpeedupAtLeast:
            return ratio >= goal.value;
        case Goal::Kind::MeasuredAtMost:
            return measured <= goal.value;
    }
    return false;
}

// The benchmark callback reads this shared object when a figure runs, so changes made after
// registration still apply.
FigureSettings& Figure::Settings() {
    static FigureSettings settings;
    return settings;
}

const std::vector<FigureResult>& Figure::Results() {
    return TheResults();
}

FigureResult Figure::Measure(const std::string& name, Metric metric, Goal goal, FigureSides& sides,
                             const FigureSettings& settings) {
    FigureResult result;
    result.name = name;
    result.metric = metric;
    result.goal = goal;
    // Counts come from one batch per side and ignore `settings`. No warm-up batch precedes it, so
    // what the first `run` allocates once is included unless `prepare` already caused it.
    if (metric != Metric::Time) {
        result.measured = CountBatch(sides.measured, metric);
        result.reference = CountBatch(sides.reference, metric);
        result.ratio = RatioOf(goal, result.measured, result.reference);
        result.rounds = 1;
        return result;
    }
    const double seconds = settings.smoke ? 0.0 : settings.roundSeconds;
    const auto repsOf = [&](Candidate& candidate) {
        return settings.smoke || candidate.singleShot ? int64_t{1} : Calibrate(candidate, seconds);
    };
    // Each side gets its own batch size, fixed before the first round; a fast and a slow candidate
    // then both fill about the same time.
    const int64_t measuredReps = repsOf(sides.measured);
    const int64_t referenceReps = repsOf(sides.reference);
    const int32_t rounds = settings.smoke ? 1 : std::max(settings.rounds, 1);
    std::vector<double> measured;
    std::vector<double> reference;
    std::vector<double> ratios;
    // Started after calibration, so maxSeconds covers the rounds alone, including their untimed
    // `prepare` and `finish` steps.
    const Clock::time_point start = Clock::now();
    for (int32_t round = 0; round < rounds; ++round) {
        double m = 0.0;
        double r = 0.0;
        // Alternating which side goes first cancels a drift of the machine's speed within a round.
        if (round % 2 == 0) {
            m = TimeRound(sides.measured, measuredReps, seconds);
            r = TimeRound(sides.reference, referenceReps, seconds);
        } else {
            r = TimeRound(sides.reference, referenceReps, seconds);
            m = TimeRound(sides.measured, measuredReps, seconds);
        }
        measured.push_back(m);
        reference.push_back(r);
        ratios.push_back(RatioOf(goal, m, r));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Tested after a complete round, so both sides always have equally many samples and a
        // figure may overrun the limit by the round in progress.
        if (round + 1 >= 3 && elapsed > settings.maxSeconds) {
            break;
        }
    }
    result.measured = Median(measured);
    result.reference = Median(reference);
    // Not the quotient of the two medians above: measured 1, 4, 3 against reference 1, 2, 6 gives
    // per-round ratios 1, 2, 0.5 with median 1, while the medians 3 and 2 would give 1.5.
    result.ratio = Median(ratios);
    result.rounds = static_cast<int32_t>(ratios.size());
    return result;
}

// The callback holds copies of its arguments because it runs after this call has returned.
void Figure::Register(std::string name, Metric metric, Goal goal, std::function<FigureSides()> make) {
    const std::string benchmarkName = "figure/" + name;
    benchmark::RegisterBenchmark(benchmarkName.c_str(),
                                 [name, metric, goal, make](benchmark::State& state) {
                                     // The library's own time for this iteration also spans
                                     // building the sides and calibrating them; the figure's
                                     // numbers are in the counters.
                                     for (auto _ : state) {
                                         FigureSides sides = make();
                                         const FigureResult result =
                                             Measure(name, metric, goal, sides, Settings());
                                         state.counters["measured"] = result.measured;
                                         state.counters["reference"] = result.reference;
                                         state.counters["ratio"] = result.ratio;
                                         state.SetLabel(result.Met() ? "goal met" : "goal not met");
                                         TheResults().push_back(result);
                                     }
                                 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace benchkit
