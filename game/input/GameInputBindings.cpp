// The bindings table: built-in tables, the shipped and the user's files, rebinding and control labels.
#include <exception>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/MemoryStream.h"
#include "engine/base/NumberText.h"
#include "engine/base/Path.h"
#include "engine/input/KeyCode.h"
#include "engine/system/Application.h"
#include "engine/system/Debug.h"
#include "engine/system/RuntimePlatform.h"
#include "game/core/CommonUtils.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/input/GameInput.h"
#include "platform/inputkit/InputControlType.h"

namespace game {

namespace {

using engine::KeyCode;
using inputkit::InputControlType;

// Locale-free, and every threshold of three decimals or fewer reads back as the same float.
constexpr std::string_view kThresholdFormat = "0.###";

// A slot object is used as it stands only with more members than this; smaller ones get the built-in
// table.
constexpr int32_t kMinimumSlotMembers = 6;

// Stored as the key name of an action that has lost its key. The entry stays in the map, so
// HasUnboundAction can find it; axes mark the same state with an empty axis name.
std::string UnboundKeyName() {
    return engine::EnumName(KeyCode::None);
}

bool OnDownloadPlatform() {
    return engine::Application::get_platform() == engine::RuntimePlatform::AssetDownloadPlayer;
}

// Joins the type name and the message, since the handlers below catch std::exception and would
// otherwise log only what() without saying which kind of error it was.
std::string Describe(const std::exception& error) {
    return std::string(engine::ExceptionTypeName(error)) + ": " + error.what();
}

// Builds the table for either keyboard half. The two sets of keys share no key, so two players can
// use one keyboard. Spare gets no entry.
SlotBindings KeyboardTable(bool second) {
    const auto key = [](KeyCode code) { return engine::EnumName(code); };
    SlotBindings table;
    table.keys = {
        {InputAction::Right, key(second ? KeyCode::RightArrow : KeyCode::D)},
        {InputAction::Left, key(second ? KeyCode::LeftArrow : KeyCode::A)},
        {InputAction::Up, key(second ? KeyCode::UpArrow : KeyCode::W)},
        {InputAction::Down, key(second ? KeyCode::DownArrow : KeyCode::S)},
        {InputAction::Primary, key(second ? KeyCode::Keypad4 : KeyCode::J)},
        {InputAction::Secondary, key(second ? KeyCode::Keypad5 : KeyCode::K)},
        {InputAction::Special, key(second ? KeyCode::Keypad6 : KeyCode::L)},
        {InputAction::Jump, key(second ? KeyCode::Keypad0 : KeyCode::Space)},
        {InputAction::Ground, key(second ? KeyCode::RightShift : KeyCode::LeftShift)},
        {InputAction::Extra, key(second ? KeyCode::RightControl : KeyCode::LeftControl)},
        {InputAction::Switch, key(second ? KeyCode::KeypadMinus : KeyCode::Q)},
        {InputAction::Join, key(second ? KeyCode::KeypadEnter : KeyCode::Return)},
    };
    return table;
}

// Movement goes into the axes map and the other actions into the keys map, so no action sits in
// both. Right and Left share LeftStickX and differ only in direction, as do Up and Down with
// LeftStickY.
SlotBindings ControllerTable() {
    const auto control = [](InputControlType type) { return engine::EnumName(type); };
    const auto axis = [&control](InputControlType type, AxisDirection direction) {
        return AxisBinding(direction, control(type), GameInput::defaultThreshold);
    };
    SlotBindings table;
    table.axes = {
        {InputAction::Right, axis(InputControlType::LeftStickX, AxisDirection::Positive)},
        {InputAction::Left, axis(InputControlType::LeftStickX, AxisDirection::Negative)},
        {InputAction::Up, axis(InputControlType::LeftStickY, AxisDirection::Positive)},
        {InputAction::Down, axis(InputControlType::LeftStickY, AxisDirection::Negative)},
    };
    // Primary and Join both use Action3. That is allowed because the conflict loops in
    // SetKeyBinding and SetAxisBinding skip Join.
    table.keys = {
        {InputAction::Primary, control(InputControlType::Action3)},
        {InputAction::Secondary, control(InputControlType::Action2)},
        {InputAction::Special, control(InputControlType::Action4)},
        {InputAction::Jump, control(InputControlType::Action1)},
        {InputAction::Ground, control(InputControlType::RightTrigger)},
        {InputAction::Extra, control(InputControlType::RightStickButton)},
        {InputAction::Switch, control(InputControlType::RightBumper)},
        {InputAction::Join, control(InputControlType::Action3)},
    };
    return table;
}

// Slots 0-4 have built-in tables; any other slot has none.
SlotBindings BuiltInTable(DeviceSlot slot) {
    switch (slot) {
        case DeviceSlot::Keyboard1:
            return KeyboardTable(false);
        case DeviceSlot::Keyboard2:
            return KeyboardTable(true);
        case DeviceSlot::Gamepad1:
        case DeviceSlot::Gamepad2:
        case DeviceSlot::Gamepad3:
            return ControllerTable();
        default:
            return SlotBindings{};
    }
}

// Turns a name from the document into its enumerator, or throws. `what` only words the error. One
// unknown name abandons the whole table being built, not just the entry that holds it.
template <typename E>
E ParseName(const std::string& name, std::string_view what) {
    E value{};
    if (!engine::EnumTryParseName(name, value)) {
        throw engine::FormatError("GameInput::BuildBindingTable: \"" + name + "\" is no " +
                                  std::string(what));
    }
    return value;
}

// Fills both maps of a slot from its members. A member without children is a key name; one with
// children must be an array of direction, axis name and threshold, in that order. An action name
// that is no InputAction member throws.
void ReadSlot(const JsonObject& object, SlotBindings& slot) {
    for (const auto& [name, value] : object) {
        const InputAction action = ParseName<InputAction>(name, "action");
        // The null test has to come first, because get_Count is called through the pointer. A null
        // value is stored as an empty key name.
        if (value == nullptr || value->get_Count() == 0) {
            slot.keys.insert_or_assign(action, value == nullptr ? std::string() : value->get_Value());
            continue;
        }
        const auto array = std::dynamic_pointer_cast<JsonArray>(value);
        if (array == nullptr) {
            throw engine::FormatError("GameInput::BuildBindingTable: the axis of \"" + name +
                                      "\" is no array");
        }
        // Item 0 is sure to exist here, because a value with a count of 0 was taken as a key
        // above. A one-item array therefore still yields a direction, with an empty axis name and
        // a threshold of 0.
        const AxisDirection direction =
            ParseName<AxisDirection>(array->Get(0)->get_Value(), "axis direction");
        // Missing items read as "" and 0; typed reads of missing items would add them to the document.
        std::string axisName = array->get_Count() > 1 ? array->Get(1)->get_Value() : std::string();
        const float threshold = array->get_Count() > 2 ? array->Get(2)->get_AsFloat() : 0.0f;
        slot.axes.insert_or_assign(action, AxisBinding(direction, std::move(axisName), threshold));
    }
}

std::shared_ptr<JsonObject> RootObject(const JsonNodePtr& root, const std::string& path) {
    // The cast gives null both for a null root and for a root of another kind, such as an array,
    // so both end in the same error. The path is only used in the message.
    auto object = std::dynamic_pointer_cast<JsonObject>(root);
    if (object == nullptr) {
        throw engine::FormatError("\"" + path + "\" holds no object at its root");
    }
    return object;
}

// The user file's path, or nothing without a persistent-data folder.
std::optional<std::string> UserBindingsPath() {
    // Having no folder is treated as having no user file, so LoadBindings goes on to the defaults.
    // SaveBindings asks for the folder without this catch and lets the error reach its caller.
    try {
        return engine::Path::Combine(engine::Application::get_persistentDataPath(),
                                     GameInput::userBindingsFile);
    } catch (const engine::Exception&) {
        return std::nullopt;
    }
}

std::string StreamingPath(const std::string& file) {
    return engine::Path::Combine(engine::Application::get_streamingAssetsPath(), file);
}

// The text of a shipped file: downloaded on the download platform, else read when it is there.
std::optional<std::string> ReadStreamingText(const std::string& path) {
    // On the download platform the existence test below is not reached, and a missing file shows
    // only as an empty result from the download.
    if (OnDownloadPlatform()) {
        return CommonUtils::DownloadText(path);
    }
    if (!engine::File::Exists(path)) {
        return std::nullopt;
    }
    return engine::File::ReadAllText(path);
}

// The user file's tree; null when the download platform could not fetch it (the fetch logged why).
JsonNodePtr ReadUserFile(const std::string& path) {
    if (!OnDownloadPlatform()) {
        return JsonNode::LoadFromFile(path);
    }
    std::optional<std::vector<uint8_t>> bytes = CommonUtils::DownloadBytes(path);
    if (!bytes.has_value()) {
        return nullptr;
    }
    // The bytes are moved into the stream, so `bytes` must not be read after this line. The stream
    // stays alive until the tree has been loaded from it.
    engine::MemoryStream stream(std::move(*bytes), false);
    return JsonNode::LoadFromStream(stream);
}

}  // namespace

// Builds a complete table from a document without touching `bindings`, so a caller can assign the
// result once nothing has thrown. Slots present in the document are handled first and the gaps
// among the five polled slots are filled afterwards. An empty document thus gives the five
// built-in tables.
BindingTable GameInput::BuildBindingTable(const JsonObject& document) {
    BindingTable table;
    for (const auto& [name, value] : document) {
        const DeviceSlot slot = ParseName<DeviceSlot>(name, "device slot");
        const auto object = std::dynamic_pointer_cast<JsonObject>(value);
        if (object == nullptr) {
            throw engine::FormatError("GameInput::BuildBindingTable: the slot \"" + name + "\" is no object");
        }
        // operator[] creates the slot's entry if needed, so even a slot outside 0-4 named in the
        // document ends up in the table.
        SlotBindings& bindingsOfSlot = table[slot];
        // A slot with 6 members is read as written, and actions it leaves out stay without a
        // binding. A slot with 5 is dropped whole in favour of the built-in table; the two are not
        // merged. For a slot outside 0-4 that table is empty.
        if (object->get_Count() >= kMinimumSlotMembers) {
            ReadSlot(*object, bindingsOfSlot);
        } else {
            bindingsOfSlot = BuiltInTable(slot);
        }
    }
    // Every polled slot needs an entry: menus and joining poll all five, and a saved file keeps a gap.
    for (int32_t slot = 0; slot <= static_cast<int32_t>(DeviceSlot::Gamepad3); ++slot) {
        if (!table.contains(static_cast<DeviceSlot>(slot))) {
            table.emplace(static_cast<DeviceSlot>(slot), BuiltInTable(static_cast<DeviceSlot>(slot)));
        }
    }
    return table;
}

// Tries three sources in turn: the user's file, the shipped defaults, then the built-in tables.
// Each step runs only if the one before gave no table, so `bindings` holds a table whenever this
// returns normally.
void GameInput::LoadBindings() {
    RegisterReset();
    engine::Debug::Log("GameInput::LoadBindings: loading the input bindings");
    const std::optional<std::string> path = UserBindingsPath();
    if (path.has_value() && engine::File::Exists(*path)) {
        try {
            const JsonNodePtr root = ReadUserFile(*path);
            if (root != nullptr) {
                // The assignment comes after parsing and building have both succeeded, so an error
                // in either leaves the earlier `bindings` as it was. A null root skips this and
                // falls through to the defaults without moving the file aside.
                bindings = BuildBindingTable(*RootObject(root, *path));
                return;
            }
        } catch (const std::exception& error) {
            std::string kept;
            try {
                // Moving the unreadable file away keeps its contents from being overwritten by the
                // next SaveBindings, which writes to the same path, and spares the next load from
                // failing on it again.
                kept = "kept as \"" + engine::File::MoveAside(*path, kKeptBadUserFiles) + "\"";
            } catch (const engine::IOError& moveError) {
                // A failed move is only noted in the log text. Were the IOError to escape from
                // here, the defaults below would not be loaded.
                kept = std::string("it could not be moved aside (") + moveError.what() + ")";
            }
            engine::Debug::LogError("GameInput::LoadBindings: the user bindings \"" + *path +
                                    "\" are unreadable (" + Describe(error) + "); " + kept +
                                    "; loading the defaults");
        }
    }
    if (!TryLoadDefaultBindings()) {
        // The empty object has no slots to read, so this takes just the gap-filling loop of
        // BuildBindingTable and depends on no file.
        bindings = BuildBindingTable(JsonObject());
    }
}

// The result is dropped on purpose of the call: if the shipped file is missing or bad, the
// bindings in use before stay in place. Unlike LoadBindings, there is no step down to the built-in
// tables.
void GameInput::LoadDefaultBindings() {
    RegisterReset();
    TryLoadDefaultBindings();
}

// Replaces `bindings` and returns true only when the shipped file was fetched, parsed and built.
// On false the old value is untouched, and the caller decides whether it needs another source.
bool GameInput::TryLoadDefaultBindings() {
    engine::Debug::Log("GameInput::LoadDefaultBindings: loading the default input bindings");
    const std::string path = StreamingPath(defaultBindingsFile);
    try {
        const std::optional<std::string> text = ReadStreamingText(path);
        if (!text.has_value()) {
            return false;
        }
        bindings = BuildBindingTable(*RootObject(JsonNode::Parse(*text), path));
        return true;
    } catch (const std::exception& error) {
        engine::Debug::LogError("GameInput::LoadDefaultBindings: \"" + path + "\" cannot be loaded (" +
                                Describe(error) + ")");
        return false;
    }
}

void GameInput::LoadControlLabels() {
    RegisterReset();
    const std::string path = StreamingPath(controlLabelsFile);
    if (!engine::File::Exists(path)) {
        return;
    }
    try {
        const std::optional<std::string> text =
            OnDownloadPlatform() ? CommonUtils::DownloadText(path) : engine::File::ReadAllText(path);
        if (text.has_value()) {
            // A root that is no object makes the cast null, which clears labels loaded earlier;
            // LabelOf then answers with empty strings. If Parse throws instead, the earlier labels
            // stay.
            controlLabels = std::dynamic_pointer_cast<JsonObject>(JsonNode::Parse(*text));
        }
    } catch (const std::exception& error) {
        engine::Debug::LogError("GameInput::LoadControlLabels: \"" + path + "\" cannot be loaded (" +
                                Describe(error) + ")");
    }
}

// Writes the layout that BuildBindingTable reads: slot names at the root, action names below, a
// plain string for a key and a three-item array for an axis. Slots and actions are written by
// name, so renaming an enumerator makes older files unreadable.
void GameInput::SaveBindings() {
    // Asked for first, so that without a folder the call fails before any tree is built.
    const std::string folder = engine::Application::get_persistentDataPath();
    engine::CheckNotNull(bindings.has_value() ? &*bindings : nullptr, "GameInput.bindings");
    const auto root = JsonObject::New();
    for (const auto& [slot, slotBindings] : *bindings) {
        const auto object = JsonObject::New();
        for (const auto& [action, keyName] : slotBindings.keys) {
            object->Add(engine::EnumName(action), JsonNode::FromString(keyName));
        }
        // Added after the keys, so an action bound both ways is written with its axis.
        for (const auto& [action, binding] : slotBindings.axes) {
            const auto axis = JsonArray::New();
            axis->Add(JsonNode::FromString(engine::EnumName(binding.direction)));
            axis->Add(JsonNode::FromString(binding.axisName));
            // The threshold is stored as text and read back through get_AsFloat. The format keeps
            // at most three decimals, so 0.25 is written as "0.25", while 0.1234 would come back
            // as 0.123.
            axis->Add(
                JsonNode::FromString(engine::NumberText::FormatCustom(binding.threshold, kThresholdFormat)));
            object->Add(engine::EnumName(action), axis);
        }
        root->Add(engine::EnumName(slot), object);
    }
    root->SaveToFile(engine::Path::Combine(folder, userBindingsFile));
}

// Returns a reference into `bindings`, so the setters change the live table directly. Do not hold
// it across a load, which replaces the whole table. Throws when nothing is loaded or the slot has
// no entry, where the TryGet methods return false for a missing slot.
SlotBindings& GameInput::BindingsOf(DeviceSlot slot) {
    engine::CheckNotNull(bindings.has_value() ? &*bindings : nullptr, "GameInput.bindings");
    const auto it = bindings->find(slot);
    if (it == bindings->end()) {
        throw engine::KeyNotFoundError("GameInput: the device slot " + engine::EnumName(slot) +
                                       " has no bindings");
    }
    return it->second;
}

// Binds a key and takes it from the slot's other actions, returning how many lost theirs. With the
// built-in first keyboard, giving J to Jump sets Primary to the None name and returns 1. Other
// slots are not searched, so the same key may be used in two slots.
int32_t GameInput::SetKeyBinding(DeviceSlot slot, InputAction action, const std::string& keyName) {
    SlotBindings& table = BindingsOf(slot);
    table.keys.insert_or_assign(action, keyName);
    // An action must not keep both kinds of binding: SaveBindings writes the axis last, so a
    // leftover axis would replace the new key on the next load.
    const bool removed = table.axes.erase(action) > 0;
    // Join may share a key with any action, so nothing is unbound for it. The result then tells
    // only whether its own axis was removed.
    if (action == InputAction::Join) {
        return removed ? 1 : 0;
    }
    int32_t unbound = 0;
    for (auto& [other, otherKey] : table.keys) {
        if (other != action && other != InputAction::Join && otherKey == keyName) {
            otherKey = UnboundKeyName();
            ++unbound;
        }
    }
    return unbound;
}

// Binds one half of an axis and clears it from the slot's other actions, returning how many were
// cleared. With the built-in controller table, giving LeftStickX Positive to Up clears Right and
// returns 1; Left stays, since its direction is Negative.
int32_t GameInput::SetAxisBinding(DeviceSlot slot, InputAction action, const std::string& axisName,
                                  AxisDirection direction) {
    SlotBindings& table = BindingsOf(slot);
    // An existing axis binding is changed in place so that its threshold survives the rebinding.
    // Only an action that had no axis before gets defaultThreshold.
    if (const auto it = table.axes.find(action); it != table.axes.end()) {
        it->second.direction = direction;
        it->second.axisName = axisName;
    } else {
        table.axes.emplace(action, AxisBinding(direction, axisName, defaultThreshold));
    }
    // The key has to go, because GetBindingName and the prompt spawner look at keys first and
    // would go on showing the old one.
    const bool removed = table.keys.erase(action) > 0;
    if (action == InputAction::Join) {
        return removed ? 1 : 0;
    }
    int32_t cleared = 0;
    for (auto& [other, binding] : table.axes) {
        if (other != action && other != InputAction::Join && binding.axisName == axisName &&
            binding.direction == direction) {
            // Only the name is cleared. The entry remains with its direction and threshold, which
            // lets HasUnboundAction report it and a later rebinding reuse the threshold.
            binding.axisName.clear();
            ++cleared;
        }
    }
    return cleared;
}

// Looks at currentSlot alone and recognises both marks of a lost binding, the None key name and
// the empty axis name. An action with no entry in either map, such as Spare in the built-in
// tables, does not count.
bool GameInput::HasUnboundAction() {
    const SlotBindings& table = BindingsOf(currentSlot);
    const std::string unbound = UnboundKeyName();
    for (const auto& [action, keyName] : table.keys) {
        if (keyName == unbound) {
            return true;
        }
    }
    for (const auto& [action, binding] : table.axes) {
        if (binding.axisName.empty()) {
            return true;
        }
    }
    return false;
}

// Gives the text to show for a binding: the key name, or axis and direction such as
// "LeftStickX,Positive". Unbound and absent actions both give an empty string. A key entry settles
// the answer even when it is unbound; the axes are then not consulted.
std::string GameInput::GetBindingName(DeviceSlot slot, InputAction action) {
    const SlotBindings& table = BindingsOf(slot);
    if (const auto key = table.keys.find(action); key != table.keys.end()) {
        return key->second == UnboundKeyName() ? std::string() : key->second;
    }
    if (const auto axis = table.axes.find(action);
        axis != table.axes.end() && !axis->second.axisName.empty()) {
        return axis->second.axisName + "," + engine::EnumName(axis->second.direction);
    }
    return std::string();
}

// True means that a key entry exists, not that a key is bound: an unbound action returns true with
// the None name. On false the output holds that same name, so it is set on every path.
bool GameInput::TryGetKeyName(DeviceSlot slot, InputAction action, std::string& keyName) {
    keyName = UnboundKeyName();
    const SlotBindings* table = FindBindings(slot);
    if (table == nullptr) {
        return false;
    }
    const auto key = table->keys.find(action);
    if (key == table->keys.end()) {
        return false;
    }
    keyName = key->second;
    return true;
}

// The outputs are reset first, so a false result leaves an empty name and Negative rather than old
// values. An axis cleared by a conflict still returns true, with an empty name.
bool GameInput::TryGetAxisBinding(DeviceSlot slot, InputAction action, std::string& axisName,
                                  AxisDirection& direction) {
    axisName.clear();
    direction = AxisDirection::Negative;
    const SlotBindings* table = FindBindings(slot);
    if (table == nullptr) {
        return false;
    }
    const auto axis = table->axes.find(action);
    if (axis == table->axes.end()) {
        return false;
    }
    axisName = axis->second.axisName;
    direction = axis->second.direction;
    return true;
}

namespace {

// The label under `key` of the kind's table; "" when the table, the kind or the key is missing.
std::string LabelOf(DeviceKind kind, const std::string& key) {
    if (GameInput::controlLabels == nullptr) {
        return std::string();
    }
    // The kind's name selects a nested object. A value of another type under that name makes the
    // cast null and is treated like a missing kind.
    const auto kindTable =
        std::dynamic_pointer_cast<JsonObject>(GameInput::controlLabels->Get(engine::EnumName(kind)));
    if (kindTable == nullptr) {
        return std::string();
    }
    return JsonNode::TextOf(kindTable->Get(key)).value_or(std::string());
}

}  // namespace

// For control 3 the key is kAxisLabelPrefix, "3", a comma and one of the two suffixes. It must
// match the label file's key exactly, as LabelOf does a plain lookup and gives an empty string
// otherwise.
std::string GameInput::GetControlLabel(DeviceKind kind, int32_t control, bool firstSuffix) {
    const std::string key = std::string(kAxisLabelPrefix) + engine::NumberText::Format(control) + "," +
                            std::string(firstSuffix ? kFirstAxisLabelSuffix : kSecondAxisLabelSuffix);
    return LabelOf(kind, key);
}

// Same lookup with the other prefix and neither comma nor suffix, for labels that do not
// distinguish two halves.
std::string GameInput::GetControlLabelPlain(DeviceKind kind, int32_t control) {
    return LabelOf(kind, std::string(kPlainLabelPrefix) + engine::NumberText::Format(control));
}

}  // namespace game
