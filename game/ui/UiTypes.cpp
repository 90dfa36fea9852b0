// Registers the user-interface subsystem's component types.
#include "game/ui/UiTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/ui/Localization.h"

namespace game {

void RegisterUiTypes() {
    engine::TypeRegistry::Register<Localization>();
}

}  // namespace game
