// The plain yield instructions a routine can `co_yield`: timed waits and the fixed-step and end-of-frame
// waits.
#pragma once

namespace engine {

/// Resumes on the first frame whose scaled `Time.time` is at or past the yield time plus `seconds`, and
/// never in the frame of the yield (0 or less: the next frame).
struct WaitForSeconds {
    explicit WaitForSeconds(float s) noexcept : seconds(s) {}
    float seconds;
};

/// The same on the real-time clock (`Time.realtimeSinceStartup`).
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) noexcept : seconds(s) {}
    float seconds;
};

/// Resumes right after the next fixed step's `FixedUpdate` calls (after the current step's when yielded
/// inside one).
struct WaitForFixedUpdate {};

/// Resumes in the frame's last phase, after rendering (the next frame's when yielded there).
struct WaitForEndOfFrame {};

}  // namespace engine
