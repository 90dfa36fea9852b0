// SwitchTouchButton: the on-screen button that holds the `Switch` action while it is pressed.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Reflector.h"

namespace game {

class SwitchTouchButton : public engine::MonoBehaviour {
    ENGINE_TYPE(SwitchTouchButton, engine::MonoBehaviour, "Input.SwitchTouchButton")

public:
    static void Reflect(engine::Reflector<SwitchTouchButton>& v);

    /// Holds the `Switch` on-screen button.
    void OnPress();
    /// Lets it go.
    void OnRelease();
};

}  // namespace game
