// The scripted clock's state changes, each under its lock.
#include "engine/base/ScriptedClock.h"

#include "engine/base/Exception.h"

namespace engine {

// Keeps separate monotonic, wall and uptime counters in microseconds, which Advance moves together
// while the setters change one value alone. Each access takes the mutex.
void ScriptedClock::Advance(int64_t micros) {
    if (micros < 0) {
        throw ArgumentOutOfRangeError("ScriptedClock::Advance: " + std::to_string(micros) + " is negative");
    }
    std::lock_guard<std::mutex> lock(mutex);
    monotonicMicros += micros;
    wallMicros += micros;
    uptimeMicros += static_cast<uint64_t>(micros);
}

void ScriptedClock::set_UnixMicros(int64_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    wallMicros = value;
}

void ScriptedClock::set_LocalOffsetMinutes(int32_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    // The cast comes before the multiplication because 480 minutes already make 28,800,000,000
    // microseconds, beyond 32 bits.
    offsetMicros = static_cast<int64_t>(value) * 60'000'000;
}

void ScriptedClock::set_UptimeMillis(uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    uptimeMicros = static_cast<uint64_t>(value) * 1000;
}

int64_t ScriptedClock::MonotonicMicros() {
    std::lock_guard<std::mutex> lock(mutex);
    return monotonicMicros;
}

int64_t ScriptedClock::UnixMicros() {
    std::lock_guard<std::mutex> lock(mutex);
    return wallMicros;
}

int64_t ScriptedClock::LocalOffsetMicros(int64_t) {
    std::lock_guard<std::mutex> lock(mutex);
    return offsetMicros;
}

uint32_t ScriptedClock::UptimeMillis32() {
    std::lock_guard<std::mutex> lock(mutex);
    // The cast keeps the low 32 bits, so one millisecond after 4294967295 the result is 0.
    return static_cast<uint32_t>(uptimeMicros / 1000);
}

void ScriptedClock::SleepMicros(int64_t micros) {
    // Zero and negative sleeps do nothing, whereas Advance would throw on a negative one. Advance
    // takes the lock itself, and the mutex is not recursive, so it must not be held here.
    if (micros > 0) {
        Advance(micros);
    }
}

}  // namespace engine
