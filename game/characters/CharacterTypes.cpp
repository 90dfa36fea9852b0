// Registers the character subsystem's component types.
#include "game/characters/CharacterTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/characters/AnimEventReceiver.h"
#include "game/characters/AnimatedCharacter.h"
#include "game/characters/AnimationEndDespawner.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/CameraAnimatorTrigger.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAfterimageState.h"
#include "game/characters/CharacterCameraCue.h"
#include "game/characters/CharacterStateFlags.h"
#include "game/characters/FixedVelocityMover.h"
#include "game/characters/GrabZone.h"
#include "game/characters/GroundShadow.h"
#include "game/characters/IdleTickComponent.h"
#include "game/characters/LocalizedAnimatorSwitch.h"
#include "game/characters/PlayerCharacter.h"
#include "game/characters/SpeedSyncState.h"
#include "game/characters/SurfaceSoundEvents.h"
#include "game/characters/SwappingVitals.h"
#include "game/characters/Vitals.h"

namespace game {

// Hands nineteen character classes to the engine's type registry in one pass, so that content can
// refer to them by name. The list mixes components attached to objects with at least one animator
// state behaviour, CharacterStateFlags, and both kinds go through the same call. Each call names
// its class as a template argument, which is why the header of every listed class is included
// above. The function keeps no state and makes no check of its own against a second run. A new
// class of this folder that content has to name needs both an include and a line here.
void RegisterCharacterTypes() {
    engine::TypeRegistry::Register<Character>();
    engine::TypeRegistry::Register<AnimatedCharacter>();
    engine::TypeRegistry::Register<AnimatorSpeedModifiers>();
    engine::TypeRegistry::Register<SpeedSyncState>();
    engine::TypeRegistry::Register<FixedVelocityMover>();
    engine::TypeRegistry::Register<GroundShadow>();
    engine::TypeRegistry::Register<Vitals>();
    engine::TypeRegistry::Register<PlayerCharacter>();
    engine::TypeRegistry::Register<SwappingVitals>();
    engine::TypeRegistry::Register<CharacterStateFlags>();
    engine::TypeRegistry::Register<CharacterAfterimageState>();
    engine::TypeRegistry::Register<AnimEventReceiver>();
    engine::TypeRegistry::Register<SurfaceSoundEvents>();
    engine::TypeRegistry::Register<CameraAnimatorTrigger>();
    engine::TypeRegistry::Register<AnimationEndDespawner>();
    engine::TypeRegistry::Register<LocalizedAnimatorSwitch>();
    engine::TypeRegistry::Register<CharacterCameraCue>();
    engine::TypeRegistry::Register<IdleTickComponent>();
    engine::TypeRegistry::Register<GrabZone>();
}

}  // namespace game
