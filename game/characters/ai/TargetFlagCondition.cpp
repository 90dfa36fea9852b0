// The target-flag condition.
#include "game/characters/ai/TargetFlagCondition.h"

#include "engine/base/Exception.h"
#include "game/characters/Character.h"

namespace game {

// Answers with the hit-turn lock of the target's character alone, the owner playing no part; a
// missing target or character raises instead of counting as false.
bool TargetFlagCondition::Check(const engine::Ref<engine::GameObject>&,
                                const engine::Ref<engine::GameObject>& target) {
    engine::CheckNotNull(target, "target");
    const engine::Ref<Character> character = target->GetComponent<Character>();
    engine::CheckNotNull(character, "Character");
    return character->get_HitTurnLock();
}

}  // namespace game
