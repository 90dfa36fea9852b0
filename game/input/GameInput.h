// GameInput: the game's per-frame input queries over the input kit and the engine's input, and the
// bindings table they read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/EnumTable.h"
#include "engine/base/Text.h"
#include "game/input/DeviceSlot.h"
#include "game/input/InputAction.h"
#include "game/input/SlotBindings.h"
#include "game/input/VirtualButtonState.h"

namespace game {

class JsonObject;

/// The family of an input-kit device, by its name; the member names are the first-level keys of the
/// control-label file.
ENUM_TABLE(DeviceKind, (Generic, 1), (FamilyB, 2), (NoDevice, 3), (FamilyA, 4))

/// The bindings of every device slot, in ascending slot order.
using BindingTable = std::map<DeviceSlot, SlotBindings>;

/// Static; main thread only. Queries read `currentSlot`: every caller selects the slot it wants first.
/// Edge memory (axis values and on-screen buttons the edge queries saw) lives one frame, ended by
/// `LateUpdate`. Key names are `engine::KeyCode` member names (read from the keyboard whatever the slot)
/// or `inputkit::InputControlType` member names (read from the slot's device); axis names are control
/// type names or the project's axis names. Nothing here logs except the loads.
class GameInput {
public:
    /// File names: the user's file in the persistent-data folder (binary form), the shipped defaults and
    /// control labels in the streaming-assets folder (text form).
    static inline std::string userBindingsFile = "bindings.bin";
    static inline std::string defaultBindingsFile = "bindings_default.json";
    static inline std::string controlLabelsFile = "control_labels.json";

    /// The bindings table; empty until loaded.
    static inline std::optional<BindingTable> bindings;
    /// The slot the queries read.
    static inline DeviceSlot currentSlot = DeviceSlot::Keyboard1;
    /// Axis values the edge queries saw in the previous frame and in this one, keyed by axis name
    /// followed by the slot's member name.
    static inline std::map<std::string, float, engine::OrdinalLessCompare> previousAxisValues;
    static inline std::map<std::string, float, engine::OrdinalLessCompare> currentAxisValues;
    /// The threshold new axis bindings get (also the rebinding screen's axis test).
    static inline float defaultThreshold = 0.6f;
    /// The control-label table; null until loaded.
    static inline std::shared_ptr<JsonObject> controlLabels;
    /// The on-screen buttons.
    static inline VirtualButtonState virtualButtons;

    /// The engine button `AnyDeviceButtonDown` falls back on.
    static constexpr std::string_view kMenuButton = "Pause";
    /// Device names holding these (any case) are of `FamilyA`, else `FamilyB`, else `Generic`.
    static constexpr std::string_view kFamilyANameFragment = "Xbox";
    static constexpr std::string_view kFamilyBNameFragment = "PS";
    /// Label keys: "axis<control>,Positive" / "axis<control>,Negative" and "control<control>".
    static constexpr std::string_view kAxisLabelPrefix = "axis";
    static constexpr std::string_view kFirstAxisLabelSuffix = "Positive";
    static constexpr std::string_view kSecondAxisLabelSuffix = "Negative";
    static constexpr std::string_view kPlainLabelPrefix = "control";
    /// How many unreadable user files are kept aside (bindings.bin.bad ...).
    static constexpr int32_t kKeptBadUserFiles = 3;

    /// Fresh edge memory and on-screen buttons, then `LoadBindings` and `LoadControlLabels`. Never
    /// raises for a bad or missing file.
    static void Init();
    /// `currentSlot` = `slot`.
    static void SelectSlot(DeviceSlot slot);

    /// Whether the action went down this frame on `currentSlot`: an on-screen press, else the bound key's
    /// press, else the bound axis half crossing its threshold since the previous frame. False for a slot
    /// without bindings.
    static bool GetButtonDown(InputAction action);
    /// Whether it went up this frame (the same order).
    static bool GetButtonUp(InputAction action);
    /// Whether it is held.
    static bool GetButton(InputAction action);
    /// Whether it went down on any of slots 0-4 (each slot's axis memory is updated); `currentSlot` is
    /// unchanged afterwards.
    static bool AnySlotButtonDown(InputAction action);
    /// Whether any device's menu button, or the engine's `kMenuButton`, went down this frame.
    static bool AnyDeviceButtonDown();

    /// Whether the key or control went down this frame; a control on `slot` (`None`: `currentSlot`),
    /// false when the slot has no device. An unknown name is never pressed.
    static bool GetKeyOrControlDown(std::string_view keyName, DeviceSlot slot);
    /// Whether it went up this frame on `currentSlot`.
    static bool GetKeyOrControlUp(std::string_view keyName);
    /// Whether it is held on `currentSlot`.
    static bool GetKeyOrControl(std::string_view keyName);
    /// The raw value: a control of the slot's device (0 without one), else the engine axis of that
    /// name, whatever the slot; 0 for the empty (unbound) name.
    static float GetAxisRaw(std::string_view axisName, DeviceSlot slot);
    /// The raw value, or 0 when its magnitude is at or below `threshold`.
    static float GetAxisBeyondDeadzone(std::string_view axisName, DeviceSlot slot, float threshold);

    /// Sets the held state of an on-screen button.
    static void SetVirtualButton(InputAction action, bool held);
    /// The end of the input frame (`EndFrame`); the game root calls it first in every frame.
    static void LateUpdate(float deltaTime);
    /// What the edge queries saw this frame becomes the previous frame's.
    static void EndFrame();

    /// The kind of input-kit device `deviceIndex`: `NoDevice` when there is none, else by its name.
    static DeviceKind GetDeviceKind(int32_t deviceIndex);
    /// Offers the four stick axis names to `test`; true at the first it accepts.
    static bool TryStickAxes(const std::function<bool(const std::string&)>& test);
    /// Offers the fourteen assignable button names to `test`; true at the first it accepts.
    static bool TryGamepadButtons(const std::function<bool(const std::string&)>& test);
    /// No effect (animation events call it beside their camera shakes).
    static void Vibrate(float duration, float magnitude);

    /// The user's file when there is one and it loads; else the defaults (`LoadDefaultBindings`); else
    /// the built-in tables. An unreadable user file is logged once and kept aside (`File::MoveAside`).
    static void LoadBindings();
    /// Replaces `bindings` from the shipped defaults; a missing file leaves the table as it is, a bad
    /// one is logged and leaves it too.
    static void LoadDefaultBindings();
    /// Loads `controlLabels` when the file is there (null when its root is no object); a bad file is
    /// logged and leaves the table as it is.
    static void LoadControlLabels();
    /// The table a bindings document describes: slot objects of 6 or more members as they stand, smaller
    /// ones and every slot 0-4 the document lacks with their built-in tables. Raises `FormatError` for a
    /// name that is no slot or action, a slot value that is no object, an object as an action's value
    /// or an array whose first item names no direction.
    static BindingTable BuildBindingTable(const JsonObject& document);
    /// Writes the user file (binary form, replaced whole) from `bindings`. Raises `NullReferenceError`
    /// without a table and `IOError` when the file cannot be written (the old one is kept).
    static void SaveBindings();

    /// Binds the action to a key; every other action of the slot (but `Join`) on that key becomes
    /// unbound. Returns how many did (for `Join`: whether it lost an axis binding). `KeyNotFoundError`
    /// for a slot without bindings.
    static int32_t SetKeyBinding(DeviceSlot slot, InputAction action, const std::string& keyName);
    /// Binds the action to an axis half, keeping its threshold; every other action (but `Join`) on the
    /// same half loses its axis name. Returns how many did (for `Join`: whether it lost a key).
    static int32_t SetAxisBinding(DeviceSlot slot, InputAction action, const std::string& axisName,
                                  AxisDirection direction);
    /// Whether an action of `currentSlot` has the unbound key or an empty axis name.
    static bool HasUnboundAction();
    /// The key name ("" for the unbound key), else "axis,Direction", else "".
    static std::string GetBindingName(DeviceSlot slot, InputAction action);
    /// The action's key name (the unbound name when there is none, then false).
    static bool TryGetKeyName(DeviceSlot slot, InputAction action, std::string& keyName);
    /// The action's axis binding ("" and `Negative` when there is none, then false).
    static bool TryGetAxisBinding(DeviceSlot slot, InputAction action, std::string& axisName,
                                  AxisDirection& direction);
    /// The label of an axis control ("" when the table, the kind or the key is missing).
    static std::string GetControlLabel(DeviceKind kind, int32_t control, bool firstSuffix);
    /// The label of a button control ("" when missing).
    static std::string GetControlLabelPlain(DeviceKind kind, int32_t control);

private:
    static std::string AxisKey(std::string_view axisName);
    static float GetPreviousAxisValue(const std::string& axisKey);
    static void SetCurrentAxisValue(const std::string& axisKey, float value);
    /// The slot's bindings, or null.
    static const SlotBindings* FindBindings(DeviceSlot slot);
    /// `GetButtonDown` (`down`) or `GetButtonUp`.
    static bool ButtonEdge(InputAction action, bool down);
    static SlotBindings& BindingsOf(DeviceSlot slot);
    /// Has the statics reset put every field back to its start value.
    static void RegisterReset();
    /// Reads the default file into `bindings`; false when it is missing or bad.
    static bool TryLoadDefaultBindings();
};

}  // namespace game
