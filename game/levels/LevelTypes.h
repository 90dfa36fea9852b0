// Registers the level subsystem's component types.
#pragma once

namespace game {

/// Registers every component type of game/levels (content names them).
void RegisterLevelTypes();

}  // namespace game
