// GameInput: the game's per-frame input queries over the input kit and the engine's input.
#pragma once

namespace game {

/// Static; main thread only.
class GameInput {
public:
    /// Ends the input frame: the game root calls it first in every rendered frame with the frame's
    /// scaled delta.
    static void LateUpdate(float deltaTime);
};

}  // namespace game
