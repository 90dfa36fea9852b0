// Registers the user-interface subsystem's component types.
#pragma once

namespace game {

/// Registers every component type of game/ui (content names them).
void RegisterUiTypes();

}  // namespace game
