// Registers the animation types.
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/ClipLibraryReader.h"
#include "engine/animation/ControllerReader.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

// Makes the animation module's types known to the type registry, then gives the asset database one
// loader for each of three file kinds. Single clips have no loader of their own here: clip files
// go through the library reader. Controllers and overrides share one reader class but enter it
// through different functions.
void RegisterAnimationTypes() {
    TypeRegistry::Register<Animator>();
    TypeRegistry::Register<AnimationClip>();
    TypeRegistry::Register<AnimationClipLibrary>();
    TypeRegistry::Register<AnimatorController>();
    TypeRegistry::Register<AnimatorOverrideController>();
    TypeRegistry::Register<StateMachineBehaviour>();
    AssetDatabase::RegisterLoader("clips", &ClipLibraryReader::Read);
    AssetDatabase::RegisterLoader("controller", &ControllerReader::ReadController);
    AssetDatabase::RegisterLoader("override", &ControllerReader::ReadOverride);
}

}  // namespace engine
