// The character's side of its vitals: hit and block reactions, the end of the boost, status effects.
#include "engine/base/Exception.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"

namespace game {

void Character::HitReaction(bool pushRight, int32_t kind, int32_t, float, float, float,
                            const engine::AnimationCurve&, const engine::AnimationCurve&) {
    if (invulnerable || dead) {
        return;
    }
    if (kind != 4) {
        throw engine::NotSupportedError(
            "Character::HitReaction: staggering hit reactions are not supported yet");
    }
    EndTumble();
    StartPush(pushRight);
}

void Character::BlockReaction(bool) {
    throw engine::NotSupportedError("Character::BlockReaction: the block reaction is not supported yet");
}

void Character::EndBoost() {
    const engine::Ref<AnimatorSpeedModifiers> speeds = GetComponent<AnimatorSpeedModifiers>();
    engine::CheckNotNull(speeds, "AnimatorSpeedModifiers");
    speeds->RemoveModifier(kBoostTrigger);
}

void Character::AddStatusEffect(int32_t typeCode, float value) {
    get_StatusEffects().AddEffect(typeCode, value);
}

void Character::CopyStatusEffects(const StatusEffectList& other) {
    get_StatusEffects().CopyFrom(other);
}

}  // namespace game
