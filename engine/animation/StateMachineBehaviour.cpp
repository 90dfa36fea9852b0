// The state callbacks do nothing unless a behaviour overrides them.
#include "engine/animation/StateMachineBehaviour.h"

namespace engine {

void StateMachineBehaviour::OnStateEnter(Ref<Animator>, const AnimatorStateInfo&, int32_t) {}

void StateMachineBehaviour::OnStateUpdate(Ref<Animator>, const AnimatorStateInfo&, int32_t) {}

void StateMachineBehaviour::OnStateExit(Ref<Animator>, const AnimatorStateInfo&, int32_t) {}

}  // namespace engine
