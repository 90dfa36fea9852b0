// InputPromptSpawner: shows which key, button or stick direction an action is bound to, as a pooled
// picture prompt or a text prompt sized to the binding's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Reflector.h"
#include "game/input/DeviceSlot.h"
#include "game/input/InputAction.h"
#include "game/input/SlotBindings.h"

namespace game {

/// A picture prompt for an engine key code.
struct KeyPrompt {
    static constexpr const char* kRecordName = "KeyPrompt";
    int32_t keyCode = 0;
    engine::Ref<engine::GameObject> prefab;
    static void Reflect(engine::Reflector<KeyPrompt>& v) {
        v.field("keyCode", &KeyPrompt::keyCode).field("prefab", &KeyPrompt::prefab);
    }
};

/// A picture prompt for an input-kit control type.
struct ControlPrompt {
    static constexpr const char* kRecordName = "ControlPrompt";
    int32_t controlType = 0;
    engine::Ref<engine::GameObject> prefab;
    static void Reflect(engine::Reflector<ControlPrompt>& v) {
        v.field("controlType", &ControlPrompt::controlType).field("prefab", &ControlPrompt::prefab);
    }
};

/// A picture prompt for one half of an axis (`direction` an `AxisDirection` number).
struct AxisPrompt {
    static constexpr const char* kRecordName = "AxisPrompt";
    int32_t direction = 0;
    std::string axisName;
    engine::Ref<engine::GameObject> prefab;
    static void Reflect(engine::Reflector<AxisPrompt>& v) {
        v.field("direction", &AxisPrompt::direction)
            .field("axisName", &AxisPrompt::axisName)
            .field("prefab", &AxisPrompt::prefab);
    }
};

/// One per controller kind in the interface. Every prompt is spawned through the object pool.
class InputPromptSpawner : public engine::MonoBehaviour {
    ENGINE_TYPE(InputPromptSpawner, engine::MonoBehaviour, "Input.InputPromptSpawner")

public:
    /// Joystick numbers in key codes and axis names: the first run of digits.
    /// Key codes of numbered joysticks' buttons (Joystick3Button4) drop it, finding the prompt of the
    /// any-joystick code (JoystickButton4); axis names have it replaced by `kAxisJoystickText`.
    static constexpr std::string_view kKeyJoystickText = "";
    static constexpr std::string_view kAxisJoystickText = "1";

    /// Text prompts for names of up to `shortTextLimit`, up to `mediumTextLimit` and more UTF-16 units.
    engine::Ref<engine::GameObject> shortTextPrefab;
    engine::Ref<engine::GameObject> mediumTextPrefab;
    engine::Ref<engine::GameObject> longTextPrefab;
    int32_t shortTextLimit = 5;
    int32_t mediumTextLimit = 10;
    std::vector<KeyPrompt> keyPrefabs;
    std::vector<ControlPrompt> controlPrefabs;
    std::vector<AxisPrompt> axisPrefabs;
    /// Prompts for `Right`, `Left`, `Up` and `Down` (by action number): all four or none.
    std::vector<engine::Ref<engine::GameObject>> directionPrefabs;

    static void Reflect(engine::Reflector<InputPromptSpawner>& v);

    /// Logs an incomplete `directionPrefabs`, which spawning then ignores.
    void Awake() override;

    /// Spawns the prompt of the action's binding on `slot` under `parent` and returns it: the direction
    /// prompt (with `useDirectionPrefab`, for actions 0-3), else the key's or axis half's picture, else a
    /// text prompt holding the key name or the binding name.
    engine::Ref<engine::GameObject> SpawnPrompt(DeviceSlot slot, InputAction action, bool useDirectionPrefab,
                                                const engine::Ref<engine::Transform>& parent);
    /// The picture prompt of a key code's or control type's name, or null.
    engine::Ref<engine::GameObject> FindKeyPrompt(const std::string& keyName) const;
    /// The picture prompt of an axis half, or null.
    engine::Ref<engine::GameObject> FindAxisPrompt(const std::string& axisName,
                                                   AxisDirection direction) const;

private:
    bool HasDirectionPrompts() const { return directionPrefabs.size() >= 4; }
    engine::Ref<engine::GameObject> SpawnText(const std::string& text,
                                              const engine::Ref<engine::Transform>& parent);
};

}  // namespace game
