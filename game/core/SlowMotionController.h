// SlowMotionController: the time factor of the animated world: timed entries, global slow motion, pause.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// A timed slow-motion entry: seconds and factor.
struct SlowMotionEntry {
    float duration = 0.0f;
    float factor = 1.0f;

    SlowMotionEntry(float entryDuration, float entryFactor) noexcept
        : duration(entryDuration), factor(entryFactor) {}
};

/// The three sources of the factor; each writes its factor into the speed modifiers under its own
/// member name.
ENUM_TABLE(SlowMotionLayer, (Pause, 0), (GlobalSlowMotion, 1), (TimedEntries, 2))

/// The game root carries one (it also reaches the loaded stage's animators); preview roots get their own.
/// Deterministic code multiplies its per-tick amounts by `get_CurrentFactor`; the same factor goes to
/// every `AnimatorSpeedModifiers` under the controller's object. Pause wins over global slow motion,
/// which wins over the timed entries. Timed entries run out on the tick clock, the same on every peer.
class SlowMotionController : public engine::MonoBehaviour {
    ENGINE_TYPE(SlowMotionController, engine::MonoBehaviour, "Core.SlowMotionController")

public:
    /// The factor of global slow motion.
    static constexpr float globalSlowFactor = 0.1f;

    /// Each entry already stacked multiplies a new entry's duration by this.
    float nestShrink = 0.5f;

    static void Reflect(engine::Reflector<SlowMotionController>& v);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// 1 at normal speed, 0 while paused.
    float get_CurrentFactor() const noexcept { return currentFactor; }
    bool get_IsPaused() const noexcept { return isPaused; }
    /// Pushes an entry of `duration` seconds (shrunk by `nestShrink` per entry already stacked) and
    /// `factor`; it is in force at once. The top's tick count is not restarted.
    void Push(float duration, float factor);
    /// Switches global slow motion on or off.
    void SetGlobal(bool on);
    /// Stops the animated world and drops every timed entry; nothing during an online session.
    void Pause();
    /// Ends pause and drops every timed entry; nothing during an online session.
    void Resume();
    /// Recomputes the factor: 0 when paused, else 0.1 with global slow motion, else the top entry's, else 1.
    void UpdateFactor();
    /// Writes the current factor under `key` into every speed modifier component on this object and its
    /// active descendants (and under the loaded stage for the game root's controller).
    void ApplyModifier(std::string_view key);
    /// Removes `key` from the same components.
    void RemoveModifier(std::string_view key);
    /// Counts the top entry's ticks and pops it when its duration has passed.
    void OnTick(float seconds);
    /// The entries stacked, bottom first.
    const std::vector<SlowMotionEntry>& get_Entries() const noexcept { return entries; }

private:
    template <typename F>
    void ForEachModifiers(const F& visit);

    std::vector<SlowMotionEntry> entries;
    int32_t topTicks = 0;
    bool isPaused = false;
    bool globalSlow = false;
    float currentFactor = 1.0f;
    std::string key;
};

}  // namespace game
