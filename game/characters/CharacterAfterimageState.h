// CharacterAfterimageState: the animator state behaviour that runs a character's afterimage trail while
// its state plays; here, its owner.
#pragma once

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

/// Runs the owner's afterimage trail while its state plays.
class CharacterAfterimageState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(CharacterAfterimageState, engine::StateMachineBehaviour,
                "Characters.CharacterAfterimageState")

public:
    /// Set by the character at initialization.
    engine::Ref<Character> owner;

    static void Reflect(engine::Reflector<CharacterAfterimageState>& v);
};

}  // namespace game
