// PlayStatsTracker: statistics of the current stage: named timers, named counters and two-level sums.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Text.h"
#include "engine/object/MonoBehaviour.h"
#include "game/data/JsonObject.h"

namespace game {

/// A component of the main scene; `Instance` is set when it wakes. The stage start restarts the level
/// timer and clears the counters and sums; the vitals count deaths (`IncrementCounter` with the dead
/// unit's name) and add up the damage players take (`AddNestedValue` with the player's and the
/// attacker's names); the level completion reads them for the result. Timers run on unscaled time.
/// Nothing is written to disk. Main thread only.
class PlayStatsTracker : public engine::MonoBehaviour {
    ENGINE_TYPE(PlayStatsTracker, engine::MonoBehaviour, "Data.PlayStatsTracker")

public:
    static engine::Ref<PlayStatsTracker> Instance;
    /// The timer of the running level.
    static constexpr std::string_view kLevelTimerName = "level";

    /// Start time (unscaled seconds) per timer name.
    std::map<std::string, float, engine::OrdinalLessCompare> timers;
    /// Name -> int text; never reset by the game.
    std::shared_ptr<JsonObject> spareCounters;
    /// Name -> int text.
    std::shared_ptr<JsonObject> counters;
    /// Name -> (second name -> float text).
    std::shared_ptr<JsonObject> nestedSums;

    /// Publishes the instance and starts with no timers, counters or sums.
    void Awake() override;

    /// Starts the timer `name` now, restarting it when it runs.
    void StartTimer(std::string_view name);
    /// Unscaled seconds since the timer started; 0 for one never started. The timer keeps running.
    float GetTimerElapsed(std::string_view name) const;
    /// Adds one to the counter `name` (absent counts as 0).
    void IncrementCounter(std::string_view name);
    /// The counter's value; 0 when absent, and nothing is inserted.
    int32_t GetCounter(std::string_view name) const;
    void ResetCounters();
    /// Adds `amount` to the sum of (`name`, `second`), absent ones starting at 0.
    void AddNestedValue(std::string_view name, std::string_view second, float amount);
    /// The total of every sum under `name`, in their order; 0 when absent.
    float GetNestedSum(std::string_view name) const;
    /// The sum of (`name`, `second`); 0 when either is absent.
    float GetNestedValue(std::string_view name, std::string_view second) const;
    void ResetNestedCounters();
    /// Adds `amount` to the spare counter `name` (absent counts as 0).
    void AddToSpareCounter(std::string_view name, int32_t amount);
    /// The spare counter's value; reading an absent one inserts 0.
    int32_t GetSpareCounter(std::string_view name);
    void RemoveSpareCounter(std::string_view name);
};

}  // namespace game
