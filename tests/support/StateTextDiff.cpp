// The state-text diff printer.
#include "tests/support/StateTextDiff.h"

#include <algorithm>
#include <sstream>

namespace testkit {

namespace {

// A final line break adds no empty line: "a\nb\n" and "a\nb" both give two lines. An empty text
// gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Depends on the state text ending with the generator counters; whatever stands last is printed as
// such.
std::string Counters(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string("<none>") : lines.back();
}

}  // namespace

std::optional<std::string> StateTextDiff::FirstDifference(const std::vector<std::string>& expected,
                                                          const std::vector<std::string>& actual,
                                                          int32_t firstTick) {
    // Running to the longer length makes a missing tick count as a difference.
    const size_t ticks = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < ticks; ++i) {
        const bool haveExpected = i < expected.size();
        const bool haveActual = i < actual.size();
        if (haveExpected && haveActual && expected[i] == actual[i]) {
            continue;
        }
        std::ostringstream out;
        // The sum is taken in 64 bits. With firstTick 100, entry 3 is reported as tick 103.
        out << "state text differs at tick " << firstTick + static_cast<int64_t>(i) << "\n";
        if (!haveExpected || !haveActual) {
            // With five expected ticks and three actual ones that match, the loop stops at entry 3
            // and names the actual run.
            out << "  " << (haveExpected ? "actual" : "expected") << " run ended before this tick\n";
            return out.str();
        }
        const std::vector<std::string> a = Lines(expected[i]);
        const std::vector<std::string> b = Lines(actual[i]);
        for (size_t line = 0; line < std::max(a.size(), b.size()); ++line) {
            const std::string left = line < a.size() ? "'" + a[line] + "'" : "<none>";
            const std::string right = line < b.size() ? "'" + b[line] + "'" : "<none>";
            if (left != right) {
                out << "  line " << line + 1 << ": expected " << left << " got " << right << "\n";
            }
        }
        out << "  generator calls (range/int): expected " << Counters(a) << " got " << Counters(b) << "\n";
        return out.str();
    }
    return std::nullopt;
}

}  // namespace testkit
