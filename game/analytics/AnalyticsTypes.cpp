// Registers the analytics client's component types.
#include "game/analytics/AnalyticsTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/analytics/AppLifecycleRelay.h"

namespace game {

void RegisterAnalyticsTypes() {
    engine::TypeRegistry::Register<AppLifecycleRelay>();
}

}  // namespace game
