// Input prompts: picture prompts by key, control or axis half, else text prompts sized to the name.
#include "game/input/InputPromptSpawner.h"

#include "engine/base/Text.h"
#include "engine/input/KeyCode.h"
#include "engine/render/TextMesh.h"
#include "engine/system/Debug.h"
#include "engine/ui/Text.h"
#include "game/core/GameObjectPool.h"
#include "game/input/GameInput.h"
#include "platform/inputkit/InputControlType.h"

namespace game {

namespace {

// The first key code of a numbered joystick's buttons and the last.
constexpr int32_t kFirstNumberedJoystickButton = 350;
// Both ends belong to the range, which FindKeyPrompt tests before it strips the joystick number.
constexpr int32_t kLastNumberedJoystickButton = 509;

// `text` with its first run of decimal digits replaced by `replacement`; unchanged without digits.
std::string ReplaceFirstNumber(const std::string& text, std::string_view replacement) {
    const size_t start = text.find_first_of("0123456789");
    if (start == std::string::npos) {
        return text;
    }
    // Searching from `start` finds the end of the whole run, not of one digit: in
    // "Joystick12Button4" the run covers "12", and an empty replacement gives "JoystickButton4".
    // The later 4 is left alone.
    const size_t end = text.find_first_not_of("0123456789", start);
    // When the digits reach the end of the text, `end` is npos, and substr(npos) would throw,
    // hence the separate case.
    return text.substr(0, start) + std::string(replacement) +
           (end == std::string::npos ? "" : text.substr(end));
}

}  // namespace

// The two text limits are not listed here, so they keep their initial 5 and 10 unless code sets
// them.
void InputPromptSpawner::Reflect(engine::Reflector<InputPromptSpawner>& v) {
    v.field("shortTextPrefab", &InputPromptSpawner::shortTextPrefab)
        .field("mediumTextPrefab", &InputPromptSpawner::mediumTextPrefab)
        .field("longTextPrefab", &InputPromptSpawner::longTextPrefab)
        .field("keyPrefabs", &InputPromptSpawner::keyPrefabs)
        .field("controlPrefabs", &InputPromptSpawner::controlPrefabs)
        .field("axisPrefabs", &InputPromptSpawner::axisPrefabs)
        .field("directionPrefabs", &InputPromptSpawner::directionPrefabs);
}

void InputPromptSpawner::Awake() {
    // An empty list is a valid setup and stays silent; one to three entries are logged. More than
    // four pass, and only the first four are used.
    if (!directionPrefabs.empty() && !HasDirectionPrompts()) {
        engine::Debug::LogError("InputPromptSpawner::Awake: '" + get_gameObject()->get_name() + "' has " +
                                std::to_string(directionPrefabs.size()) +
                                " direction prompts instead of 4; they are not used");
    }
}

// Tries the sources from most to least specific and returns at the first picture found. Axes are
// consulted only when the action has no key entry, matching the order in GetBindingName.
engine::Ref<engine::GameObject> InputPromptSpawner::SpawnPrompt(
    DeviceSlot slot, InputAction action, bool useDirectionPrefab,
    const engine::Ref<engine::Transform>& parent) {
    // Checked once here for all the spawns below, including the one in SpawnText, which uses the
    // pool without a check of its own.
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    const int32_t number = static_cast<int32_t>(action);
    // The action number is the index into directionPrefabs, so the range test and the size test
    // together keep the access within bounds. Reordering the first four InputAction values would
    // swap the pictures.
    if (useDirectionPrefab && number >= 0 && number <= 3 && HasDirectionPrompts()) {
        return GameObjectPool::Instance->Spawn(directionPrefabs[static_cast<size_t>(number)], parent, false);
    }
    std::string text;
    std::string keyName;
    if (GameInput::TryGetKeyName(slot, action, keyName)) {
        if (const engine::Ref<engine::GameObject> prefab = FindKeyPrompt(keyName)) {
            return GameObjectPool::Instance->Spawn(prefab, parent, false);
        }
        // An unbound key also arrives here, with the None name, and is shown as that text unless
        // keyPrefabs has a picture for it.
        text = keyName;
    } else {
        std::string axisName;
        AxisDirection direction = AxisDirection::Negative;
        if (GameInput::TryGetAxisBinding(slot, action, axisName, direction)) {
            if (const engine::Ref<engine::GameObject> prefab = FindAxisPrompt(axisName, direction)) {
                return GameObjectPool::Instance->Spawn(prefab, parent, false);
            }
        }
        // Covers an axis half without a picture and an action without any binding, which gives
        // empty text. GetBindingName throws for a slot that has no table, so the slot must have
        // one.
        text = GameInput::GetBindingName(slot, action);
    }
    return SpawnText(text, parent);
}

engine::Ref<engine::GameObject> InputPromptSpawner::SpawnText(const std::string& text,
                                                              const engine::Ref<engine::Transform>& parent) {
    // "Space" has 5 units and takes the short prefab, "LeftShift" with 9 the medium one, and
    // "LeftStickX,Positive" with 19 the long one. Empty text counts as short.
    const int32_t length = engine::Utf16Length(text);
    const engine::Ref<engine::GameObject>& prefab = length <= shortTextLimit    ? shortTextPrefab
                                                    : length <= mediumTextLimit ? mediumTextPrefab
                                                                                : longTextPrefab;
    const engine::Ref<engine::GameObject> prompt = GameObjectPool::Instance->Spawn(prefab, parent, false);
    // A prefab may carry either kind of text component, so both are looked for and each one found
    // is filled. Setting the text on every spawn matters because pooled objects can be reused.
    if (const engine::Ref<engine::Text> label = prompt->GetComponentInChildren<engine::Text>()) {
        label->set_text(text);
    }
    if (const engine::Ref<engine::TextMesh> mesh = prompt->GetComponentInChildren<engine::TextMesh>()) {
        mesh->set_text(text);
    }
    return prompt;
}

// Reads the name as an engine key code first and as a control type only if that fails, so a name
// known to both counts as a key code. If a list holds duplicates, the first entry wins.
engine::Ref<engine::GameObject> InputPromptSpawner::FindKeyPrompt(const std::string& keyName) const {
    engine::KeyCode key = engine::KeyCode::None;
    if (engine::EnumTryParseName(keyName, key)) {
        const int32_t code = static_cast<int32_t>(key);
        if (code >= kFirstNumberedJoystickButton && code <= kLastNumberedJoystickButton) {
            // Joystick3Button4 becomes JoystickButton4, so a single entry in keyPrefabs serves
            // that button on every numbered joystick.
            engine::EnumTryParseName(ReplaceFirstNumber(keyName, kKeyJoystickText), key);
        }
        for (const KeyPrompt& entry : keyPrefabs) {
            if (entry.keyCode == static_cast<int32_t>(key)) {
                return entry.prefab;
            }
        }
        // A valid key code without a picture ends the search here; the control types are not
        // tried, and SpawnPrompt falls back to text.
        return nullptr;
    }
    inputkit::InputControlType control = inputkit::InputControlType::None;
    if (engine::EnumTryParseName(keyName, control)) {
        for (const ControlPrompt& entry : controlPrefabs) {
            if (entry.controlType == static_cast<int32_t>(control)) {
                return entry.prefab;
            }
        }
    }
    return nullptr;
}

engine::Ref<engine::GameObject> InputPromptSpawner::FindAxisPrompt(const std::string& axisName,
                                                                   AxisDirection direction) const {
    // Entries in axisPrefabs must be written with 1 as their first number, because a name for
    // joystick 3 is looked up as if it were joystick 1. Names without digits, such as LeftStickX,
    // are compared unchanged.
    const std::string name = ReplaceFirstNumber(axisName, kAxisJoystickText);
    for (const AxisPrompt& entry : axisPrefabs) {
        if (entry.direction == static_cast<int32_t>(direction) && entry.axisName == name) {
            return entry.prefab;
        }
    }
    return nullptr;
}

}  // namespace game
