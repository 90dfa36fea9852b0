// TickScheduler: the simulation clock: one-shot actions and keyed tick handlers in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Text.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Routine.h"
#include "game/core/CommonUtils.h"
#include "game/core/TickHandlerOp.h"

namespace engine {
class Animator;
}

namespace game {

/// The clock advances by one tick per engine fixed step (unless paused) or, during an online session,
/// only when the session calls `Tick`. One tick runs, in order: the online gate; the one-shot actions
/// queued for it (first phase, then second phase, each in key order); on the main clock the animators
/// of the world, the queued player input and the meter's decay; the registration changes queued before
/// the handler phase; every handler in ascending key order (registration order within a key); the
/// counter increment. Keys order by `OrdinalLess`. A throwing action or handler is logged once per key
/// and the tick goes on. Main thread only.
class TickScheduler : public engine::MonoBehaviour {
    ENGINE_TYPE(TickScheduler, engine::MonoBehaviour, "Core.TickScheduler")

public:
    /// The main clock (the scheduler whose `isMain` is on, set when it wakes).
    static engine::Ref<TickScheduler> Instance;

    /// While set, the engine's fixed step does not advance the clock (`Tick` still does).
    bool paused = false;
    /// The shared instance, which also runs the global per-tick steps.
    bool isMain = true;
    /// The online session may hold the clock and drive it itself.
    bool networkGate = true;

    static void Reflect(engine::Reflector<TickScheduler>& v);

    void Awake() override;
    void FixedUpdate() override;

    /// The number of the tick the next `Tick` simulates.
    int32_t get_CurrentTick() const noexcept { return currentTick; }
    /// The tick length in seconds (the engine's fixed step, read when the clock wakes).
    float get_TickSeconds() const noexcept { return tickSeconds; }
    /// The tick length in whole milliseconds (20).
    int32_t get_TickMilliseconds() const noexcept { return tickMilliseconds; }

    /// Queues `handler` under `key`; it runs from the next applying step on (still this tick when queued
    /// before the handler phase).
    void Register(std::string_view key, const TickHandler& handler);
    /// Queues the removal of `handler` from `key`; from now on it is skipped.
    void Unregister(std::string_view key, const TickHandler& handler);
    /// Runs `action` once at the start of the next tick, in the first phase, in key order.
    void RunNextTick(std::string_view key, const TickAction& action);
    /// The same in the second phase, after every first-phase action.
    void RunNextTickLate(std::string_view key, const TickAction& action);

    /// Simulates one tick (see the class comment).
    void Tick();
    /// Restarts the clock for a session: the counter at `startTick`, the state text empty until the next
    /// tick completes, the characters' and contact helpers' statics cleared, the generator reseeded.
    void Reset(int32_t startTick, int32_t seed);

    /// Whole ticks in `seconds`: (int)(seconds x 1000) / milliseconds per tick, toward zero; 0 when the
    /// tick has 0 ms.
    int32_t SecondsToTicks(float seconds) const noexcept;
    /// Thousandths of ticks in `seconds`: (int)((seconds / tick seconds) x 1000).
    int32_t SecondsToFixedTicks(float seconds) const noexcept;
    /// ticks x tick seconds.
    float TicksToSeconds(int32_t ticks) const noexcept;
    /// (thousandths x tick seconds) / 1000.
    float FixedTicksToSeconds(int32_t thousandths) const noexcept;

    /// The world's state text for the current tick (built once per tick): one line per character under
    /// the game root, "x,y" of its position rounded to two decimals, then the generator's counters
    /// "rangeCalls/intCalls". Peers compare it; "" right after `Reset`.
    std::string BuildStateText();

    /// Starts `routine` on `owner` (remembered for `StopCoroutineOn`), or on this clock when `owner` is
    /// null or dead.
    engine::Coroutine StartCoroutineOn(engine::Routine routine,
                                       const engine::Ref<engine::MonoBehaviour>& owner);
    /// Stops a routine started by `StartCoroutineOn` where it was started.
    void StopCoroutineOn(const engine::Routine& routine);
    /// An unstarted routine: two ticks, then the length of the animator's current state on layer 0
    /// (real seconds when `realtime`, else scaled ones), then `action` (when not null).
    static engine::Routine AfterCurrentAnimation(engine::Ref<engine::Animator> animator, TickAction action,
                                                 bool realtime);
    /// An unstarted routine that calls `action` once the next tick has passed.
    static engine::Routine InvokeNextTick(TickAction action);

    /// Advances `animator` by one tick length when its object is active in the hierarchy.
    void StepAnimator(const engine::Ref<engine::Animator>& animator);

    /// Calls `callback` with the T components of the world, in this order: under the game root's object
    /// (when there is a game root), under the loaded stage's object (when one is loaded), and under each
    /// loaded preview's camera object (inactive children skipped there). Collection follows
    /// `CommonUtils::CollectComponentsInChildren`. Raises `NullReferenceError` without a level manager or
    /// preview manager.
    template <typename T>
    void ForEachWorldComponent(const std::function<void(const engine::Ref<T>&)>& callback,
                               bool includeInactive) {
        ForEachWorldRoot(
            [&callback](const engine::Ref<engine::GameObject>& root, bool inactiveToo) {
                CommonUtils::CollectComponentsInChildren<T>(root, callback, inactiveToo);
            },
            includeInactive);
    }

private:
    using ActionTable = std::map<std::string, std::vector<TickAction>, engine::OrdinalLessCompare>;
    using HandlerTable = std::map<std::string, std::vector<TickHandler>, engine::OrdinalLessCompare>;
    using OpTable = std::map<std::string, std::vector<TickHandlerOp>, engine::OrdinalLessCompare>;

    struct RoutineHash {
        size_t operator()(const engine::Routine& routine) const noexcept { return routine.Hash(); }
    };

    void ForEachWorldRoot(const std::function<void(const engine::Ref<engine::GameObject>&, bool)>& visit,
                          bool includeInactive);
    static void Promote(ActionTable& pending, ActionTable& current);
    void RunActions(ActionTable& current);
    void RunGlobalSteps();
    void ApplyPendingOps();
    bool IsRemovalPending(const TickHandler& handler) const;
    /// Runs `body`; a throw is logged (the first time for `key`) and swallowed.
    void Guarded(const std::string& key, const std::function<void()>& body);

    int32_t currentTick = 0;
    float tickSeconds = 0.02f;
    int32_t tickMilliseconds = 20;
    int32_t ticksPerSecond = 50;
    ActionTable pendingActions;
    ActionTable pendingLateActions;
    ActionTable currentActions;
    ActionTable currentLateActions;
    HandlerTable handlers;
    OpTable pendingOps;
    int32_t pendingRemovals = 0;
    // Looked up by routine identity, never walked.
    std::unordered_map<engine::Routine, engine::Ref<engine::MonoBehaviour>, RoutineHash> coroutineOwners;
    std::string cachedStateText;
    int32_t cachedStateTick = -1;
    std::set<std::string, engine::OrdinalLessCompare> failedKeys;
};

}  // namespace game
