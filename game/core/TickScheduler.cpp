// The clock's tables, its tick, its conversions, its state text and its coroutine helpers.
#include "game/core/TickScheduler.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/CallbackGuard.h"
#include "engine/runtime/Time.h"
#include "game/characters/Character.h"
#include "game/characters/TriggerContactHelper.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/SceneInstance.h"
#include "game/core/WaitForNextTick.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewManager.h"
#include "game/objects/ThresholdCounter.h"
#include "game/online/NetSessionManager.h"

namespace game {

// Runs the simulation clock. Callers fill pending tables through the queueing methods, and Tick
// moves those entries into the working tables at fixed points, so work queued from inside a
// running action or handler does not change the list being walked. Actions, global steps and
// handlers go through Guarded, which keeps a throw from ending the tick. The engine's fixed step
// drives Tick outside a session and the session drives it inside one. Awake has to come first,
// since it reads the tick length and empties the tables. The cached state text and the coroutine
// waits follow the counter that Tick advances.
engine::Ref<TickScheduler> TickScheduler::Instance;

void TickScheduler::Reflect(engine::Reflector<TickScheduler>& v) {
    v.field("paused", &TickScheduler::paused)
        .field("isMain", &TickScheduler::isMain)
        .field("networkGate", &TickScheduler::networkGate);
}

void TickScheduler::Awake() {
    // A secondary clock stays out of the shared reference, so the tick waits, which read Instance,
    // keep following the main one.
    if (isMain) {
        PublishInstance(Instance, this, "game.TickScheduler");
    }
    tickSeconds = engine::Time::get_fixedDeltaTime();
    // Whatever was queued or registered before this point is dropped, so callers must wait until
    // the clock is awake. The tick counter is left alone here.
    pendingActions.clear();
    pendingLateActions.clear();
    currentActions.clear();
    currentLateActions.clear();
    handlers.clear();
    pendingOps.clear();
    pendingRemovals = 0;
    coroutineOwners.clear();
}

void TickScheduler::FixedUpdate() {
    if (networkGate) {
        engine::CheckNotNull(NetSessionManager::Instance, "NetSessionManager.Instance");
        // This test comes before the pause test: in a session the fixed step does nothing at all,
        // paused or not, because the session calls Tick itself.
        if (NetSessionManager::Instance->inSession) {
            return;
        }
    }
    if (!paused) {
        Tick();
    }
}

void TickScheduler::Register(std::string_view key, const TickHandler& handler) {
    pendingOps[std::string(key)].emplace_back(true, handler);
}

void TickScheduler::Unregister(std::string_view key, const TickHandler& handler) {
    pendingOps[std::string(key)].emplace_back(false, handler);
    // Counts queued removals so that IsRemovalPending can skip its scan in the usual tick without
    // one.
    ++pendingRemovals;
}

void TickScheduler::RunNextTick(std::string_view key, const TickAction& action) {
    pendingActions[std::string(key)].push_back(action);
}

void TickScheduler::RunNextTickLate(std::string_view key, const TickAction& action) {
    pendingLateActions[std::string(key)].push_back(action);
}

void TickScheduler::Tick() {
    if (networkGate) {
        engine::CheckNotNull(NetSessionManager::Instance, "NetSessionManager.Instance");
        const NetSessionManager& session = *NetSessionManager::Instance;
        // The limit itself may still be simulated: with frameLimit 10, tick 10 runs and the
        // counter becomes 11, then calls return here without touching the queues until the limit
        // rises.
        if (session.inSession && currentTick > session.frameLimit) {
            return;
        }
    }
    // Both tables are promoted before either phase runs. A late action queued by a first-phase
    // action therefore waits for the next tick instead of slipping into this one.
    Promote(pendingActions, currentActions);
    Promote(pendingLateActions, currentLateActions);
    RunActions(currentActions);
    RunActions(currentLateActions);
    if (isMain) {
        RunGlobalSteps();
    }
    // Coming after the actions and global steps, this lets a handler they registered run in the
    // same tick. One registered by a handler waits for the next tick's pass.
    ApplyPendingOps();
    for (const auto& [key, list] : handlers) {
        for (size_t i = 0; i < list.size(); ++i) {
            const TickHandler& handler = list[i];
            // A handler removed by an earlier handler of this tick is still in the table, since
            // removals are applied only at the next pass; this check keeps it from being called
            // once more.
            if (IsRemovalPending(handler)) {
                continue;
            }
            const float seconds = tickSeconds;
            Guarded(key, [&handler, seconds] { handler(seconds); });
        }
    }
    // The counter moves last, so everything above reads the number of the tick being simulated.
    // During tick 7 all steps see 7, and a WaitForNextTick built then targets 8.
    currentTick = engine::WrapAdd(currentTick, 1);
}

void TickScheduler::Promote(ActionTable& pending, ActionTable& current) {
    for (auto& [key, actions] : pending) {
        std::vector<TickAction>& target = current[key];
        target.insert(target.end(), actions.begin(), actions.end());
    }
    pending.clear();
}

void TickScheduler::RunActions(ActionTable& current) {
    // Each action leaves its table before it runs, so a throw can never make it run again; actions
    // queued meanwhile land in the pending tables and wait for the next tick.
    ActionTable running;
    running.swap(current);
    for (auto& [key, actions] : running) {
        for (TickAction& action : actions) {
            const TickAction taken = std::move(action);
            Guarded(key, [&taken] { taken(); });
        }
    }
}

void TickScheduler::RunGlobalSteps() {
    // Each global step has its own guard and key, so a failure among the animators still lets the
    // queued input and the decay run.
    Guarded("TickScheduler.StepAnimators", [this] {
        ForEachWorldComponent<engine::Animator>(
            [this](const engine::Ref<engine::Animator>& animator) { StepAnimator(animator); }, false);
    });
    Guarded("TickScheduler.ApplyQueuedInputs", [this] {
        engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
        PlayerSlotManager::Instance->ApplyQueuedInputs(currentTick);
    });
    Guarded("TickScheduler.DecayStep", [this] {
        engine::CheckNotNull(ThresholdCounter::Instance, "ThresholdCounter.Instance");
        ThresholdCounter::Instance->DecayStep(tickSeconds);
    });
}

void TickScheduler::ApplyPendingOps() {
    OpTable ops;
    // Working on a swapped-out table leaves pendingOps empty, which is why the removal count can
    // be zeroed with it.
    ops.swap(pendingOps);
    pendingRemovals = 0;
    for (auto& [key, list] : ops) {
        // Changes of one key apply in the order they were queued: adding and then removing a new
        // handler leaves nothing, while removing and then adding moves it to the end of its key's
        // list.
        for (TickHandlerOp& op : list) {
            if (op.add) {
                handlers[key].push_back(std::move(op.handler));
                continue;
            }
            const auto found = handlers.find(key);
            if (found == handlers.end()) {
                continue;
            }
            std::vector<TickHandler>& registered = found->second;
            for (auto it = registered.begin(); it != registered.end(); ++it) {
                if (*it == op.handler) {
                    // One removal takes out one entry, the first equal one, so a handler
                    // registered twice needs two removals. The loop must stop here because erase
                    // invalidates the iterator.
                    registered.erase(it);
                    break;
                }
            }
            if (registered.empty()) {
                handlers.erase(found);
            }
        }
    }
}

bool TickScheduler::IsRemovalPending(const TickHandler& handler) const {
    if (pendingRemovals == 0) {
        return false;
    }
    for (const auto& [key, list] : pendingOps) {
        for (const TickHandlerOp& op : list) {
            if (!op.add && op.handler == handler) {
                return true;
            }
        }
    }
    return false;
}

void TickScheduler::Guarded(const std::string& key, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        // The insert succeeds only for a key not seen before, which limits the log to one entry.
        // Actions and handlers share this set, so a key that failed in one phase is also quiet in
        // the others.
        if (failedKeys.insert(key).second) {
            engine::EngineLog(
                engine::EngineLogKind::Exception,
                engine::FormatCallbackException(*this, "Tick", error) + " for key '" + key + "'");
        }
    } catch (...) {
        if (failedKeys.insert(key).second) {
            engine::EngineLog(
                engine::EngineLogKind::Exception,
                engine::FormatCallbackException(*this, "Tick", std::runtime_error("unknown exception")) +
                    " for key '" + key + "'");
        }
    }
}

void TickScheduler::Reset(int32_t startTick, int32_t seed) {
    currentTick = startTick;
    // Marking the empty text as already built for startTick makes BuildStateText return it until
    // the counter moves on.
    cachedStateTick = startTick;
    cachedStateText.clear();
    Character::ResetStaticState();
    TriggerContactHelper::ResetStatics();
    FixedMath::InitRandom(seed);
    // Codes queued for ticks before the restart could never be applied.
    if (PlayerSlotManager::Instance) {
        PlayerSlotManager::Instance->DropQueuedBefore(startTick);
    }
}

int32_t TickScheduler::SecondsToTicks(float seconds) const noexcept {
    if (tickMilliseconds == 0) {
        return 0;
    }
    const float milliseconds = seconds * 1000.0f;
    // Truncates twice: 0.25 s is 250 ms, and 250 / 20 gives 12 ticks, not 12.5.
    return engine::TruncToInt32(milliseconds) / tickMilliseconds;
}

// Keeps the fraction that SecondsToTicks drops: at 0.02 s per tick, 0.25 s gives 12500, meaning
// 12.5 ticks.
int32_t TickScheduler::SecondsToFixedTicks(float seconds) const noexcept {
    const float ticks = seconds / tickSeconds;
    const float thousandths = ticks * 1000.0f;
    return engine::TruncToInt32(thousandths);
}

float TickScheduler::TicksToSeconds(int32_t ticks) const noexcept {
    return static_cast<float>(ticks) * tickSeconds;
}

// Reverses SecondsToFixedTicks up to rounding: 12500 x 0.02 is 250, and dividing by 1000 gives
// 0.25 s.
float TickScheduler::FixedTicksToSeconds(int32_t thousandths) const noexcept {
    const float seconds = static_cast<float>(thousandths) * tickSeconds;
    return seconds / 1000.0f;
}

std::string TickScheduler::BuildStateText() {
    // Later calls in the same tick get the first text back, even if a character has moved in
    // between. The initial mark of -1 differs from tick 0, so the first call builds.
    if (cachedStateTick == currentTick) {
        return cachedStateText;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    std::vector<engine::Ref<Character>> characters;
    CommonUtils::CollectComponentsRecursive<Character>(GameRoot::Instance->get_transform(), characters,
                                                       false);
    std::string text;
    for (const engine::Ref<Character>& character : characters) {
        const engine::Vector3 at = CommonUtils::RoundVector3(character->get_transform()->get_position());
        text +=
            engine::NumberText::FormatFixed(at.x, 2) + "," + engine::NumberText::FormatFixed(at.y, 2) + "\n";
    }
    text += engine::NumberText::Format(FixedMath::get_randomRangeCalls()) + "/" +
            engine::NumberText::Format(FixedMath::get_randomIntCalls());
    cachedStateText = text;
    cachedStateTick = currentTick;
    return text;
}

engine::Coroutine TickScheduler::StartCoroutineOn(engine::Routine routine,
                                                  const engine::Ref<engine::MonoBehaviour>& owner) {
    if (owner) {
        // emplace leaves an existing entry untouched, so the old one is erased first to let the
        // latest owner win. The entry is also made before the routine is moved away below.
        coroutineOwners.erase(routine);
        coroutineOwners.emplace(routine, owner);
        return owner->StartCoroutine(std::move(routine));
    }
    return StartCoroutine(std::move(routine));
}

void TickScheduler::StopCoroutineOn(const engine::Routine& routine) {
    const auto found = coroutineOwners.find(routine);
    if (found == coroutineOwners.end()) {
        StopCoroutine(routine);
        return;
    }
    // Copied out because the erase on the next step destroys the reference held by the map.
    const engine::Ref<engine::MonoBehaviour> owner = found->second;
    coroutineOwners.erase(found);
    if (owner) {
        owner->StopCoroutine(routine);
    }
}

// The parameters are taken by value because the routine's body runs after this call has returned,
// when references to the caller's objects could dangle.
engine::Routine TickScheduler::AfterCurrentAnimation(engine::Ref<engine::Animator> animator,
                                                     TickAction action, bool realtime) {
    co_yield WaitForNextTick();
    co_yield WaitForNextTick();
    // Read only after both waits, so the length belongs to the state the animator is in by then,
    // not to the one at the call.
    const float length = CommonUtils::GetCurrentStateLength(animator, 0);
    if (realtime) {
        co_yield engine::WaitForSecondsRealtime(length);
    } else {
        co_yield engine::WaitForSeconds(length);
    }
    if (action) {
        action();
    }
}

engine::Routine TickScheduler::InvokeNextTick(TickAction action) {
    co_yield WaitForNextTick();
    if (action) {
        action();
    }
}

void TickScheduler::StepAnimator(const engine::Ref<engine::Animator>& animator) {
    if (animator->get_gameObject()->get_activeInHierarchy()) {
        animator->Update(tickSeconds);
    }
}

// A missing game root or stage is skipped, but a missing manager raises. As each manager is
// checked only when its turn comes, the earlier roots have already been visited by then.
void TickScheduler::ForEachWorldRoot(
    const std::function<void(const engine::Ref<engine::GameObject>&, bool)>& visit, bool includeInactive) {
    if (GameRoot::Instance) {
        visit(GameRoot::Instance->get_gameObject(), includeInactive);
    }
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    const engine::Ref<StageController> stage = LevelManager::Instance->currentStage;
    if (stage) {
        visit(stage->get_gameObject(), includeInactive);
    }
    engine::CheckNotNull(LevelPreviewManager::Instance, "LevelPreviewManager.Instance");
    LevelPreviewManager::Instance->ForEachPreview([&visit](const engine::Ref<LevelPreviewCamera>& preview) {
        // Previews ignore the caller's includeInactive and pass false.
        visit(preview->get_gameObject(), false);
    });
}

}  // namespace game
