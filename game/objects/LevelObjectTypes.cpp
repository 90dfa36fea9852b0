// Registers the level-object subsystem's component types.
#include "game/objects/LevelObjectTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/AttackHitbox.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"
#include "game/objects/CameraShake.h"
#include "game/objects/CarrierPlatform.h"
#include "game/objects/CurveMotionState.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/LootDropper.h"
#include "game/objects/MoveRestrictionState.h"
#include "game/objects/OffscreenDespawner.h"
#include "game/objects/Pickup.h"
#include "game/objects/SlowMotionState.h"
#include "game/objects/SoundPlayer.h"
#include "game/objects/SpriteFlash.h"
#include "game/objects/ThresholdCounter.h"
#include "game/objects/UiEffectSpawner.h"
#include "game/objects/VelocityZone.h"

namespace game {

// Hands each component and state behaviour of the level objects to the engine's type registry, one
// template call per type. The calls share no data with each other here, and each needs its type's
// header included above. A new type in this folder needs both its include and its call.
void RegisterLevelObjectTypes() {
    engine::TypeRegistry::Register<BallisticBody>();
    engine::TypeRegistry::Register<CameraController>();
    engine::TypeRegistry::Register<CameraShake>();
    // The two sound players are separate types with separate `Instance` references, so each is
    // registered in its own right.
    engine::TypeRegistry::Register<FmodSoundPlayer>();
    engine::TypeRegistry::Register<SoundPlayer>();
    engine::TypeRegistry::Register<ThresholdCounter>();
    engine::TypeRegistry::Register<UiEffectSpawner>();
    engine::TypeRegistry::Register<VelocityZone>();
    engine::TypeRegistry::Register<CarrierPlatform>();
    engine::TypeRegistry::Register<AttackHitbox>();
    engine::TypeRegistry::Register<AfterimageTrail>();
    engine::TypeRegistry::Register<OffscreenDespawner>();
    engine::TypeRegistry::Register<CurveMotionState>();
    // This type and the move restriction below derive from `StateMachineBehaviour`, not
    // `MonoBehaviour`; both kinds go through the same call.
    engine::TypeRegistry::Register<SlowMotionState>();
    engine::TypeRegistry::Register<MoveRestrictionState>();
    engine::TypeRegistry::Register<SpriteFlash>();
    engine::TypeRegistry::Register<LootDropper>();
    engine::TypeRegistry::Register<Pickup>();
}

}  // namespace game
