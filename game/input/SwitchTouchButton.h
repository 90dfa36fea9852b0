// SwitchTouchButton: the on-screen button that holds the `Switch` action while it is pressed.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Reflector.h"
#include "engine/ui/ExecuteEvents.h"

namespace game {

/// On a UI graphic that takes raycasts: a pointer pressing it holds the button until it is released.
class SwitchTouchButton : public engine::MonoBehaviour,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler {
    ENGINE_TYPE(SwitchTouchButton, engine::MonoBehaviour, "Input.SwitchTouchButton")

public:
    static void Reflect(engine::Reflector<SwitchTouchButton>& v);

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    /// Holds the `Switch` on-screen button.
    void OnPress();
    /// Lets it go.
    void OnRelease();
};

}  // namespace game
