// The self-busy condition.
#include "game/characters/ai/SelfBusyCondition.h"

#include "engine/base/Exception.h"
#include "game/characters/Character.h"

namespace game {

// Reports whether the owner's own `Character` is busy, read afresh on each call; the target is
// ignored, and a missing owner or character raises.
bool SelfBusyCondition::Check(const engine::Ref<engine::GameObject>& owner,
                              const engine::Ref<engine::GameObject>&) {
    engine::CheckNotNull(owner, "owner");
    const engine::Ref<Character> character = owner->GetComponent<Character>();
    engine::CheckNotNull(character, "Character");
    return character->get_IsBusy();
}

}  // namespace game
