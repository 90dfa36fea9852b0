// Time: the frame clock in integer microseconds, read by game code as float seconds.
#pragma once

#include <cstdint>

namespace engine {

class Player;

/// Process-wide, main thread only. The player advances it at each frame's start and around each fixed
/// step; inside a fixed step `time` and `deltaTime` read the fixed clock.
class Time {
public:
    /// Scaled seconds since the player started (`fixedTime` inside a fixed step).
    static float get_time();
    /// This frame's scaled seconds: the real delta capped by `maxDeltaTime`, times `timeScale`
    /// (`fixedDeltaTime` inside a fixed step).
    static float get_deltaTime();
    /// Seconds since the player started, capped per frame but not scaled.
    static float get_unscaledTime();
    /// This frame's capped, unscaled seconds.
    static float get_unscaledDeltaTime();
    /// The fixed step's length in seconds (0.02 by default, the project setting); a value that is not
    /// positive and finite, or below a microsecond, raises `ArgumentOutOfRangeError`.
    static float get_fixedDeltaTime();
    static void set_fixedDeltaTime(float value);
    /// The fixed clock: the steps run so far, the current one included, times `fixedDeltaTime`.
    static float get_fixedTime();
    /// Factor from real to scaled time (1, at most 100); a negative, larger or non-finite value raises
    /// `ArgumentOutOfRangeError`.
    static float get_timeScale();
    static void set_timeScale(float value);
    /// The longest real delta one frame counts, in seconds (0.3333); a value that is not positive and
    /// finite raises `ArgumentOutOfRangeError`.
    static float get_maxDeltaTime();
    static void set_maxDeltaTime(float value);
    /// Frames begun since the player started (1 during the first frame).
    static int32_t get_frameCount();
    /// Real seconds since the player started: the sum of the frames' real deltas, uncapped.
    static float get_realtimeSinceStartup();
    /// Scaled seconds since the last scene activation (`time` before any); 0 in the fixed steps of the
    /// activation frame that come before it on the fixed clock, never below 0.
    static float get_timeSinceLevelLoad();
    /// True while the player runs a fixed step.
    static bool get_inFixedTimeStep();

    /// The same clocks in microseconds (frame values, never the fixed clock).
    static int64_t get_timeMicros();
    static int64_t get_unscaledTimeMicros();
    static int64_t get_fixedTimeMicros();
    static int64_t get_fixedDeltaMicros();
    static int64_t get_realtimeMicros();

    /// Seconds to whole microseconds, rounded to nearest; NaN and negative values give 0, huge ones
    /// saturate.
    static int64_t SecondsToMicros(double seconds) noexcept;

    /// A scene became active: `timeSinceLevelLoad` counts from now (the scene module calls this).
    static void MarkLevelLoaded();

    /// Back to the defaults: every clock at zero, fixed step 0.02 s, scale 1, maximum delta 0.3333 s.
    static void Reset();

private:
    friend class Player;

    /// Zeroes the clocks, keeping the settings (a new player).
    static void RestartClocks();
    /// Phase 1: counts the frame and advances the clocks by `realMicros` (capped and scaled).
    static void BeginFrame(int64_t realMicros);
    /// Around each fixed step: advances the fixed clock by one step and marks the step.
    static void BeginFixedStep();
    static void EndFixedStep();
    /// The scaled microseconds this frame added.
    static int64_t get_deltaMicros();
};

}  // namespace engine
