// Registers the input subsystem's component types.
#include "game/input/InputTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/input/InputPromptSpawner.h"
#include "game/input/PlayerSlotManager.h"
#include "game/input/SwitchTouchButton.h"

namespace game {

// Makes three input component classes known to the engine's type registry in one call, so it must
// run before content that names them is loaded.
void RegisterInputTypes() {
    engine::TypeRegistry::Register<PlayerSlotManager>();
    engine::TypeRegistry::Register<InputPromptSpawner>();
    engine::TypeRegistry::Register<SwitchTouchButton>();
}

}  // namespace game
