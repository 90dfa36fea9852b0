// The switch touch button: the pointer's press and release hold and free the on-screen `Switch` button.
#include "game/input/SwitchTouchButton.h"

#include "game/input/GameInput.h"

namespace game {

void SwitchTouchButton::Reflect(engine::Reflector<SwitchTouchButton>& v) {
    v.method("OnPress", &SwitchTouchButton::OnPress).method("OnRelease", &SwitchTouchButton::OnRelease);
}

void SwitchTouchButton::OnPointerDown(engine::PointerEventData& eventData) {
    (void)eventData;
    OnPress();
}

void SwitchTouchButton::OnPointerUp(engine::PointerEventData& eventData) {
    (void)eventData;
    OnRelease();
}

void SwitchTouchButton::OnPress() {
    GameInput::SetVirtualButton(InputAction::Switch, true);
}

void SwitchTouchButton::OnRelease() {
    GameInput::SetVirtualButton(InputAction::Switch, false);
}

}  // namespace game
