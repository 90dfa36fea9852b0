// Registers the data subsystem's component types.
#pragma once

namespace game {

/// Registers every component type of game/data (content names them).
void RegisterDataTypes();

}  // namespace game
