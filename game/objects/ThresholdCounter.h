// ThresholdCounter: the meter of successful attacking; here, its per-tick decay, the loss when a player
// is damaged and the score hold.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// A component of the game scene; `Instance` is set when it wakes. The main clock calls `DecayStep`
/// every tick. Level i covers the values above thresholds[i - 1] (above 0 for level 0) up to
/// thresholds[i]; `thresholds` holds at least one value and `decayRates` as many.
class ThresholdCounter : public engine::MonoBehaviour {
    ENGINE_TYPE(ThresholdCounter, engine::MonoBehaviour, "Objects.ThresholdCounter")

public:
    static engine::Ref<ThresholdCounter> Instance;

    float meterValue = 0.0f;
    int32_t meterLevel = 0;
    int32_t hitScore = 0;
    /// Seconds after a player was damaged before the score falls back to 0 unless a hit lands.
    float holdSeconds = 2.0f;
    int32_t holdTicks = 0;
    int32_t holdCounter = 0;
    /// Fraction of the meter value lost when a player takes damage.
    float damageLoss = 0.8f;
    std::vector<float> thresholds;
    std::vector<float> decayRates;
    /// The meter gains since the stage started.
    float stageGain = 0.0f;

    static void Reflect(engine::Reflector<ThresholdCounter>& v);

    void Awake() override;
    /// One tick of decay: the value drops by its level's rate times `seconds`, never below the bottom of
    /// that level; a running hold advances and, when it runs out, resets the score.
    void DecayStep(float seconds);
    /// Recomputes `meterLevel` from the value; it rises at once and drops only with `allowDrop`.
    void UpdateLevel(bool notify, bool allowDrop);
    /// A player took damage: the value loses `damageLoss` of itself (its level may drop) and the score
    /// hold starts.
    void OnPlayerDamaged();
    /// Starts the score hold unless one runs.
    void StartHold() noexcept {
        if (holdCounter >= holdTicks) {
            holdCounter = 0;
        }
    }
    /// The hit score back to 0.
    void ResetScore();
    /// The meter gains since the stage started.
    float get_Total() const noexcept { return stageGain; }
    void ResetTotal() noexcept { stageGain = 0.0f; }
};

}  // namespace game
