// The level manager's lookups over levels and groups, and its level load: the order of its steps, the
// previous level's scene unloaded, a request during a load ignored, a level without a stage.
#include "game/levels/LevelManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/NumberText.h"
#include "engine/object/Transform.h"
#include "engine/scene/ProjectFile.h"
#include "engine/scene/SceneManager.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"
#include "game/input/PlayerSlotManager.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Runs the level manager in a small core scene with a camera rig and one character, asking its
// lookups directly and following its loads over several frames. SetUp fills the groups and levels
// that the lookups go by. For a load, Note builds callbacks that write down the current stage and
// the input block count at the moment they run, and RunLoad runs frames until isLoading drops. The
// tests then compare the collected steps, which have to be cleared before a second load because
// Note's callbacks only append.
class LevelManagerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        const std::string content = FIXTURES_DIR "/game/levels";
        engine::ProjectFile::Read(content).Apply(content);
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(world(), "Rig(Camera) " + testkit::CharacterLayout("Hero"), "",
                                       [](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           testkit::AddCharacter(t, "Hero");
                                       });
        levels = scene.levels;
        // The level f2 is listed twice, last in "forest" and alone in "end". Its group and indices
        // come from the first listing, but it counts as final because it also ends the last group.
        levels->groups = {{"forest", {"f1", "f2"}}, {"cave", {"c1"}}, {"end", {"f2"}}};
        levels->levels = {{"forest", "f1"}, {"cave", "c1"}, {"bare", "b1"}};
        world().set_ticksPerFrame(1);
        world().RunFrame(0.02);
    }

    /// Frames until the load has ended (at most 20).
    void RunLoad() {
        // The limit of 20 frames makes a load that never ends fail the assertion below instead of
        // hanging the test.
        for (int32_t i = 0; i < 20 && levels->isLoading; ++i) {
            world().RunFrame(0.02);
        }
        // A fatal assertion returns from this helper only, so the calling test still goes on to
        // its own checks.
        ASSERT_FALSE(levels->isLoading);
    }

    TickAction Note(std::string what) {
        // The text is captured by copy because the callback runs frames later, when the parameter
        // is gone. The stage and the block count are read only then, not when Note is called.
        return engine::MakeDelegate<void()>([this, what] {
            const Ref<StageController> stage = levels->currentStage;
            steps.push_back(what + " stage " + (stage ? stage->levelName : "none") + " blocks " +
                            engine::NumberText::Format(scene.slots->get_InputBlock()));
        });
    }

    testkit::CoreScene scene;
    Ref<LevelManager> levels;
    std::vector<std::string> steps;
};

TEST_F(LevelManagerTest, LookupsFollowTheGroupsInPlayOrder) {
    struct Case {
        const char* level;
        const char* next;
        const char* group;
        bool lastOfGroup, final;
        int32_t groupIndex, levelIndex;
    };
    // A name in no group gives empty texts and the indices 0 and 0, the same indices as "f1", so
    // the indices alone cannot tell an unknown level from the first one.
    for (const Case& c : {Case{"f1", "f2", "forest", false, false, 0, 0},
                          Case{"f2", "c1", "forest", true, true, 0, 1},  // the last of a group goes on
                          Case{"c1", "f2", "cave", true, false, 1, 0}, Case{"x", "", "", false, false, 0, 0},
                          Case{"", "", "", false, false, 0, 0}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(levels->GetNextLevel(c.level), c.next);
        EXPECT_EQ(levels->GetGroupOfLevel(c.level), c.group);
        EXPECT_EQ(levels->IsLastLevelOfGroup(c.level), c.lastOfGroup);
        EXPECT_EQ(levels->IsFinalLevel(c.level), c.final);
        // Starting from -1 proves that both outputs are written, even for a level that is not
        // found.
        int32_t group = -1;
        int32_t level = -1;
        levels->GetLevelIndices(c.level, group, level);
        EXPECT_EQ(group, c.groupIndex);
        EXPECT_EQ(level, c.levelIndex);
    }
    // The last level of the last group: nothing follows, even when listed again there.
    levels->groups = {{"forest", {"f1", "f2"}}, {"cave", {"c1"}}};
    EXPECT_EQ(levels->GetNextLevel("c1"), "");
    EXPECT_EQ(levels->GetSceneOfLevel("c1"), "cave");
    EXPECT_EQ(levels->GetLevelNameOfScene("cave"), "c1");
    // The level f2 is in a group but has no entry in levels, and the scene lookup goes by that
    // entry.
    EXPECT_EQ(levels->GetSceneOfLevel("f2"), "");
}

TEST_F(LevelManagerTest, ALoadUnloadsThePreviousLevelBeforeItsCallbackThenFindsTheNewStage) {
    scene.root->worldReady = true;
    const Ref<Character> hero = scene.tree["Hero"]->GetComponent<Character>();
    scene.root->AddPlayerAt(hero, 0);
    // Starting at x = 5 gives the later check for x = 0 a meaning: from the origin it would pass
    // without any move.
    GameRoot::PlaceCharacter(hero, {5.0f, 2.0f, 0.0f});

    levels->LoadLevel("f1", 3, Note("before"), Note("after"), false);
    EXPECT_TRUE(levels->isLoading);
    EXPECT_EQ(scene.slots->get_InputBlock(), 1);
    // The first load has already set isLoading and raised the block count to 1, before any frame
    // has run. This second request must add neither a block nor a note, so "ignored" is absent
    // from the steps.
    levels->LoadLevel("c1", 3, Note("ignored"), Note("ignored"), false);
    RunLoad();
    EXPECT_EQ(steps, (std::vector<std::string>{"before stage none blocks 1", "after stage f1 blocks 0"}));
    EXPECT_EQ(hero->get_FixedPosition().x, 0);  // moved to the origin (and falling since)
    EXPECT_TRUE(engine::SceneManager::GetSceneByName("forest").get_isLoaded());

    steps.clear();
    levels->LoadLevel("c1", 2, Note("before"), Note("after"), false);
    RunLoad();
    // The first note says "stage none" although f1 was current until this load, so the old stage
    // is gone by the time the callback runs.
    EXPECT_EQ(steps, (std::vector<std::string>{"before stage none blocks 1", "after stage c1 blocks 0"}));
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("forest").get_isLoaded());
    EXPECT_TRUE(engine::SceneManager::GetSceneByName("cave").get_isLoaded());
}

TEST_F(LevelManagerTest, ALevelWithoutAStageEndsItsLoadWithAnErrorAndUnblocksInput) {
    scene.root->worldReady = true;
    // The level b1 has an entry in levels, "nowhere" has none, and both loads have to end the same
    // way.
    for (const char* level : {"b1", "nowhere"}) {
        SCOPED_TRACE(level);
        steps.clear();
        levels->LoadLevel(level, 3, Note("before"), Note("after"), false);
        RunLoad();
        // The "after" callback does not run for a failed load, so a caller cannot count on it. The
        // input block is lifted all the same.
        EXPECT_EQ(steps, (std::vector<std::string>{"before stage none blocks 1"}));
        EXPECT_EQ(scene.slots->get_InputBlock(), 0);
        EXPECT_FALSE(levels->currentStage);
        // One error is expected for each level, and the quoted name keeps the error for b1 from
        // being counted for "nowhere".
        EXPECT_EQ(world().get_log().Expect(engine::LogType::Error,
                                           "LevelManager::LoadRoutine: level \"" + std::string(level) + "\""),
                  1);
    }
}

}  // namespace
}  // namespace game
