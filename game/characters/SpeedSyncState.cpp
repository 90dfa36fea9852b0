// The walk states' speed factor, registered while the state plays.
#include "game/characters/SpeedSyncState.h"

#include "engine/base/Exception.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/Character.h"

namespace game {

namespace {

// Gives an animator state its own speed factor by registering it with the owner's modifiers on
// entry and taking it out on exit. Both callbacks do nothing unless the behaviour is active, and
// both look the component up afresh through the owner, which must be set and carry it.
engine::Ref<AnimatorSpeedModifiers> ModifiersOf(const engine::Ref<Character>& owner) {
    engine::CheckNotNull(owner, "SpeedSyncState.Owner");
    const engine::Ref<AnimatorSpeedModifiers> modifiers = owner->GetComponent<AnimatorSpeedModifiers>();
    engine::CheckNotNull(modifiers, "AnimatorSpeedModifiers");
    return modifiers;
}

}  // namespace

void SpeedSyncState::Reflect(engine::Reflector<SpeedSyncState>& v) {
    v.field("Label", &SpeedSyncState::Label)
        .runtimeField("Active", &SpeedSyncState::Active)
        .runtimeField("Factor", &SpeedSyncState::Factor);
}

void SpeedSyncState::OnStateEnter(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&, int32_t) {
    // The factor is handed over only here, so changing it while the state already plays takes
    // effect at the next entry.
    if (Active) {
        ModifiersOf(Owner)->AddModifier(kSyncKey, Factor);
    }
}

void SpeedSyncState::OnStateExit(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&, int32_t) {
    if (Active) {
        ModifiersOf(Owner)->RemoveModifier(kSyncKey);
    }
}

}  // namespace game
