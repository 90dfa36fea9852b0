// The same scripted input run twice gives the same per-frame state hashes; a changed script does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "platform/inputkit/InputManager.h"
#include "tests/support/TestWorld.h"

namespace inputkit {
namespace {

using engine::InputEvent;
using engine::KeyCode;

// Moves by the keyboard axis and the first pad's left stick each tick; a touch that begins spawns a child.
class Mover : public engine::MonoBehaviour {
    ENGINE_TYPE(Mover, engine::MonoBehaviour, "Test.Mover")

public:
    // Counts the children made so far. It is incremented before use, so the first child is named
    // Spark1, the name the test looks for in the state text.
    int32_t spawned = 0;

    // Reads the local position once, adds this tick's key and stick movement, and writes it back
    // once at the end. The steps are fixed amounts per tick, not scaled by time, so the position
    // depends on how many ticks see each input.
    void FixedUpdate() override {
        engine::Vector3 p = get_transform()->get_localPosition();
        p.x += engine::Input::GetAxisRaw("Horizontal") * 0.1f;
        if (engine::Input::GetKeyDown(KeyCode::Space)) {
            p.y += 1.0f;
        }
        // The script attaches the pad at frame 12 and detaches it at frame 30, so outside that
        // span there may be no device to index.
        if (InputManager::get_Devices().get_Count() > 0) {
            const InputDevice& pad = *InputManager::get_Devices()[0];
            p.x += pad.GetControl(InputControlType::LeftStickX).get_Value() * 0.05f;
            p.z += pad.GetControl(InputControlType::LeftStickY).get_Value() * 0.05f;
        }
        get_transform()->set_localPosition(p);
    }

    void Update() override {
        // Testing for Began makes one touch spawn one child: the scripted touch begins at frame 20
        // and does not end until frame 22. The count is tested first so that GetTouch(0) is not
        // called without a touch.
        if (engine::Input::get_touchCount() > 0 &&
            engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) {
            const engine::Ref<engine::GameObject> child =
                engine::GameObject::Create("Spark" + std::to_string(++spawned));
            child->get_transform()->SetParent(get_transform(), false);
            // The 2D touch position becomes a local position with z 0: a touch at (30.5, 60.25)
            // gives (30.5, 60.25, 0).
            child->get_transform()->set_localPosition(engine::Vector3(engine::Input::GetTouch(0).position));
        }
    }
};

// Only the Space press depends on the argument: Script(5) presses at frame 5 and releases at 6,
// Script(6) does so one frame later, and the rest is identical. Events are not added in frame
// order, since the jump at 5 follows the release of D at 9.
engine::InputScript Script(int64_t jumpFrame) {
    engine::InputScript script;
    script.Add(2, InputEvent::Key(KeyCode::D, true));
    script.Add(9, InputEvent::Key(KeyCode::D, false));
    script.Add(jumpFrame, InputEvent::Key(KeyCode::Space, true));
    script.Add(jumpFrame + 1, InputEvent::Key(KeyCode::Space, false));
    script.Add(12, InputEvent::JoystickAttach(4, "Pad"));
    script.Add(13, InputEvent::JoystickAxis(4, 0, 0.75f));
    script.Add(13, InputEvent::JoystickAxis(4, 1, -0.4f));
    script.Add(20, InputEvent::TouchAt(0, engine::TouchPhase::Began, engine::Vector2(30.5f, 60.25f)));
    script.Add(22, InputEvent::TouchAt(0, engine::TouchPhase::Ended, engine::Vector2(31, 61)));
    // A is not released again, so the last frames run with the key held.
    script.Add(25, InputEvent::Key(KeyCode::A, true));
    script.Add(30, InputEvent::JoystickDetach(4));
    return script;
}

class ScriptedDeterminismTest : public testkit::WorldTest {
protected:
    // Restarting the world and installing a new input source for each run keeps the runs
    // independent, so two runs can differ only through their scripts.
    std::vector<testkit::TestWorld::FrameState> Run(const engine::InputScript& script) {
        RestartWorld();
        engine::InputSettings settings;
        settings.axes.push_back({"Horizontal", {KeyCode::D}, {KeyCode::A}});
        engine::Input::Configure(settings);
        engine::Input::set_source(std::make_shared<engine::ScriptedInputSource>(script));
        world().LoadScene("level", "Hero", [](const testkit::ObjectTree& tree) { tree.Add<Mover>("Hero"); });
        // Recording has to be on before the frames run, or their states would be missing from the
        // result.
        world().set_recordStates(true);
        world().AddStateContributor("input", [] {
            return "mouse0 " + std::string(engine::Input::GetKey(KeyCode::Mouse0) ? "held" : "up") + "\n";
        });
        // 40 frames go past the last scripted event at frame 30, so the detached pad is covered
        // too.
        world().RunFrames(40, 0.05);
        return world().get_frameStates();
    }

    // Returns the number of the first frame whose hashes differ, or 0 when there is none. Frame
    // numbers start at 1, which leaves 0 free to mean no difference.
    static int64_t FirstDifference(const std::vector<testkit::TestWorld::FrameState>& a,
                                   const std::vector<testkit::TestWorld::FrameState>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i].hash != b[i].hash) {
                return a[i].frame;
            }
        }
        // When one run is a prefix of the other, the answer is the first frame that only the
        // longer one has: lengths 39 and 40 give 40.
        return a.size() == b.size() ? 0 : static_cast<int64_t>(std::min(a.size(), b.size())) + 1;
    }
};

TEST_F(ScriptedDeterminismTest, TheSameScriptGivesTheSameHashesEveryFrame) {
    const auto first = Run(Script(5));
    const auto second = Run(Script(5));
    ASSERT_EQ(first.size(), 40u);
    const int64_t differs = FirstDifference(first, second);
    EXPECT_EQ(differs, 0);
    // The hash only says that a frame differs; comparing the texts shows what differs. Without the
    // guard, a result of 0 would turn into index -1.
    if (differs > 0) {
        EXPECT_EQ(first[static_cast<size_t>(differs - 1)].text,
                  second[static_cast<size_t>(differs - 1)].text);
    }
    // The input moved the world: the hashes are not all alike, and the spawn shows in the text.
    EXPECT_NE(first.front().hash, first.back().hash);
    EXPECT_NE(first.back().text.find("Hero/Spark1 active p 30.5 60.25 0"), std::string::npos)
        << first.back().text;

    // With the jump moved from frame 5 to 6, frames 1 to 4 still match, and frame 5 is the first
    // where one run has jumped and the other has not.
    const auto changed = Run(Script(6));
    EXPECT_EQ(FirstDifference(first, changed), 5);
}

}  // namespace
}  // namespace inputkit
