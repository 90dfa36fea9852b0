// Button: a selectable that raises its click event when clicked or submitted.
#pragma once

#include "engine/object/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A left click (press and release over it) or a submit while it is selected raises `onClick`, when it
/// is active and interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    ENGINE_TYPE(Button, Selectable, "Engine.Button")

public:
    Button() = default;

    PersistentEvent<>& get_onClick() noexcept { return onClick_; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    static void Reflect(Reflector<Button>& v);
    void Press();

    PersistentEvent<> onClick_;
};

}  // namespace engine
