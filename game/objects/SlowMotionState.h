// SlowMotionState: the state behaviour that slows the world around its character while its state plays;
// here, its fields.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/object/GameObject.h"

namespace game {

class Character;

class SlowMotionState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(SlowMotionState, engine::StateMachineBehaviour, "Objects.SlowMotionState")

public:
    /// Set by the character when it starts.
    engine::Ref<Character> owner;
    engine::Ref<engine::GameObject> effectPrefab;
    bool active = false;
    /// The animator that entered the state.
    engine::Ref<engine::Animator> animator;

    static void Reflect(engine::Reflector<SlowMotionState>& v);
};

}  // namespace game
