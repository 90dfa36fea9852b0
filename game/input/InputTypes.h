// Registers the input subsystem's component types.
#pragma once

namespace game {

/// Registers every component type of game/input (content names them).
void RegisterInputTypes();

}  // namespace game
