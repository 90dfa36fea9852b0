// The switch touch button holds the on-screen Switch while a pointer presses it.
#include "game/input/SwitchTouchButton.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/JsonObject.h"
#include "game/input/GameInput.h"
#include "tests/engine/ui/EventKit.h"

namespace game {
namespace {

using engine::TouchPhase;
using engine::Vector2;

// Drives the on-screen Switch button frame by frame, by direct calls or by injected fingers, and
// reads the result back through GameInput. Prepare gives GameInput a binding table built from a
// new JSON object. Each SwitchFrame then ends the input frame, runs the next one and writes the
// edges and the hold as a short token. A test acts between two SwitchFrame calls, so its press or
// lift shows in the token that follows.
class SwitchTouchButtonTest : public uitest::EventTest {
protected:
    void Prepare() override {
        EventTest::Prepare();
        GameInput::bindings = GameInput::BuildBindingTable(*JsonObject::New());
    }

    // One frame, ended as the game root ends it; "d"/"u" for the edges seen, "h" while held.
    std::string SwitchFrame() {
        GameInput::EndFrame();
        Frame();
        std::string seen;
        seen += GameInput::GetButtonDown(InputAction::Switch) ? "d" : "";
        seen += GameInput::GetButtonUp(InputAction::Switch) ? "u" : "";
        seen += GameInput::GetButton(InputAction::Switch) ? "h" : "-";
        return seen;
    }
};

TEST_F(SwitchTouchButtonTest, HeldThreeFramesItGivesOnePressAndThreeHolds) {
    const engine::Ref<SwitchTouchButton> button =
        Target<SwitchTouchButton>("Switch", Vector2(40, 10), Vector2(16, 16));
    button->OnPress();
    std::string seen;
    for (int32_t frame = 0; frame < 3; ++frame) {
        seen += SwitchFrame() + " ";
    }
    button->OnRelease();
    seen += SwitchFrame();
    // Four frames give four tokens. The down edge lasts one frame, and in the release frame the
    // hold is already gone when the up edge shows.
    EXPECT_EQ(seen, "dh h h u-");
}

TEST_F(SwitchTouchButtonTest, AFingerOnTheButtonHoldsSwitchUntilItLifts) {
    Target<SwitchTouchButton>("Switch", Vector2(40, 10), Vector2(16, 16));
    std::string seen;
    Finger(0, TouchPhase::Began, Vector2(10, 10));  // beside the button
    seen += SwitchFrame() + " ";
    Finger(0, TouchPhase::Ended, Vector2(10, 10));
    seen += SwitchFrame() + " ";
    // (40, 10) plus half the 16 by 16 size gives (48, 18), while the first finger at x = 10 stays
    // 30 units to the left.
    Finger(1, TouchPhase::Began, Vector2(48, 18));
    seen += SwitchFrame() + " ";
    seen += SwitchFrame() + " ";
    Finger(1, TouchPhase::Ended, Vector2(48, 18));
    seen += SwitchFrame() + " ";
    seen += SwitchFrame();
    EXPECT_EQ(seen, "- - dh h u- -");
}

}  // namespace
}  // namespace game
