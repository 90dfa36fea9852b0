// Button: clicks and submits.
#include "engine/ui/Button.h"

namespace engine {

// Routes a left click and a submit into one guarded press, so both raise the click event under the
// same active and interactable conditions.
void Button::Reflect(Reflector<Button>& v) {
    v.field("onClick", &Button::onClick_);
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) {
        return;
    }
    onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) {
        Press();
    }
}

void Button::OnSubmit(BaseEventData&) {
    Press();
}

}  // namespace engine
