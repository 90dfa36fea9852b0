// Every time source of the process behind one replaceable clock, so tests can pin time.
#pragma once

#include <cstdint>

#include "engine/base/DateTime.h"

namespace engine {

/// What a clock provides. The system clock reads the operating system; tests install a `ScriptedClock`.
/// Implementations are called from any thread.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    /// Microseconds since an arbitrary start; never decreases.
    virtual int64_t MonotonicMicros() = 0;
    /// Wall-clock microseconds since 1970-01-01 00:00 UTC.
    virtual int64_t UnixMicros() = 0;
    /// Local time minus UTC at the wall-clock instant `unixMicros`, in microseconds.
    virtual int64_t LocalOffsetMicros(int64_t unixMicros) = 0;
    /// Milliseconds since the machine started, wrapping at 2^32.
    virtual uint32_t UptimeMillis32() = 0;
    /// Blocks for `micros` microseconds (a scripted clock advances instead).
    virtual void SleepMicros(int64_t micros) = 0;
};

class Clock {
public:
    /// The current source's monotonic microseconds.
    static int64_t MonotonicMicros();
    /// Wall-clock microseconds since the Unix epoch.
    static int64_t UnixMicros();
    /// The local date-time now (kind Local).
    static DateTime LocalNow();
    /// The UTC date-time now (kind Utc).
    static DateTime UtcNow();
    /// Milliseconds since boot, wrapping (the runtime's tick count).
    static uint32_t UptimeMillis32();
    /// 100-ns intervals since 1601-01-01 00:00 UTC.
    static int64_t FileTimeUtcNow();
    /// Local time now in 100-ns ticks since 0001-01-01 (`LocalNow().get_Ticks()`).
    static int64_t Ticks100nsNow();

    /// Installs `source` for the whole process (null restores the system clock) and returns the
    /// previous one (null when it was the system clock). The caller keeps `source` alive until it is
    /// replaced; statics resets restore the system clock.
    static ClockSource* SetSource(ClockSource* source);
    /// The source in use.
    static ClockSource& get_Source();

    /// Installs a source for a scope and puts the previous one back at its end.
    class ScopedSource {
    public:
        explicit ScopedSource(ClockSource& source) : previous(SetSource(&source)) {}
        ~ScopedSource() { SetSource(previous); }
        ScopedSource(const ScopedSource&) = delete;
        ScopedSource& operator=(const ScopedSource&) = delete;

    private:
        ClockSource* previous;
    };
};

}  // namespace engine
