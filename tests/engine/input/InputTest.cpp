// Engine input through the frame loop: key edges, named axes and buttons, touches, mouse, text, joysticks.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// Runs the test's reads in every fixed step and update.
class InputProbe : public MonoBehaviour {
    ENGINE_TYPE(InputProbe, MonoBehaviour, "Test.InputProbe")

public:
    // Must be set before the first frame runs, because calling an empty std::function throws.
    std::function<void(const char*)> read;
    // Runs once per fixed step, so several times in a frame with more than one tick, ahead of that
    // frame's Update.
    void FixedUpdate() override { read("tick"); }
    void Update() override { read("update"); }
};

// Packs the three queries into one word: D for the down edge, H for held, U for the up edge, with
// a dash for each that is false. "D-U" is thus a key pressed and released within one frame.
std::string KeyState(KeyCode key) {
    return std::string(Input::GetKeyDown(key) ? "D" : "-") + (Input::GetKey(key) ? "H" : "-") +
           (Input::GetKeyUp(key) ? "U" : "-");
}

// Gives the tests a world whose scripted input source delivers events by frame number. A test
// queues events first, then runs frames and reads Input either from a probe inside the frame or
// after RunFrame returns.
class InputTest : public testkit::WorldTest {
protected:
    // Records `describe()` at each tick and update of every frame as "<frame>:<where>:<text>".
    Lines RunRecording(int32_t frames, int32_t ticksPerFrame, const std::function<std::string()>& describe) {
        Lines lines;
        Ref<InputProbe> probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
        // Declared outside the loop because the probe's function reads it by reference to label
        // each line.
        int32_t frame = 0;
        // Captures this call's locals by reference, so the world must not run further frames with
        // this probe after the method returns. The callers' loop restarts the world before each
        // recording.
        probe->read = [&](const char* where) {
            lines.push_back(std::to_string(frame) + ":" + where + ":" + describe());
        };
        for (frame = 1; frame <= frames; ++frame) {
            // With two ticks per frame each frame adds three lines: tick, tick, update.
            world().RunFrame(0.05, ticksPerFrame);
        }
        return lines;
    }
};

TEST_F(InputTest, KeyEdgesHoldForTheWholeFrameThatSawThem) {
    // Edges belong to the frame and not to a tick, so both ticks and the update of a frame must
    // read the same word. A press and release in the same frame shows both edges without H, as the
    // key is up by the time scripts look. Released and pressed again, the key shows all three,
    // DHU, and is simply held in the next frame.
    const struct {
        const char* name;
        std::vector<std::pair<int64_t, bool>> presses;  // frame, down
        Lines expected;
    } cases[] = {
        {"press, hold, release",
         {{2, true}, {4, false}},
         {"1:tick:---", "1:tick:---", "1:update:---", "2:tick:DH-", "2:tick:DH-", "2:update:DH-",
          "3:tick:-H-", "3:tick:-H-", "3:update:-H-", "4:tick:--U", "4:tick:--U", "4:update:--U",
          "5:tick:---", "5:tick:---", "5:update:---"}},
        {"press and release in one frame",
         {{2, true}, {2, false}},
         {"1:tick:---", "1:tick:---", "1:update:---", "2:tick:D-U", "2:tick:D-U", "2:update:D-U",
          "3:tick:---", "3:tick:---", "3:update:---", "4:tick:---", "4:tick:---", "4:update:---",
          "5:tick:---", "5:tick:---", "5:update:---"}},
        {"release, press again in one frame",
         {{1, true}, {3, false}, {3, true}},
         {"1:tick:DH-", "1:tick:DH-", "1:update:DH-", "2:tick:-H-", "2:tick:-H-", "2:update:-H-",
          "3:tick:DHU", "3:tick:DHU", "3:update:DHU", "4:tick:-H-", "4:tick:-H-", "4:update:-H-",
          "5:tick:-H-", "5:tick:-H-", "5:update:-H-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame numbers and key states start afresh, so a key still held in one case cannot leak
        // into the next.
        RestartWorld();
        for (const auto& [frame, down] : c.presses) {
            // Queued before any frame runs; the number is the frame that will see the event,
            // counted from 1.
            world().get_input().Add(frame, InputEvent::Key(KeyCode::Space, down));
        }
        EXPECT_EQ(RunRecording(5, 2, [] { return KeyState(KeyCode::Space); }), c.expected);
    }
}

TEST_F(InputTest, AnyKeyDownCountsKeysMouseJoystickButtonsAndTouches) {
    const struct {
        const char* name;
        std::vector<InputEvent> events;
        bool anyKeyAfterwards;
    } cases[] = {
        {"keyboard key", {InputEvent::Key(KeyCode::Q, true)}, true},
        {"mouse button", {InputEvent::MouseButton(1, true)}, true},
        {"joystick button",
         {InputEvent::JoystickAttach(4, "Pad"), InputEvent::JoystickButton(4, 3, true)},
         true},
        {"touch", {InputEvent::TouchAt(0, TouchPhase::Began, Vector2(5, 5))}, true},
        {"touch without the mouse stand-in",
         {InputEvent::TouchAt(0, TouchPhase::Began, Vector2(5, 5))},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Input::set_simulateMouseWithTouches(c.anyKeyAfterwards || c.events[0].type != InputEventType::Touch);
        for (const InputEvent& event : c.events) {
            // Frame 2 leaves frame 1 as a quiet frame, which shows that anyKeyDown was false
            // before the event.
            world().get_input().Add(2, event);
        }
        world().RunFrame(0.02);
        EXPECT_FALSE(Input::get_anyKeyDown());
        world().RunFrame(0.02);
        EXPECT_TRUE(Input::get_anyKeyDown());
        // No new event arrives in frame 3: the down edge is gone while the button or key is still
        // held.
        world().RunFrame(0.02);
        EXPECT_FALSE(Input::get_anyKeyDown());
        EXPECT_EQ(Input::get_anyKey(), c.anyKeyAfterwards);
    }
}

TEST_F(InputTest, AxesReadKeysAndJoystickAxesBeyondTheirDeadZone) {
    InputSettings settings;
    // Keys only: either positive key gives 1, the negative key -1, and both directions together
    // cancel to 0.
    settings.axes.push_back({"Horizontal", {KeyCode::D, KeyCode::RightArrow}, {KeyCode::A}});
    // After the two empty key lists come the joystick, the axis, the dead zone and the inversion.
    // Joystick 0 means any joystick.
    settings.axes.push_back({"Stick", {}, {}, 0, 0, 0.2f, false});
    // Bound to the second joystick in attach order and its axis 1, with the sign turned: 0.6 reads
    // as -0.6. While only one joystick is attached it reads 0, even if that one's axis 1 is moved.
    settings.axes.push_back({"Pad2Y", {}, {}, 2, 1, 0.1f, true});
    // A value must exceed the dead zone to count, so exactly 0.2 still gives 0. Beyond it the
    // value passes unchanged: -0.7 stays -0.7 and is not rescaled from the edge of the zone. For
    // "any joystick" the first device's 0.1 is ignored and the second's 0.5 is taken.
    const struct {
        const char* name;
        std::vector<InputEvent> events;
        const char* axis;
        float expected;
    } cases[] = {
        {"positive key", {InputEvent::Key(KeyCode::D, true)}, "Horizontal", 1.0f},
        {"second positive key", {InputEvent::Key(KeyCode::RightArrow, true)}, "Horizontal", 1.0f},
        {"negative key", {InputEvent::Key(KeyCode::A, true)}, "Horizontal", -1.0f},
        {"both keys",
         {InputEvent::Key(KeyCode::D, true), InputEvent::Key(KeyCode::A, true)},
         "Horizontal",
         0.0f},
        {"no key", {}, "Horizontal", 0.0f},
        {"inside the dead zone",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAxis(1, 0, 0.1f)},
         "Stick",
         0.0f},
        {"at the dead zone",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAxis(1, 0, 0.2f)},
         "Stick",
         0.0f},
        {"beyond the dead zone",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAxis(1, 0, -0.7f)},
         "Stick",
         -0.7f},
        {"any joystick: the first beyond the dead zone",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAttach(2, "B"),
          InputEvent::JoystickAxis(1, 0, 0.1f), InputEvent::JoystickAxis(2, 0, 0.5f)},
         "Stick",
         0.5f},
        {"second joystick, inverted",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAttach(2, "B"),
          InputEvent::JoystickAxis(1, 1, 0.9f), InputEvent::JoystickAxis(2, 1, 0.6f)},
         "Pad2Y",
         -0.6f},
        {"second joystick absent",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAxis(1, 1, 0.9f)},
         "Pad2Y",
         0.0f},
        {"out-of-range value is clamped",
         {InputEvent::JoystickAttach(1, "A"), InputEvent::JoystickAxis(1, 0, 3.0f)},
         "Stick",
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the keys and joysticks of the previous case before this one is set up, as all
        // cases share the static Input state.
        Input::Reset();
        Input::Configure(settings);
        for (const InputEvent& event : c.events) {
            // Applied directly, without running a frame, since axis values depend on current state
            // and not on edges.
            Input::ApplyEvent(event);
        }
        EXPECT_EQ(Input::GetAxisRaw(c.axis), c.expected);
        // GetAxis gives the same value as GetAxisRaw at once; there is no smoothing over time.
        EXPECT_EQ(Input::GetAxis(c.axis), c.expected);
    }
}

TEST_F(InputTest, UndefinedNamesReadNothingAndLogOncePerName) {
    InputSettings settings;
    settings.buttons.push_back({"Pause", {KeyCode::Escape, KeyCode::JoystickButton7}});
    Input::Configure(settings);
    // Escape goes down in frame 3 and is not released, so the down edge must show in one of the
    // 100 updates only.
    world().get_input().Press(3, KeyCode::Escape);
    Ref<InputProbe> probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    int32_t pauses = 0;
    probe->read = [&](const char* where) {
        // Leaves out the fixed steps, which would see the same down edge and could count the press
        // again.
        if (std::string(where) != "update") {
            return;
        }
        EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.0f);
        EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
        EXPECT_FALSE(Input::GetButton("Fire"));
        EXPECT_FALSE(Input::GetButtonDown("Fire"));
        // Names are case-sensitive: "fire" is a different undefined name from "Fire" and gets its
        // own log entry.
        EXPECT_FALSE(Input::GetButtonUp("fire"));
        pauses += Input::GetButtonDown("Pause") ? 1 : 0;
    };
    world().RunFrames(100, 0.02);
    EXPECT_EQ(pauses, 1);
    // One entry for 200 reads. GetAxisRaw asks first and is named in the message; the GetAxis call
    // for the same name then adds nothing.
    EXPECT_EQ(
        world().get_log().Expect(LogType::Error, "Input::GetAxisRaw: the project defines no axis 'Jump'"), 1);
    // GetButton and GetButtonDown share the record of reported names, so "Fire" is logged once for
    // both.
    EXPECT_EQ(world().get_log().Expect(LogType::Error, "the project defines no button 'Fire'"), 1);
    EXPECT_EQ(world().get_log().Expect(LogType::Error, "the project defines no button 'fire'"), 1);
}

TEST_F(InputTest, NamedButtonsFollowAnyOfTheirKeys) {
    InputSettings settings;
    settings.buttons.push_back({"Pause", {KeyCode::Escape, KeyCode::JoystickButton7}});
    Input::Configure(settings);
    ScriptedInputSource& input = world().get_input();
    // Device id 9 is attached one frame before its button is used, because a button event for an
    // unknown joystick is ignored. JoystickButton7 matches button 7 on whichever joystick has it.
    input.Add(1, InputEvent::JoystickAttach(9, "Pad")).Add(2, InputEvent::JoystickButton(9, 7, true));
    input.Press(3, KeyCode::Escape)
        .Add(4, InputEvent::JoystickButton(9, 7, false))
        .Release(5, KeyCode::Escape);
    const Lines lines = [&] {
        Lines out;
        for (int frame = 1; frame <= 5; ++frame) {
            world().RunFrame(0.02);
            out.push_back(std::string(Input::GetButtonDown("Pause") ? "D" : "-") +
                          (Input::GetButton("Pause") ? "H" : "-") +
                          (Input::GetButtonUp("Pause") ? "U" : "-"));
        }
        return out;
    }();
    // The states of the keys are joined by "or". In frame 3 Escape gives a second down edge
    // although the button is already held, and in frame 4 the joystick's release gives an up edge
    // while Escape still holds it. A user of this button must not assume that down and held-before
    // exclude each other.
    EXPECT_EQ(lines, (Lines{"---", "DH-", "DH-", "-HU", "--U"}));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndTheFirstDrivesTheMouse) {
    ScriptedInputSource& input = world().get_input();
    // Frame 3 has no event on purpose: both fingers are then reported as Stationary at their last
    // position.
    input.Add(1, InputEvent::TouchAt(0, TouchPhase::Began, Vector2(10, 20)));
    input.Add(2, InputEvent::TouchAt(0, TouchPhase::Moved, Vector2(15, 25)));
    input.Add(2, InputEvent::TouchAt(1, TouchPhase::Began, Vector2(100, 100)));
    input.Add(4, InputEvent::TouchAt(0, TouchPhase::Ended, Vector2(16, 26)));
    input.Add(5, InputEvent::TouchAt(1, TouchPhase::Canceled, Vector2(100, 100)));
    Lines lines;
    for (int frame = 1; frame <= 6; ++frame) {
        world().RunFrame(0.02);
        std::string line;
        for (const Touch& touch : Input::get_touches()) {
            line += std::to_string(touch.fingerId) + EnumName(touch.phase) + "(" +
                    std::to_string(static_cast<int>(touch.position.x)) + "," +
                    std::to_string(static_cast<int>(touch.position.y)) + ") ";
        }
        // The mouse position follows finger 0 and stays at its last point, 16,26, once that finger
        // is gone.
        const Vector3 mouse = Input::get_mousePosition();
        line += "mouse " + KeyState(KeyCode::Mouse0) + " " + std::to_string(static_cast<int>(mouse.x)) + "," +
                std::to_string(static_cast<int>(mouse.y));
        lines.push_back(line);
    }
    // Finger 1 does not take over the mouse when finger 0 ends: the mouse goes up in frame 4 and
    // stays up, though finger 1 is still down. An ended or cancelled touch is listed for one frame
    // with that phase and dropped in the next.
    EXPECT_EQ(lines, (Lines{
                         "0Began(10,20) mouse DH- 10,20",
                         "0Moved(15,25) 1Began(100,100) mouse -H- 15,25",
                         "0Stationary(15,25) 1Stationary(100,100) mouse -H- 15,25",
                         "0Ended(16,26) 1Stationary(100,100) mouse --U 16,26",
                         "1Canceled(100,100) mouse --- 16,26",
                         "mouse --- 16,26",
                     }));
    EXPECT_EQ(Input::get_touchCount(), 0);
    // With no touches left even index 0 is out of range, so callers have to look at touchCount
    // first.
    EXPECT_THROW(Input::GetTouch(0), IndexOutOfRangeError);
}

TEST_F(InputTest, ATapWithinOneFrameShowsBeganThenEnded) {
    world()
        .get_input()
        .Add(1, InputEvent::TouchAt(3, TouchPhase::Began, Vector2(1, 2)))
        .Add(1, InputEvent::TouchAt(3, TouchPhase::Ended, Vector2(1, 2)));
    world().RunFrame(0.02);
    // ASSERT, because GetTouch below would throw on an empty list.
    ASSERT_EQ(Input::get_touchCount(), 1);
    // The argument is a position in the list, 0, and not the finger id, 3.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(KeyState(KeyCode::Mouse0), "D-U");
    EXPECT_TRUE(Input::get_anyKeyDown());
    world().RunFrame(0.02);
    ASSERT_EQ(Input::get_touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::get_anyKeyDown());
    world().RunFrame(0.02);
    EXPECT_EQ(Input::get_touchCount(), 0);
}

TEST_F(InputTest, MouseTextAndGyroscope) {
    // Before any reading the device counts as lying still: no acceleration, gravity along -z and
    // the identity rotation.
    EXPECT_EQ(Input::get_gyro().get_userAcceleration(), Vector3(0, 0, 0));
    EXPECT_EQ(Input::get_gyro().get_gravity().z, -1.0f);
    EXPECT_EQ(Input::get_gyro().get_attitude().w, 1.0f);
    // Readings still come through below although nothing in this test enables the gyroscope.
    EXPECT_FALSE(Input::get_gyro().get_enabled());
    world()
        .get_input()
        .Add(1, InputEvent::MouseMove(Vector2(300, 200)))
        .Add(1, InputEvent::MouseButton(2, true))
        .Add(1, InputEvent::Text("a"))
        .Add(1, InputEvent::Text("\xC3\xA9"))
        .Add(1, InputEvent::GyroscopeReading(Vector3(0.5f, 0, 0), Vector3(0, -1, 0), Quaternion(0, 0, 1, 0)))
        .Add(2, InputEvent::MouseButton(2, false));
    world().RunFrame(0.02);
    EXPECT_EQ(Input::get_mousePosition().x, 300.0f);
    EXPECT_EQ(Input::get_mousePosition().y, 200.0f);
    EXPECT_TRUE(Input::GetMouseButtonDown(2));
    EXPECT_TRUE(Input::GetMouseButton(2));
    // The texts of one frame are joined in the order they arrived; the next frame starts with an
    // empty string.
    EXPECT_EQ(Input::get_inputString(), "a\xC3\xA9");
    EXPECT_EQ(Input::get_gyro().get_userAcceleration().x, 0.5f);
    EXPECT_EQ(Input::get_gyro().get_gravity().y, -1.0f);
    world().RunFrame(0.02);
    EXPECT_TRUE(Input::GetMouseButtonUp(2));
    EXPECT_FALSE(Input::GetMouseButton(2));
    EXPECT_EQ(Input::get_inputString(), "");
    // Buttons run from 0 to 6. A bad number in a query raises, while a bad number in an event is
    // ignored.
    EXPECT_THROW(Input::GetMouseButton(7), ArgumentError);
    EXPECT_THROW(Input::GetMouseButtonDown(-1), ArgumentError);
}

TEST_F(InputTest, JoystickCodesFollowAttachOrderAndMoveUpOnDetach) {
    world()
        .get_input()
        .Add(1, InputEvent::JoystickAttach(20, "First"))
        .Add(1, InputEvent::JoystickAttach(21, "Second"))
        .Add(2, InputEvent::JoystickButton(21, 7, true))
        .Add(3, InputEvent::JoystickDetach(20));
    world().RunFrame(0.02);
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"First", "Second"}));
    world().RunFrame(0.02);
    // Id 21 was attached second, so its button 7 is read through the Joystick2 codes; the id
    // itself plays no part.
    EXPECT_EQ(KeyState(KeyCode::Joystick2Button7), "DH-");
    EXPECT_EQ(KeyState(KeyCode::JoystickButton7), "DH-");
    EXPECT_EQ(KeyState(KeyCode::Joystick1Button7), "---");
    world().RunFrame(0.02);
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"Second"}));
    // With the first joystick gone, "Second" moves up to place 1. Its held button therefore
    // appears as a fresh press there and as a release at place 2, although nobody touched it.
    EXPECT_EQ(KeyState(KeyCode::Joystick1Button7), "DH-");
    EXPECT_EQ(KeyState(KeyCode::Joystick2Button7), "--U");
    // The code for any joystick was held before and after the move, so it shows no edge.
    EXPECT_EQ(KeyState(KeyCode::JoystickButton7), "-H-");
}

TEST_F(InputTest, EventsThatNameNothingChangeNothing) {
    // Mouse and joystick codes are refused in a key event, since they have event kinds of their
    // own. The others refer to something absent: a button number past 6, a joystick that is not
    // attached, a finger that moves without having begun. The NaN position would otherwise spread
    // into all later mouse arithmetic.
    for (const InputEvent& event : {
             InputEvent::Key(KeyCode::Mouse0, true),
             InputEvent::Key(KeyCode::JoystickButton0, true),
             InputEvent::Key(static_cast<KeyCode>(37), true),
             InputEvent::MouseButton(7, true),
             InputEvent::JoystickButton(5, 0, true),
             InputEvent::JoystickDetach(5),
             InputEvent::TouchAt(2, TouchPhase::Moved, Vector2(1, 1)),
             InputEvent::MouseMove(Vector2(std::nanf(""), 0)),
         }) {
        Input::ApplyEvent(event);
    }
    // Now a joystick exists, so the next events are ignored for their own faults: button 20 and
    // axis 6 are one past the last, and NaN is no axis value.
    Input::ApplyEvent(InputEvent::JoystickAttach(1, "Pad"));
    Input::ApplyEvent(InputEvent::JoystickButton(1, 20, true));
    Input::ApplyEvent(InputEvent::JoystickAxis(1, 6, 1.0f));
    Input::ApplyEvent(InputEvent::JoystickAxis(1, 0, std::nanf("")));
    EXPECT_FALSE(Input::get_anyKey());
    EXPECT_FALSE(Input::get_anyKeyDown());
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_mousePosition().x, 0.0f);
    // at(0) also proves that the attach event itself took effect, since it would throw on an empty
    // list.
    EXPECT_EQ(Input::get_joysticks().at(0).axes[0], 0.0f);
}

}  // namespace
}  // namespace engine
