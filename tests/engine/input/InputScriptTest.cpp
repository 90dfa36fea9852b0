// Input scripts: every event kind through the file form and back, and the faults the reader refuses.
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Builds a script with each event type the format knows, writes it out and reads it back, then
// feeds the reader faulty texts. The values are chosen to strain the file form: quotes and a
// backslash that need escaping, fractions without an exact binary or short decimal form, and the
// highest button and axis numbers allowed. Several events share a frame, and since the reader
// demands strictly rising frames, they must be written as one frame entry. Equality of whole
// scripts then proves that order, frames and values all survived.
InputScript EveryKind() {
    InputScript script;
    script.Add(1, InputEvent::Key(KeyCode::Space, true));
    script.Add(1, InputEvent::Text("\xE4\xBD\xA0\"\\"));
    script.Add(2, InputEvent::MouseMove(Vector2(0.1f, 719.0f)));
    script.Add(2, InputEvent::MouseButton(6, false));
    script.Add(3, InputEvent::TouchAt(2, TouchPhase::Canceled, Vector2(1.0f / 3.0f, -0.0f)));
    script.Add(40, InputEvent::JoystickAttach(7, "Pad \"X\""));
    script.Add(40, InputEvent::JoystickButton(7, 19, true));
    script.Add(40, InputEvent::JoystickAxis(7, 5, -1.0f));
    script.Add(40, InputEvent::JoystickAxis(7, 0, 0.3f));
    script.Add(41,
               InputEvent::GyroscopeReading(Vector3(1e-8f, 2, 3), Vector3(0, 0, -1), Quaternion(0, 0, 0, 1)));
    script.Add(1000000, InputEvent::JoystickDetach(7));
    return script;
}

TEST(InputScript, EveryEventKindSurvivesTheFileForm) {
    const InputScript script = EveryKind();
    const std::string text = script.ToText();
    // The second argument is only the name that the reader puts in front of its error messages.
    EXPECT_EQ(InputScript::Parse(text, "script.json"), script);
    // A float is written with the few digits that read back to the same float. Widened to double
    // first, 0.3f would appear as 0.30000001192092896.
    EXPECT_NE(text.find(R"({"joystick":7,"axis":0,"value":0.3})"), std::string::npos) << text;
    EXPECT_EQ(script.get_lastFrame(), 1000000);
    // Frame 4 lies in the gap between 3 and 40; asking for it gives an empty list and no error.
    EXPECT_TRUE(script.EventsOf(4).empty());

    test::TempFolder folder;
    const std::string path = folder / "script.json";
    script.Write(path);
    EXPECT_EQ(InputScript::Read(path), script);
    EXPECT_THROW(InputScript::Read(folder / "none.json"), FileNotFoundError);
    // Frames count from 1, in Add as in the file, where frame 0 is refused too.
    EXPECT_THROW(InputScript().Add(0, InputEvent::Key(KeyCode::A, true)), ArgumentOutOfRangeError);
}

TEST(InputScript, FaultsNameTheirPlace) {
    // Wraps one event's JSON in an otherwise valid script, so the fault under test sits at
    // /frames/0/events/0.
    const auto frames = [](const std::string& events) {
        return R"({"format": "inputscript/1", "frames": [{"frame": 1, "events": [)" + events + "]}]}";
    };
    // Each message is a fragment to be found in the error, mostly the path to the faulty value
    // plus the reason. The rows cover the JSON itself, the outer object, the frames and then
    // single events. 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer, and must
    // not wrap to a negative frame. Range rows use the first value outside: button 7 for the
    // mouse, axis 6 and button 20 for a joystick. The 100 brackets exceed the nesting limit of 32,
    // which is reported before the wrong outer type.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"not JSON", "{", "s.json: /: not JSON"},
        {"trailing garbage", R"({"format": "inputscript/1", "frames": []} x)", "not JSON"},
        {"a member twice", frames(R"({"key": "A", "down": true, "down": false})"),
         "member 'down' appears twice in one object"},
        {"a list", "[]", "/: expected an input script object, found an array"},
        {"wrong format", R"({"format": "inputscript/2", "frames": []})", "/format: expected 'inputscript/1'"},
        {"no frames", R"({"format": "inputscript/1"})", "missing member 'frames'"},
        {"unknown member", R"({"format": "inputscript/1", "frames": [], "x": 1})", "/x: unknown member 'x'"},
        {"frame zero", R"({"format": "inputscript/1", "frames": [{"frame": 0, "events": []}]})",
         "/frames/0/frame: expected an integer from 1"},
        {"frames out of order",
         R"({"format": "inputscript/1", "frames": [{"frame": 2, "events": []}, {"frame": 2, "events": []}]})",
         "/frames/1/frame: frame 2 does not come after frame 2"},
        {"huge frame",
         R"({"format": "inputscript/1", "frames": [{"frame": 18446744073709551615, "events": []}]})",
         "/frames/0/frame: expected an integer from 1"},
        {"events not a list", R"({"format": "inputscript/1", "frames": [{"frame": 1, "events": {}}]})",
         "/frames/0/events: expected an array of events"},
        {"unknown event", frames(R"({"jump": true})"), "/frames/0/events/0: not an input event"},
        {"mouse key as a key", frames(R"({"key": "Mouse0", "down": true})"),
         "/frames/0/events/0/key: 'Mouse0' is not a keyboard key code"},
        {"key by number", frames(R"({"key": "32", "down": true})"), "'32' is not a keyboard key code"},
        {"key without down", frames(R"({"key": "A"})"), "/frames/0/events/0: missing member 'down'"},
        {"down as a number", frames(R"({"key": "A", "down": 1})"),
         "/frames/0/events/0/down: expected true or false"},
        {"extra member", frames(R"({"key": "A", "down": true, "value": 1})"),
         "/frames/0/events/0/value: unknown"},
        {"mouse button 7", frames(R"({"mouseButton": 7, "down": true})"), "expected an integer from 0 to 6"},
        {"short position", frames(R"({"mouse": [1]})"),
         "/frames/0/events/0/mouse: expected an array of 2 numbers"},
        {"stationary touch", frames(R"({"touch": 0, "phase": "Stationary", "position": [0, 0]})"),
         "/frames/0/events/0/phase: 'Stationary' is not Began"},
        {"negative finger", frames(R"({"touch": -1, "phase": "Began", "position": [0, 0]})"), "from 0 to"},
        {"axis beyond one", frames(R"({"joystick": 1, "axis": 0, "value": 1.5})"),
         "/frames/0/events/0/value: expected a number from -1 to 1"},
        {"axis 6", frames(R"({"joystick": 1, "axis": 6, "value": 0})"), "/frames/0/events/0/axis"},
        {"button 20", frames(R"({"joystick": 1, "button": 20, "down": true})"), "/frames/0/events/0/button"},
        {"attach without a name", frames(R"({"attach": 1})"), "missing member 'name'"},
        {"huge number", frames(R"({"mouse": [1e300, 0]})"), "/frames/0/events/0/mouse/0: expected a number"},
        {"gyro quaternion of three", frames(R"({"gyro": {"userAcceleration": [0,0,0], "gravity": [0,0,-1],
             "attitude": [0,0,0]}})"),
         "/frames/0/events/0/gyro/attitude: expected an array of 4 numbers"},
        {"deep nesting", std::string(100, '[') + std::string(100, ']'), "nested deeper than 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            InputScript::Parse(c.text, "s.json");
            // Reached only if Parse returned; the failure is recorded and the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& error) {
            // Only FormatError is caught, so a fault reported through another exception type fails
            // the test as well.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace engine
