// CommonUtils: the game's static helpers: rounding, messages by name, component collection, vector
// forms, scene-graph and animator helpers, categorised log lines and traces, downloads and hashing.
#pragma once

namespace game {

/// Main thread only unless a member says otherwise.
class CommonUtils {
public:
    /// v rounded to two decimals in double, ties toward zero (0.125 gives 0.12, -0.125 gives -0.12);
    /// infinities pass unchanged.
    static float Round2Decimals(float v) noexcept;
};

}  // namespace game
