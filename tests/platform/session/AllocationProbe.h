// AllocationProbe: the largest heap allocation made while it watches (global operator new replaced).
#pragma once

#include <cstddef>

namespace session::test {

class AllocationProbe {
public:
    /// Starts watching, from a largest size of 0.
    static void Start();
    /// Stops watching; returns the largest single allocation, in bytes, since `Start`.
    static size_t Stop();
};

}  // namespace session::test
