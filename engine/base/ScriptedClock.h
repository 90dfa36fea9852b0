// A clock that moves only when told to, for tests.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/base/Clock.h"

namespace engine {

/// Starts with monotonic time 0, uptime 0 and UTC as local time. Thread-safe.
class ScriptedClock final : public ClockSource {
public:
    /// A clock whose wall clock reads `unixMicros`.
    explicit ScriptedClock(int64_t unixMicros = 0) : wallMicros(unixMicros) {}

    /// Moves monotonic time, the wall clock and the uptime forward by `micros` (negative raises
    /// `ArgumentOutOfRangeError`: monotonic time never goes back).
    void Advance(int64_t micros);
    /// Sets the wall clock alone, as a clock adjustment does (it may go back).
    void set_UnixMicros(int64_t value);
    /// Local time minus UTC, in minutes (480 for UTC+8).
    void set_LocalOffsetMinutes(int32_t value);
    /// Sets the uptime, e.g. just below the wrap.
    void set_UptimeMillis(uint32_t value);

    int64_t MonotonicMicros() override;
    int64_t UnixMicros() override;
    int64_t LocalOffsetMicros(int64_t unixMicros) override;
    uint32_t UptimeMillis32() override;
    /// Advances instead of blocking, so code that sleeps runs at once under test.
    void SleepMicros(int64_t micros) override;

private:
    std::mutex mutex;
    int64_t monotonicMicros = 0;
    int64_t wallMicros = 0;
    int64_t offsetMicros = 0;
    uint64_t uptimeMicros = 0;
};

}  // namespace engine
