// Registers the animation types.
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void RegisterAnimationTypes() {
    TypeRegistry::Register<Animator>();
    TypeRegistry::Register<AnimationClip>();
    TypeRegistry::Register<AnimatorController>();
    TypeRegistry::Register<AnimatorOverrideController>();
    TypeRegistry::Register<StateMachineBehaviour>();
}

}  // namespace engine
