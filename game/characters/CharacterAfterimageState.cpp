// The afterimage behaviour's enter and exit steps.
#include "game/characters/CharacterAfterimageState.h"

#include "engine/base/Exception.h"
#include "game/characters/Character.h"

namespace game {

// Ties the owner's afterimage trail to an animator state: entry starts it with a duration of 999
// seconds, and exit is what normally ends it. Both callbacks check owner first, so it must be
// assigned before the animator enters the state.
void CharacterAfterimageState::Reflect(engine::Reflector<CharacterAfterimageState>& v) {
    v.runtimeField("owner", &CharacterAfterimageState::owner);
}

void CharacterAfterimageState::OnStateEnter(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&,
                                            int32_t) {
    engine::CheckNotNull(owner, "CharacterAfterimageState.owner");
    owner->StartAfterimage(kStateSeconds);
}

void CharacterAfterimageState::OnStateExit(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&,
                                           int32_t) {
    engine::CheckNotNull(owner, "CharacterAfterimageState.owner");
    owner->StopAfterimage();
}

}  // namespace game
