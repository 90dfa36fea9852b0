// The benchmark programs' main: the figure options, Google Benchmark's run, and the figure rows for
// tools/bench's table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/Figure.h"

namespace {

using benchkit::FigureResult;
using benchkit::Goal;
using benchkit::Metric;

// The defaults quoted here are plain text. `main` overwrites a setting only when its option is
// given, so a changed default in the figure settings needs this text changed by hand.
constexpr const char* kUsage =
    "figure options (the rest go to Google Benchmark):\n"
    "  --smoke               run every benchmark once, briefly: a check that each one runs\n"
    "  --rounds=N            rounds per figure (default 15)\n"
    "  --round-seconds=S     timed seconds per candidate per round (default 0.02)\n"
    "  --max-seconds=S       stop adding rounds to a figure after S seconds (default 20)\n"
    "  --table=FILE          append one tab-separated row per figure to FILE\n";

// `format` must hold exactly one conversion, for a double. Text beyond 63 characters is cut off,
// never written past the buffer.
std::string Format(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Picks the unit by absolute value, so a negative time keeps the unit of its size: 0.00035 becomes
// "350 us". Zero falls through to "0 ns", and NaN or infinity gives "-".
std::string FormatTime(double seconds) {
    if (!std::isfinite(seconds)) {
        return "-";
    }
    const double magnitude = std::fabs(seconds);
    if (magnitude >= 1.0) {
        return Format(seconds, "%.3g s");
    }
    if (magnitude >= 1e-3) {
        return Format(seconds * 1e3, "%.3g ms");
    }
    if (magnitude >= 1e-6) {
        return Format(seconds * 1e6, "%.3g us");
    }
    return Format(seconds * 1e9, "%.3g ns");
}

// Times get a scaled unit, heap bytes a "B", and the remaining metric stays a bare number with two
// decimals.
std::string FormatValue(Metric metric, double value) {
    if (metric == Metric::Time) {
        return FormatTime(value);
    }
    if (!std::isfinite(value)) {
        return "-";
    }
    return metric == Metric::HeapBytes ? Format(value, "%.2f B") : Format(value, "%.2f");
}

// Ratio and speedup goals are unitless factors, while a measured goal takes the metric's unit:
// 2e-6 reads "<= 2 us" for time, but a limit of 0 allocations reads "<= 0".
std::string GoalText(const FigureResult& result) {
    switch (result.goal.kind) {
        case Goal::Kind::RatioAtMost:
            return "ratio <= " + Format(result.goal.value, "%g") + "x";
        case Goal::Kind::SpeedupAtLeast:
            return "speedup >= " + Format(result.goal.value, "%g") + "x";
        case Goal::Kind::MeasuredAtMost:
            return "<= " + (result.metric == Metric::Time ? FormatTime(result.goal.value)
                                                          : Format(result.goal.value, "%g"));
    }
    return "";
}

// Appending lets several runs share one table, so no header row is written. A file that can't be
// opened ends the process with status 1.
void AppendRows(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        std::fprintf(stderr, "bench: cannot open '%s' for the figure rows\n", path.c_str());
        std::exit(1);
    }
    for (const FigureResult& result : benchkit::Figure::Results()) {
        const std::string ratio = std::isfinite(result.ratio) ? Format(result.ratio, "%.3g") + "x" : "-";
        // The temporary strings behind these `c_str()` calls live until the whole call ends, so
        // the pointers stay valid while it prints.
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\n", result.name.c_str(),
                     FormatValue(result.metric, result.measured).c_str(),
                     FormatValue(result.metric, result.reference).c_str(), ratio.c_str(),
                     GoalText(result).c_str(), result.Met() ? "yes" : "no");
    }
    std::fclose(file);
}

// Matches only `name=value`: "--rounds=5" yields "5", while a bare "--rounds" is refused and goes
// on to the library. The length test must come first, as it keeps the index of '=' in range.
// `value` is untouched on false.
bool TakeOption(std::string_view argument, std::string_view name, std::string& value) {
    if (argument.size() <= name.size() || argument.substr(0, name.size()) != name ||
        argument[name.size()] != '=') {
        return false;
    }
    value = std::string(argument.substr(name.size() + 1));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::FigureSettings& settings = benchkit::Figure::Settings();
    std::string table;
    std::vector<char*> rest{argv[0]};
    // `rest` holds a pointer into this string, so it needs writable storage that outlives the
    // argument loop.
    static std::string minTime = "--benchmark_min_time=0.000001";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string value;
        if (argument == "--smoke") {
            settings.smoke = true;
            rest.push_back(minTime.data());
        } else if (TakeOption(argument, "--rounds", value)) {
            settings.rounds = std::atoi(value.c_str());
        } else if (TakeOption(argument, "--round-seconds", value)) {
            settings.roundSeconds = std::atof(value.c_str());
        } else if (TakeOption(argument, "--max-seconds", value)) {
            settings.maxSeconds = std::atof(value.c_str());
        } else if (TakeOption(argument, "--table", value)) {
            table = value;
        } else {
            // The argument is still passed on after our text is printed, so Google Benchmark adds
            // its own help.
            if (argument == "--help") {
                std::fputs(kUsage, stdout);
            }
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    // Initialize strips the flags it knows and lowers `restCount`; whatever remains is unknown to
    // both parsers and stops the program before any benchmark runs.
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The rows come from the results of the finished run, so this must follow it.
    if (!table.empty()) {
        AppendRows(table);
    }
    return 0;
}
