// Registers the user-interface subsystem's component types.
#include "game/ui/UiTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/ui/HudPanel.h"
#include "game/ui/Localization.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UnlockDetailPanel.h"
#include "game/ui/UnlockNoticePanel.h"

namespace game {

// Registers the subsystem's component classes with the engine's type registry, `UIPanel` ahead of
// the two unlock panels that derive from it. A component class added to this folder needs its own
// call here.
void RegisterUiTypes() {
    engine::TypeRegistry::Register<Localization>();
    engine::TypeRegistry::Register<UIPanel>();
    engine::TypeRegistry::Register<HudPanel>();
    engine::TypeRegistry::Register<PanelManager>();
    engine::TypeRegistry::Register<UnlockNoticePanel>();
    engine::TypeRegistry::Register<UnlockDetailPanel>();
}

}  // namespace game
