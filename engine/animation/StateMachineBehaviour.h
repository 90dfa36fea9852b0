// StateMachineBehaviour: script code attached to controller states, called as an animator enters,
// plays and leaves them.
#pragma once

#include <cstdint>

#include "engine/animation/AnimatorStateInfo.h"
#include "engine/object/Object.h"

namespace engine {

class Animator;

/// The base of state behaviours. A controller holds one prototype per state entry (with its serialized
/// fields); each animator playing the controller gets its own copies, so run-time fields (owners) are
/// per animator. Callbacks run inside `Animator::Update`, each a catch boundary.
class StateMachineBehaviour : public Object {
    ENGINE_TYPE(StateMachineBehaviour, Object, "Engine.StateMachineBehaviour")

public:
    /// The state became active (an instant switch, or the start of a blend into it).
    virtual void OnStateEnter(Ref<Animator> animator, const AnimatorStateInfo& stateInfo, int32_t layerIndex);
    /// Once per update while the state is active.
    virtual void OnStateUpdate(Ref<Animator> animator, const AnimatorStateInfo& stateInfo,
                               int32_t layerIndex);
    /// The state stopped being active (an instant switch, or the end of a blend out of it).
    virtual void OnStateExit(Ref<Animator> animator, const AnimatorStateInfo& stateInfo, int32_t layerIndex);

protected:
    StateMachineBehaviour() = default;
};

}  // namespace engine
