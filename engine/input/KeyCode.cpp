// The key-code name table and the mouse and joystick code arithmetic.
#include "engine/input/KeyCode.h"

#include <array>
#include <span>

namespace engine {
namespace {

// Expands the single ENGINE_KEY_CODES list at compile time into a name table and an array marking
// which numbers are members, so a key added to the list reaches both. The mouse and joystick
// conversions use plain arithmetic instead, which holds only while those codes stay contiguous and
// in order.
#define ENGINE_KEY_CODE_ENTRY(name, value) EnumTable::Entry{#name, value},
constexpr EnumTable::Entry kEntries[] = {ENGINE_KEY_CODES(ENGINE_KEY_CODE_ENTRY)};
#undef ENGINE_KEY_CODE_ENTRY

constexpr EnumTable kTable{"KeyCode", std::span<const EnumTable::Entry>(kEntries)};

// Which numbers are members, for the checks on every event.
constexpr std::array<bool, kKeyCodeCount> kDefined = [] {
    std::array<bool, kKeyCodeCount> defined{};
    for (const EnumTable::Entry& entry : kEntries) {
        // An entry numbered kKeyCodeCount or higher would index past the array, which a constant
        // expression rejects at compile time.
        defined[static_cast<size_t>(entry.value)] = true;
    }
    return defined;
}();

}  // namespace

const EnumTable& EnumTableOf(KeyCode*) {
    return kTable;
}

bool IsDefinedKeyCode(int32_t code) noexcept {
    return code >= 0 && code < kKeyCodeCount && kDefined[static_cast<size_t>(code)];
}

KeyCode MouseKeyCode(int32_t button) noexcept {
    if (button < 0 || button >= kMouseButtonCount) {
        return KeyCode::None;
    }
    return static_cast<KeyCode>(kFirstMouseKey + button);
}

KeyCode JoystickKeyCode(int32_t joystick, int32_t button) noexcept {
    // The joystick bound is inclusive because 0 stands for any joystick, giving nine blocks of
    // twenty.
    if (joystick < 0 || joystick > kJoystickKeyCount || button < 0 || button >= kJoystickButtonCount) {
        return KeyCode::None;
    }
    return static_cast<KeyCode>(kFirstJoystickKey + joystick * kJoystickButtonCount + button);
}

bool TryGetJoystickButton(KeyCode code, int32_t& joystick, int32_t& button) noexcept {
    const int32_t offset = static_cast<int32_t>(code) - kFirstJoystickKey;
    if (offset < 0 || offset >= (kJoystickKeyCount + 1) * kJoystickButtonCount) {
        return false;
    }
    // Code 375 has offset 45, so joystick 2, button 5.
    joystick = offset / kJoystickButtonCount;
    button = offset % kJoystickButtonCount;
    return true;
}

}  // namespace engine
