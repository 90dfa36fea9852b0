// Registers the level-object subsystem's component types.
#pragma once

namespace game {

/// Registers every component type of game/objects (content names them).
void RegisterLevelObjectTypes();

}  // namespace game
