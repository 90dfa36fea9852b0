// Registers the user-interface subsystem's component types.
#include "game/ui/UiTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/ui/HudPanel.h"
#include "game/ui/Localization.h"
#include "game/ui/PanelManager.h"

namespace game {

void RegisterUiTypes() {
    engine::TypeRegistry::Register<Localization>();
    engine::TypeRegistry::Register<HudPanel>();
    engine::TypeRegistry::Register<PanelManager>();
}

}  // namespace game
