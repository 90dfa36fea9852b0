// Key codes: the frozen name-number table, undefined codes as numbers, joystick codes to device and button.
#include "engine/input/KeyCode.h"

#include <gtest/gtest.h>

#include "tests/support/EnumGolden.h"

namespace engine {
namespace {

// Checks the engine's key codes as a fixed numbering. One test compares the whole enum with a
// golden file, one feeds in numbers that have no name, and one converts joystick codes to device
// and button and back. All of them work by casting raw integers to the enum, so a renumbered entry
// shows up as a failure.
TEST(KeyCode, NamesAndNumbersMatchTheGoldenTable) {
    testkit::ExpectEnumMatchesGolden<KeyCode>(FIXTURES_DIR "/engine/input/keycodes.txt", kKeyCodeCount + 20);
}

TEST(KeyCode, UndefinedCodesPrintAsTheirNumbers) {
    for (const int32_t code : {1, 37, 128, 255, 314, 320, 322, 510, -1}) {
        EXPECT_EQ(EnumName(static_cast<KeyCode>(code)), NumberText::Format(code));
        EXPECT_FALSE(IsDefinedKeyCode(code)) << code;
    }
    // Preset to a real key so that the last check can show a failed parse leaves the output alone.
    // Digits and wrong letter case are both refused.
    KeyCode parsed = KeyCode::Space;
    EXPECT_FALSE(EnumTryParseName("37", parsed));
    EXPECT_FALSE(EnumTryParseName("space", parsed));
    EXPECT_EQ(parsed, KeyCode::Space);
}

TEST(KeyCode, JoystickCodesMapToDeviceAndButton) {
    // Codes run in blocks of 20 from 330, so 394 is 330 + 3 * 20 + 4: joystick 3, button 4.
    const struct {
        int32_t code;
        bool joystickKey;
        int32_t joystick;
        int32_t button;
    } cases[] = {
        {329, false, 0, 0}, {330, true, 0, 0}, {349, true, 0, 19}, {350, true, 1, 0},  {369, true, 1, 19},
        {370, true, 2, 0},  {394, true, 3, 4}, {490, true, 8, 0},  {509, true, 8, 19}, {510, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        int32_t joystick = -1;
        int32_t button = -1;
        ASSERT_EQ(TryGetJoystickButton(static_cast<KeyCode>(c.code), joystick, button), c.joystickKey);
        if (c.joystickKey) {
            EXPECT_EQ(joystick, c.joystick);
            EXPECT_EQ(button, c.button);
            EXPECT_EQ(JoystickKeyCode(joystick, button), static_cast<KeyCode>(c.code));
        }
    }
    EXPECT_EQ(EnumName(KeyCode::Joystick3Button4), "Joystick3Button4");
    // Out-of-range devices and buttons give None instead of running into a neighbouring block.
    EXPECT_EQ(JoystickKeyCode(9, 0), KeyCode::None);
    EXPECT_EQ(JoystickKeyCode(1, 20), KeyCode::None);
    EXPECT_EQ(MouseKeyCode(0), KeyCode::Mouse0);
    EXPECT_EQ(MouseKeyCode(7), KeyCode::None);
}

}  // namespace
}  // namespace engine
