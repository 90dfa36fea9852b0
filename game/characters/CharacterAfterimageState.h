// CharacterAfterimageState: the animator state behaviour that runs a character's afterimage trail while
// its state plays.
#pragma once

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

/// Starts the owner's trail at state enter (for longer than any state lasts) and stops it at exit.
class CharacterAfterimageState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(CharacterAfterimageState, engine::StateMachineBehaviour,
                "Characters.CharacterAfterimageState")

public:
    static constexpr float kStateSeconds = 999.0f;

    /// Set by the character at initialization.
    engine::Ref<Character> owner;

    static void Reflect(engine::Reflector<CharacterAfterimageState>& v);

    void OnStateEnter(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    void OnStateExit(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                     int32_t layerIndex) override;
};

}  // namespace game
