// Registers the game core's component types.
#include "game/core/CoreTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/core/CoroutineTest.h"
#include "game/core/GameRoot.h"
#include "game/core/GeometryMath.h"
#include "game/core/OffsetFollower.h"
#include "game/core/OwnerMarker.h"
#include "game/core/ResolutionWatcher.h"
#include "game/core/ScreenGrabber.h"
#include "game/core/SlowMotionController.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"
#include "game/core/UiTextSetter.h"

namespace game {

// Makes the core component types known to the engine's type registry, one call per type. A new
// component of this folder needs both its include and a line here.
void RegisterCoreTypes() {
    engine::TypeRegistry::Register<TickScheduler>();
    engine::TypeRegistry::Register<GameRoot>();
    engine::TypeRegistry::Register<SlowMotionController>();
    engine::TypeRegistry::Register<ResolutionWatcher>();
    engine::TypeRegistry::Register<SpawnRegistry>();
    engine::TypeRegistry::Register<SpawnTag>();
    engine::TypeRegistry::Register<OwnerMarker>();
    engine::TypeRegistry::Register<UiTextSetter>();
    engine::TypeRegistry::Register<OffsetFollower>();
    // No header named after this type is included; its declaration arrives through one of the
    // others, so check for it before removing an include that looks unneeded.
    engine::TypeRegistry::Register<DefeatBlocker>();
    engine::TypeRegistry::Register<ScreenGrabber>();
    engine::TypeRegistry::Register<GeometryMath>();
    engine::TypeRegistry::Register<CoroutineTest>();
}

}  // namespace game
