// Registers the game core's component types.
#pragma once

namespace game {

/// Registers every component type of game/core (content names them).
void RegisterCoreTypes();

}  // namespace game
