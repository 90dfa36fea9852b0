// CharacterStateFlags: the animator state behaviour that switches a character's state flags; here, its
// owner.
#pragma once

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

/// Turns the owner's flags on at state enter and off at state exit.
class CharacterStateFlags : public engine::StateMachineBehaviour {
    ENGINE_TYPE(CharacterStateFlags, engine::StateMachineBehaviour, "Characters.CharacterStateFlags")

public:
    /// Set by the character at initialization.
    engine::Ref<Character> owner;

    static void Reflect(engine::Reflector<CharacterStateFlags>& v);
};

}  // namespace game
