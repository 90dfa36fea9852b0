// Registers the character subsystem's component types.
#pragma once

namespace game {

/// Registers every component type of game/characters (content names them).
void RegisterCharacterTypes();

}  // namespace game
