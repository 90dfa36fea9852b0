// The animation sound events on the null audio back end: clip and path combinations, the footstep's
// surface parameter, and the seeded clip draws.
#include "game/characters/SurfaceSoundEvents.h"

#include <gtest/gtest.h>

#include "tests/game/characters/AnimEventScene.h"

namespace game::test {
namespace {

class SurfaceSoundEventsTest : public AnimEventTest {
protected:
    /// What the event on the crate plays, as "clip <name>" and "path <path>" rows.
    Rows Played() {
        // Takes the recorded audio calls and keeps only the starts, so set-up calls do not matter
        // to the tests that use it. Taking the calls also keeps one case from seeing those of the
        // case before.
        Rows rows;
        for (const std::string& call : engine::AudioSystem::TakeCalls()) {
            if (call.starts_with("AudioSource.Play ")) {
                // The prefix is 17 characters long, so the opening quote is at 17 and the name
                // runs from 18 to the next quote. A change to the prefix needs a change to these
                // numbers.
                rows.push_back("clip " + call.substr(call.find('\'') + 1, call.find('\'', 18) - 18));
            } else if (call.starts_with("EventInstance.start ")) {
                // The path starts at 21, after the 20 characters of the prefix and a quote.
                // Removing 22 from the size also drops the closing quote: for 'sfx/swing' the text
                // has 31 characters and leaves 9.
                rows.push_back("path " + call.substr(21, call.size() - 22));
            }
        }
        return rows;
    }
};

// The events combine their two sources differently. A plays the clip and then the path, G uses the
// path only when it has no clip, F plays only the path, and the hit event plays only clips.
TEST_F(SurfaceSoundEventsTest, ClipsAndPathsByEvent) {
    const engine::Ref<engine::AudioClip> a = Clip("a");
    struct Case {
        const char* method;
        bool clips;
        bool path;
        Rows played;
    };
    const Case cases[] = {
        {"PlayEventA", false, true, {"path sfx/swing"}},
        {"PlayEventA", true, true, {"clip a", "path sfx/swing"}},
        {"PlayEventA", true, false, {"clip a"}},
        {"PlayEventA", false, false, {}},
        {"PlayEventG", true, true, {"clip a"}},
        {"PlayEventG", false, true, {"path sfx/swing"}},
        {"PlayEventF", true, true, {"path sfx/swing"}},
        {"PlayHitClip", true, true, {"clip a"}},
        {"PlayHitClip", false, true, {}},
    };
    for (const Case& c : cases) {
        const std::vector<engine::Ref<engine::AudioClip>> list =
            c.clips ? std::vector<engine::Ref<engine::AudioClip>>{a}
                    : std::vector<engine::Ref<engine::AudioClip>>{};
        const std::string path = c.path ? "sfx/swing" : "";
        // The lists and paths of the different events get the same contents, so what is played
        // depends on the rule of the method called and not on which fields happen to be filled.
        crateSounds->ClipsA = crateSounds->ClipsG = crateSounds->HitClips = list;
        crateSounds->PathA = crateSounds->PathG = crateSounds->PathF = path;
        Send(crateSounds, c.method);
        EXPECT_EQ(Played(), c.played) << c.method << " clips " << c.clips << " path " << c.path;
    }
}

// Puts a floor on one layer after another under the crate and expects the matching value of the
// Surface parameter. With the floor switched off, the value is 1.
TEST_F(SurfaceSoundEventsTest, TheFootstepNamesTheSurfaceUnderTheFeet) {
    crateSounds->FootstepPath = "sfx/step";
    const engine::Vector3 p = crateSounds->get_transform()->get_position();
    struct Case {
        const char* layer;
        const char* value;
    };
    const Case cases[] = {{"SurfaceGrass", "2"}, {"SurfaceStone", "3"}, {"SurfaceWood", "4"}, {"", "1"}};
    for (const Case& c : cases) {
        scene.tree["Floor"]->SetActive(c.layer[0] != '\0');
        if (c.layer[0] != '\0') {
            // The box is 0.5 high and its centre lies 0.25 below the crate's position, so its top
            // edge is exactly at the feet.
            testkit::AddGroundBox(scene.tree, "Floor", {p.x, p.y - 0.25f}, {1.0f, 0.5f});
            scene.tree["Floor"]->set_layer(engine::LayerMask::NameToLayer(c.layer));
        }
        Send(crateSounds, "PlayFootstep");
        // The whole call log is compared, not only the starts, because the order counts: position,
        // surface and volume are set before the start, and the instance is released after it.
        EXPECT_EQ(engine::AudioSystem::TakeCalls(),
                  (Rows{"RuntimeManager.CreateInstance 'sfx/step'",
                        "EventInstance.set3DAttributes 'sfx/step' (-3, 1, 0.5)",
                        std::string("EventInstance.setParameterValue 'sfx/step' Surface ") + c.value,
                        "EventInstance.setVolume 'sfx/step' 1", "EventInstance.start 'sfx/step'",
                        "EventInstance.release 'sfx/step'"}))
            << c.layer;
        // The next case adds a new box to the same floor object. Without removing this one at
        // once, colliders would pile up there.
        if (c.layer[0] != '\0') {
            engine::Object::DestroyImmediate(scene.tree["Floor"]->GetComponent<engine::BoxCollider2D>());
        }
    }
}

// Plays the event eight times on the null output, then on the virtual one, then on the null one
// again. Each play must cost exactly one draw, and equal seeds must give equal choices.
TEST_F(SurfaceSoundEventsTest, EveryClipChoiceDrawsFromTheSeededGenerator) {
    crateSounds->ClipsB = {Clip("a"), Clip("b"), Clip("c")};
    Rows first;
    for (int32_t i = 0; i < 8; ++i) {
        Send(crateSounds, "PlayEventB");
        const Rows played = Played();
        ASSERT_EQ(played.size(), 1u);
        first.push_back(played[0]);
    }
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 8);
    // The same seed gives the same choices, whichever back end plays them.
    engine::AudioSystem::UseVirtualOutput();
    // The first eight plays used the fixture's seed. The later comparison holds only while that
    // seed is 11 too, so the two must be changed together.
    FixedMath::InitRandom(11);
    for (int32_t i = 0; i < 8; ++i) {
        Send(crateSounds, "PlayEventB");
    }
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 8);
    // Back to the null output, because Played reads its call log. The generator is seeded again,
    // since the eight plays in between have moved it on.
    engine::AudioSystem::UseNullOutput();
    FixedMath::InitRandom(11);
    Rows again;
    for (int32_t i = 0; i < 8; ++i) {
        Send(crateSounds, "PlayEventB");
        again.push_back(Played().at(0));
    }
    EXPECT_EQ(again, first);
    // Guards against a choice that never varies, which would pass the comparison above. The seed
    // is fixed, so the outcome repeats from run to run.
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 8);
}

}  // namespace
}  // namespace game::test
