// The state-text diff printer: where two runs' per-tick state texts first part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

/// Compares per-tick state texts (entry i is the text after tick `firstTick + i`), line by line.
class StateTextDiff {
public:
    /// Nothing when both runs have the same ticks and texts. Otherwise the first differing tick, each
    /// differing line of it ("line 3: expected '1.25,0.00' got '1.26,0.00'", a missing line as
    /// <none>), and both runs' generator call counters (the texts' last lines, "range/int"). A run that
    /// ends early differs at its first missing tick.
    static std::optional<std::string> FirstDifference(const std::vector<std::string>& expected,
                                                      const std::vector<std::string>& actual,
                                                      int32_t firstTick = 0);
};

}  // namespace testkit
