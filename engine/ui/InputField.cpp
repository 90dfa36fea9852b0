// InputField: focus, typing, the label.
#include "engine/ui/InputField.h"

#include "engine/base/Text.h"
#include "engine/input/Input.h"
#include "engine/object/Reflector.h"
#include "engine/ui/Text.h"

namespace engine {

// Keeps one line of text and edits it while focused. The text is stored as UTF-8 but limited in
// UTF-16 units, and changes to it end in `UpdateLabel`, which carries them to the label and
// placeholder. `focused_` gates the editing: selection or a left click sets it, while Return,
// deselection or disabling clears it and raises `onEndEdit_`.
void InputField::Reflect(Reflector<InputField>& v) {
    v.field("text", &InputField::text_)
        .field("characterLimit", &InputField::characterLimit_)
        .field("textComponent", &InputField::textComponent_)
        .field("placeholder", &InputField::placeholder_)
        .field("onEndEdit", &InputField::onEndEdit_)
        .field("onSubmit", &InputField::onSubmit_);
}

Ref<Text> InputField::get_textComponent() const noexcept {
    return textComponent_;
}

void InputField::set_textComponent(Ref<Text> value) {
    textComponent_ = value;
    UpdateLabel();
}

Ref<Graphic> InputField::get_placeholder() const noexcept {
    return placeholder_;
}

void InputField::set_placeholder(Ref<Graphic> value) {
    placeholder_ = value;
    UpdateLabel();
}

// A limit of 0 or less means no limit. With a limit of 3, two letters and a surrogate pair count 4
// units and are cut to the two letters.
std::string InputField::Limited(std::string text) const {
    // A limit between the halves of a pair drops the whole pair.
    if (characterLimit_ > 0 && Utf16Length(text) > characterLimit_) {
        return Utf16Substring(text, 0, characterLimit_);
    }
    return text;
}

void InputField::set_text(std::string value) {
    // Invalid bytes are replaced first, so that the limit counts the text that is really stored.
    text_ = Limited(ReplaceInvalidUtf8(std::move(value)));
    UpdateLabel();
}

void InputField::set_characterLimit(int32_t value) {
    // Must be stored before `Limited` runs, which reads it. Raising the limit later does not bring
    // back text already cut.
    characterLimit_ = value;
    text_ = Limited(std::move(text_));
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent_.Get()) {
        label->set_text(text_);
    }
    if (Graphic* placeholder = placeholder_.Get()) {
        placeholder->set_enabled(text_.empty());
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // `Reflect` binds `text_` directly, so a loaded value has not been through `set_text` and is
    // cleaned here.
    text_ = Limited(ReplaceInvalidUtf8(std::move(text_)));
    UpdateLabel();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable() || focused_) {
        return;
    }
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) {
        return;
    }
    // Cleared before the event, so a listener that deactivates or disables the field does not
    // raise `onEndEdit_` twice.
    focused_ = false;
    onEndEdit_.Invoke(text_);
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) {
        // Return ends the focus without touching the selection, so a click on the field can start
        // typing again.
        ActivateInputField();
    }
}

void InputField::OnUpdateSelected(BaseEventData& eventData) {
    if (!focused_) {
        return;
    }
    const std::string& typed = Input::get_inputString();
    std::string text = text_;
    for (size_t at = 0; at < typed.size();) {
        const Utf8Char decoded = DecodeUtf8Char(typed, at);
        if (decoded.size == 0) {
            break;
        }
        const std::string_view piece(typed.data() + at, decoded.size);
        at += decoded.size;
        if (decoded.codePoint < 0x20 || decoded.codePoint == 0x7F) {
            continue;
        }
        const int32_t units = decoded.codePoint > 0xFFFF ? 2 : 1;
        if (characterLimit_ > 0 && Utf16Length(text) + units > characterLimit_) {
            // Goes on instead of stopping: with one unit left, a pair is skipped but a letter
            // after it still fits.
            continue;
        }
        if (decoded.valid) {
            text.append(piece);
        } else {
            AppendUtf8(text, U'\uFFFD');
        }
    }
    // The cut moves off the middle of a pair, so a pair goes at once.
    if (Input::GetKeyDown(KeyCode::Backspace) && !text.empty()) {
        // Runs after the append, so Backspace removes a character typed in the same frame.
        text = Utf16Substring(text, 0, Utf16Length(text) - 1);
    }
    if (text != text_) {
        text_ = std::move(text);
        UpdateLabel();
    }
    // Marked used in every focused frame, even without typing, which makes
    // `PointerInputModule::Process` skip navigation. The Return handled below therefore does not
    // also submit through navigation in this frame.
    eventData.Use();
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
        onSubmit_.Invoke(text_);
        DeactivateInputField();
    }
}

}  // namespace engine
