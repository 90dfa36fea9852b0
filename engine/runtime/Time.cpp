// The frame clock: microsecond counters, settings and their float views.
#include "engine/runtime/Time.h"

#include <cmath>
#include <string>

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Keeps one process-wide set of clocks in whole microseconds and turns them into float seconds
// only when they are read, so float rounding does not build up from frame to frame. BeginFrame
// advances the real, unscaled and scaled clocks from one measured delta. BeginFixedStep moves the
// fixed clock and raises a flag that makes the time and deltaTime getters answer from it until
// EndFixedStep. The two step lengths are stored twice, in microseconds for the arithmetic and as
// the float the caller gave, so their setters must write both.
constexpr int64_t kDefaultFixedDelta = 20'000;
constexpr int64_t kDefaultMaxDelta = 333'300;

struct Clocks {
    int64_t time = 0;
    int64_t delta = 0;
    int64_t unscaledTime = 0;
    int64_t unscaledDelta = 0;
    int64_t fixedTime = 0;
    int64_t realtime = 0;
    int64_t levelLoad = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    int64_t fixedDelta = kDefaultFixedDelta;
    int64_t maxDelta = kDefaultMaxDelta;
    // Kept beside the microseconds so the getter hands back exactly the float that was set, with
    // no round trip through 20000.
    float fixedDeltaSeconds = 0.02f;
    float maxDeltaSeconds = 0.3333f;
    float timeScale = 1.0f;
};

Clocks& TheClocks() {
    static Clocks clocks;
    // A static initialiser runs once, so the reset hook is registered at first use and not again
    // on later calls.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.runtime.time", [] { Time::Reset(); });
        return true;
    }();
    (void)registered;
    return clocks;
}

float Seconds(int64_t micros) {
    // Divides as double because a float cannot hold every large integer: 16777217 micros would
    // become 16777216 before the division.
    return static_cast<float>(static_cast<double>(micros) / 1e6);
}

[[noreturn]] void RejectSetting(const char* setter, float value) {
    throw ArgumentOutOfRangeError(std::string("Time::") + setter + ": " + NumberText::FormatG7(value) +
                                  " is out of range");
}

}  // namespace

float Time::get_time() {
    const Clocks& c = TheClocks();
    return Seconds(c.inFixedStep ? c.fixedTime : c.time);
}

float Time::get_deltaTime() {
    const Clocks& c = TheClocks();
    return c.inFixedStep ? c.fixedDeltaSeconds : Seconds(c.delta);
}

float Time::get_unscaledTime() {
    return Seconds(TheClocks().unscaledTime);
}

float Time::get_unscaledDeltaTime() {
    return Seconds(TheClocks().unscaledDelta);
}

float Time::get_fixedDeltaTime() {
    return TheClocks().fixedDeltaSeconds;
}

void Time::set_fixedDeltaTime(float value) {
    // Converting first lets the check below refuse values too small to count: 0.0000004 s rounds
    // to 0 micros, and a zero step would leave the fixed clock standing still.
    const int64_t micros = SecondsToMicros(value);
    if (!std::isfinite(value) || value <= 0.0f || micros < 1) {
        RejectSetting("set_fixedDeltaTime", value);
    }
    Clocks& c = TheClocks();
    c.fixedDelta = micros;
    c.fixedDeltaSeconds = value;
}

float Time::get_fixedTime() {
    return Seconds(TheClocks().fixedTime);
}

namespace {
constexpr float kMaxTimeScale = 100.0f;
}  // namespace

float Time::get_timeScale() {
    return TheClocks().timeScale;
}

void Time::set_timeScale(float value) {
    // Above 100 a capped frame would ask for thousands of fixed steps and the accumulator could overflow.
    if (!std::isfinite(value) || value < 0.0f || value > kMaxTimeScale) {
        RejectSetting("set_timeScale", value);
    }
    TheClocks().timeScale = value;
}

float Time::get_maxDeltaTime() {
    return TheClocks().maxDeltaSeconds;
}

void Time::set_maxDeltaTime(float value) {
    const int64_t micros = SecondsToMicros(value);
    if (!std::isfinite(value) || value <= 0.0f || micros < 1) {
        RejectSetting("set_maxDeltaTime", value);
    }
    Clocks& c = TheClocks();
    c.maxDelta = micros;
    c.maxDeltaSeconds = value;
}

int32_t Time::get_frameCount() {
    // Keeps the low 31 bits, so after 2147483647 the count continues from 0 instead of turning
    // negative.
    return static_cast<int32_t>(TheClocks().frameCount & 0x7FFFFFFF);
}

float Time::get_realtimeSinceStartup() {
    return Seconds(TheClocks().realtime);
}

float Time::get_timeSinceLevelLoad() {
    const Clocks& c = TheClocks();
    // The activation stamps the frame clock; the fixed steps of that frame read the fixed clock, which
    // lags it by less than a step, and count from the activation too.
    const int64_t since = (c.inFixedStep ? c.fixedTime : c.time) - c.levelLoad;
    return Seconds(since > 0 ? since : 0);
}

bool Time::get_inFixedTimeStep() {
    return TheClocks().inFixedStep;
}

int64_t Time::get_timeMicros() {
    return TheClocks().time;
}

int64_t Time::get_unscaledTimeMicros() {
    return TheClocks().unscaledTime;
}

int64_t Time::get_fixedTimeMicros() {
    return TheClocks().fixedTime;
}

int64_t Time::get_fixedDeltaMicros() {
    return TheClocks().fixedDelta;
}

int64_t Time::get_realtimeMicros() {
    return TheClocks().realtime;
}

int64_t Time::get_deltaMicros() {
    return TheClocks().delta;
}

int64_t Time::SecondsToMicros(double seconds) noexcept {
    // Written as a negated comparison so that NaN, which compares false with everything, returns
    // here too.
    if (!(seconds > 0.0)) {
        return 0;
    }
    // Adding a half and flooring rounds to nearest: 0.0000016 s gives 1.6, then 2.1, then 2
    // micros.
    return TruncToInt64(std::floor(seconds * 1e6 + 0.5));
}

void Time::MarkLevelLoaded() {
    Clocks& c = TheClocks();
    c.levelLoad = c.time;
}

void Time::Reset() {
    TheClocks() = Clocks();
}

void Time::RestartClocks() {
    Clocks& c = TheClocks();
    // Starts from defaults and copies the settings back, so a clock added later restarts at zero
    // by itself, but a setting added later must be copied here or a restart loses it.
    Clocks fresh;
    fresh.fixedDelta = c.fixedDelta;
    fresh.fixedDeltaSeconds = c.fixedDeltaSeconds;
    fresh.maxDelta = c.maxDelta;
    fresh.maxDeltaSeconds = c.maxDeltaSeconds;
    fresh.timeScale = c.timeScale;
    c = fresh;
}

void Time::BeginFrame(int64_t realMicros) {
    Clocks& c = TheClocks();
    if (realMicros < 0) {
        realMicros = 0;
    }
    c.frameCount = WrapAdd64(c.frameCount, 1);
    c.realtime = WrapAdd64(c.realtime, realMicros);
    // Only the real-time clock has taken the full delta by now. With the default cap and a scale
    // of 0.5, a 500000 micro frame adds 500000 to realtime, 333300 to unscaledTime and 166650 to
    // time.
    const int64_t capped = realMicros < c.maxDelta ? realMicros : c.maxDelta;
    c.unscaledDelta = capped;
    c.unscaledTime = WrapAdd64(c.unscaledTime, capped);
    c.delta = TruncToInt64(std::floor(static_cast<double>(capped) * static_cast<double>(c.timeScale) + 0.5));
    c.time = WrapAdd64(c.time, c.delta);
}

void Time::BeginFixedStep() {
    Clocks& c = TheClocks();
    // Advances before the step's callbacks run, so the first default step reads 0.02 s and not 0.
    c.fixedTime = WrapAdd64(c.fixedTime, c.fixedDelta);
    c.inFixedStep = true;
}

void Time::EndFixedStep() {
    TheClocks().inFixedStep = false;
}

}  // namespace engine
