// MoveRestrictionState: the state behaviour that blocks a character's moves while its state plays; here,
// its owner and move list.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

class MoveRestrictionState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(MoveRestrictionState, engine::StateMachineBehaviour, "Objects.MoveRestrictionState")

public:
    /// Set by the character at initialization.
    engine::Ref<Character> owner;
    /// The moves this state concerns.
    std::vector<std::string> moves;

    static void Reflect(engine::Reflector<MoveRestrictionState>& v);
};

}  // namespace game
