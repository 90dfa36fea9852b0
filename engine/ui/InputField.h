// InputField: a one-line text typed into while focused.
#pragma once

#include <string>

#include "engine/object/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class Text;

/// Focused by a click, by being selected, or by `ActivateInputField`. While focused, the frame's typed
/// text is appended (control characters dropped) as long as it fits `characterLimit` UTF-16 units (0:
/// no limit; a character that would split a pair does not fit), Backspace removes the last character
/// (a surrogate pair at once) and Return (or keypad Enter) raises `onSubmit`, then leaves the field,
/// which raises `onEndEdit`; losing the selection leaves it too. Arrow keys and Return reach the field
/// only, not navigation, while it is focused. The text component shows the text; the placeholder is
/// shown while the text is empty.
class InputField : public Selectable, public IUpdateSelectedHandler, public IPointerClickHandler {
    ENGINE_TYPE(InputField, Selectable, "Engine.InputField")

public:
    InputField() = default;

    const std::string& get_text() const noexcept { return text_; }
    /// Cut to the character limit; raises nothing.
    void set_text(std::string value);
    int32_t get_characterLimit() const noexcept { return characterLimit_; }
    void set_characterLimit(int32_t value);
    Ref<Text> get_textComponent() const noexcept;
    void set_textComponent(Ref<Text> value);
    Ref<Graphic> get_placeholder() const noexcept;
    void set_placeholder(Ref<Graphic> value);
    bool get_isFocused() const noexcept { return focused_; }
    PersistentEvent<std::string>& get_onEndEdit() noexcept { return onEndEdit_; }
    PersistentEvent<std::string>& get_onSubmit() noexcept { return onSubmit_; }

    /// Starts typing (when active).
    void ActivateInputField();
    /// Stops typing, raising `onEndEdit` when it was focused.
    void DeactivateInputField();

    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static void Reflect(Reflector<InputField>& v);
    void UpdateLabel();
    /// `text` cut so it holds at most the limit's UTF-16 units, never half a pair.
    std::string Limited(std::string text) const;

    std::string text_;
    int32_t characterLimit_ = 0;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    PersistentEvent<std::string> onEndEdit_;
    PersistentEvent<std::string> onSubmit_;
    bool focused_ = false;
};

}  // namespace engine
