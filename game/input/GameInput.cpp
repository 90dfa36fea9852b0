// The end of the input frame.
#include "game/input/GameInput.h"

namespace game {

void GameInput::LateUpdate(float deltaTime) {
    (void)deltaTime;
}

}  // namespace game
