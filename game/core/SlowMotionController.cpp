// The slow-motion factor: timed entries on the tick, global slow motion, pause, and the speed modifiers.
#include "game/core/SlowMotionController.h"

#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"

namespace game {

namespace {

// Works out one speed factor from pause, global slow motion and a stack of timed entries, and
// writes it into the animators' speed modifiers. A change alters the state, has UpdateFactor
// recompute the factor, then adds or removes the modifier of its own layer. While the component is
// enabled, the tick scheduler drives OnTick, which ends the timed entries. Pause and Resume check
// the game root's session flag first and leave everything as it was during a session.
bool InNetSession() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return GameRoot::Instance->inNetSession;
}

std::string LayerKey(SlowMotionLayer layer) {
    return engine::EnumName(layer);
}

}  // namespace

void SlowMotionController::Reflect(engine::Reflector<SlowMotionController>& v) {
    v.field("nestShrink", &SlowMotionController::nestShrink);
}

void SlowMotionController::Awake() {
    entries.clear();
    // OnEnable and OnDisable both pass this key, so it has to be set before the first enable.
    key = ObjectUtil::ObjectKey(this);
}

void SlowMotionController::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(key, engine::MakeDelegate(this, &SlowMotionController::OnTick));
}

void SlowMotionController::OnDisable() {
    // Unlike in OnEnable, a missing scheduler is no error here: there is nothing left to
    // unregister from.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(key, engine::MakeDelegate(this, &SlowMotionController::OnTick));
    }
}

void SlowMotionController::Push(float duration, float factor) {
    float shrunk = duration;
    // With nestShrink at 0.5 and two entries already stacked, a 4 second push lasts 4 * 0.5 * 0.5
    // = 1 second.
    for (size_t i = 0; i < entries.size(); ++i) {
        shrunk *= nestShrink;
    }
    entries.emplace_back(shrunk, factor);
    // Must come before ApplyModifier, which writes currentFactor as it stands.
    UpdateFactor();
    ApplyModifier(LayerKey(SlowMotionLayer::TimedEntries));
}

void SlowMotionController::OnTick(float) {
    if (entries.empty()) {
        return;
    }
    topTicks = engine::WrapAdd(topTicks, 1);
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    // The count is raised before the test, so an entry worth 30 ticks, counted from 0, is popped
    // on its 30th tick.
    if (topTicks < TickScheduler::Instance->SecondsToTicks(entries.back().duration)) {
        return;
    }
    topTicks = 0;
    entries.pop_back();
    UpdateFactor();
    // All timed entries share one layer key, so the key is written again while an entry remains
    // and removed only with the last one.
    if (!entries.empty()) {
        ApplyModifier(LayerKey(SlowMotionLayer::TimedEntries));
    } else {
        RemoveModifier(LayerKey(SlowMotionLayer::TimedEntries));
    }
}

void SlowMotionController::SetGlobal(bool on) {
    globalSlow = on;
    UpdateFactor();
    if (on) {
        ApplyModifier(LayerKey(SlowMotionLayer::GlobalSlowMotion));
    } else {
        RemoveModifier(LayerKey(SlowMotionLayer::GlobalSlowMotion));
    }
}

void SlowMotionController::Pause() {
    if (InNetSession()) {
        return;
    }
    isPaused = true;
    entries.clear();
    // OnTick returns early on an empty stack and so would not remove this layer; it has to go
    // together with the entries.
    RemoveModifier(LayerKey(SlowMotionLayer::TimedEntries));
    UpdateFactor();
    ApplyModifier(LayerKey(SlowMotionLayer::Pause));
}

void SlowMotionController::Resume() {
    if (InNetSession()) {
        return;
    }
    isPaused = false;
    entries.clear();
    RemoveModifier(LayerKey(SlowMotionLayer::TimedEntries));
    UpdateFactor();
    RemoveModifier(LayerKey(SlowMotionLayer::Pause));
}

void SlowMotionController::UpdateFactor() {
    if (isPaused) {
        currentFactor = 0.0f;
    } else if (globalSlow) {
        currentFactor = globalSlowFactor;
    } else if (!entries.empty()) {
        currentFactor = entries.back().factor;
    } else {
        currentFactor = 1.0f;
    }
}

template <typename F>
void SlowMotionController::ForEachModifiers(const F& visit) {
    for (const engine::Ref<AnimatorSpeedModifiers>& modifiers :
         CommonUtils::GetComponentsInChildrenList<AnimatorSpeedModifiers>(get_gameObject(), false)) {
        visit(modifiers);
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    // Only the game root's own controller goes on to the stage; any other one stops at its own
    // children.
    if (GameRoot::Instance->slowMotion.Get() != this) {
        return;
    }
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    // No stage loaded is a normal state: the visit then ends with the controller's own children.
    if (const engine::Ref<StageController> stage = LevelManager::Instance->currentStage) {
        for (const engine::Ref<AnimatorSpeedModifiers>& modifiers :
             CommonUtils::GetComponentsInChildrenList<AnimatorSpeedModifiers>(stage->get_gameObject(),
                                                                              false)) {
            visit(modifiers);
        }
    }
}

void SlowMotionController::ApplyModifier(std::string_view layerKey) {
    // The key may view a temporary string from LayerKey; that string lives until the call ends,
    // and the visitor is not kept beyond it.
    ForEachModifiers([this, layerKey](const engine::Ref<AnimatorSpeedModifiers>& modifiers) {
        modifiers->AddModifier(layerKey, currentFactor);
    });
}

void SlowMotionController::RemoveModifier(std::string_view layerKey) {
    ForEachModifiers([layerKey](const engine::Ref<AnimatorSpeedModifiers>& modifiers) {
        modifiers->RemoveModifier(layerKey);
    });
}

}  // namespace game
