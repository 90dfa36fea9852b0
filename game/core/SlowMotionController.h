// SlowMotionController: the time factor of the animated world; here, pause and resume.
#pragma once

#include <vector>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// A timed slow-motion entry: seconds and factor.
struct SlowMotionEntry {
    float duration = 0.0f;
    float factor = 1.0f;
};

/// The game root carries one; deterministic code multiplies its per-tick amounts by
/// `get_CurrentFactor`. Pause wins over every other source of the factor.
class SlowMotionController : public engine::MonoBehaviour {
    ENGINE_TYPE(SlowMotionController, engine::MonoBehaviour, "Core.SlowMotionController")

public:
    /// The factor of global slow motion.
    static constexpr float globalSlowFactor = 0.1f;

    void Awake() override;

    /// 1 at normal speed, 0 while paused.
    float get_CurrentFactor() const noexcept { return currentFactor; }
    bool get_IsPaused() const noexcept { return isPaused; }
    /// Stops the animated world and drops every timed entry; nothing during an online session.
    void Pause();
    /// Ends pause and drops every timed entry; nothing during an online session.
    void Resume();
    /// Recomputes the factor: 0 when paused, else 0.1 with global slow motion, else the top entry's, else 1.
    void UpdateFactor();

private:
    std::vector<SlowMotionEntry> entries;
    bool isPaused = false;
    bool globalSlow = false;
    float currentFactor = 1.0f;
};

}  // namespace game
