// Registers the unit AI's component types.
#pragma once

namespace game {

/// Registers the behaviour controller and the start conditions (content names them).
void RegisterAiTypes();

}  // namespace game
