// Scene loads over frames: the load timeline with and without held activation, single and additive
// modes, unloading, the scene list, and loads that fail.
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/NumberText.h"
#include "engine/object/Transform.h"
#include "engine/runtime/Player.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ProjectFile.h"
#include "tests/support/ContentFixtures.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using testkit::CallJournal;
using testkit::FixtureProbe;
using Lines = std::vector<std::string>;

// Notes its fixed steps and runs the loads under test as routines, noting when they resume.
class Watcher : public MonoBehaviour {
    ENGINE_TYPE(Watcher, MonoBehaviour, "Test.SceneWatcher")

public:
    std::shared_ptr<SceneOperation> operation;

    void FixedUpdate() override { CallJournal::Record("Watcher.FixedUpdate"); }

    // Takes the operation by value, so the suspended coroutine owns a share and the operation
    // stays alive while it is awaited. The journal line gives the exact frame of the resumption.
    Routine Await(std::shared_ptr<SceneOperation> awaited) {
        co_yield awaited;
        CallJournal::Record("Watcher.resumed in frame " + NumberText::Format(Time::get_frameCount()));
    }

    // Never ends by itself; ticks that stop appearing therefore mean that the engine dropped the
    // routine.
    Routine Ticking() {
        while (true) {
            co_yield nullptr;
            CallJournal::Record(get_name() + ".tick");
        }
    }
};

std::vector<std::string> RootNames(Scene scene) {
    std::vector<std::string> names;
    for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
        names.push_back(root->get_name());
    }
    return names;
}

class SceneManagerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        // The base world comes first, then the fixture component types, then the project, whose
        // scene list LoadSceneAsync looks names up in.
        WorldTest::SetUp();
        testkit::RegisterContentFixtures();
        const std::string root = FIXTURES_DIR "/content";
        ProjectFile::Read(root).Apply(root);
        // Exactly one fixed step per frame, so a journal for one frame holds exactly one
        // "Watcher.FixedUpdate".
        world().set_ticksPerFrame(1);
    }

    // Loads scene `name` in `mode` and runs the frame that activates it.
    Scene LoadNow(const std::string& name, LoadSceneMode mode) {
        // The call only files a request; the load is carried out inside the next frame.
        const std::shared_ptr<SceneOperation> operation = SceneManager::LoadSceneAsync(name, mode);
        world().RunFrame(0.02);
        EXPECT_TRUE(operation->get_isDone()) << name;
        return operation->get_scene();
    }

    // A watcher in the active scene, with the frames so far and their callbacks forgotten.
    Ref<Watcher> MakeWatcher() {
        const Ref<Watcher> watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
        // Lets the new watcher go through its first frame, so that the journal cleared next starts
        // from a settled state.
        world().RunFrame(0.02);
        CallJournal::Clear();
        return watcher;
    }
};

// The callbacks expected when "level" wakes: roots in file order, parents before children, and
// each Awake followed directly by its OnEnable. The Hurtbox has no OnEnable because its probe is
// disabled in the prefab.
const Lines kLevelWakes = {
    "Stage.FixtureClock.Awake",    "Stage.FixtureClock.OnEnable", "Stage.FixtureProbe.Awake",
    "Stage.FixtureProbe.OnEnable", "Spawn.FixtureProbe.Awake",    "Spawn.FixtureProbe.OnEnable",
    "Grunt.FixtureProbe.Awake",    "Grunt.FixtureProbe.OnEnable", "Body.FixtureProbe.Awake",
    "Body.FixtureProbe.OnEnable",  "Hurtbox.FixtureProbe.Awake",
};

// Takes the list by value, so the shared constant is copied and stays as it is.
Lines Then(Lines lines, std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more);
    return lines;
}

TEST_F(SceneManagerTest, AnAdditiveLoadWakesTheWholeSceneBeforeTheNextFramesFixedSteps) {
    LoadNow("other", LoadSceneMode::Single);
    const Ref<Watcher> watcher = MakeWatcher();
    // Noted at the time of the request, so the resumption can be pinned to the very next frame.
    const int32_t requestFrame = Time::get_frameCount();

    const std::shared_ptr<SceneOperation> operation =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Additive);
    watcher->StartCoroutine(watcher->Await(operation));
    EXPECT_FALSE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 0.0f);
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);

    world().RunFrame(0.02);
    // The order is the point: all wakes, then the fixed step, then the waiting routine, all in the
    // same frame. A scene activated after the fixed steps would put the watcher's line first.
    EXPECT_EQ(CallJournal::Take(),
              Then(kLevelWakes, {"Watcher.FixedUpdate",
                                 "Watcher.resumed in frame " + NumberText::Format(requestFrame + 1)}));
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 1.0f);
    EXPECT_EQ(SceneManager::get_sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetSceneAt(1), operation->get_scene());
    EXPECT_EQ(SceneManager::GetActiveScene().get_name(), "other");  // additive loads leave it
    EXPECT_EQ(RootNames(operation->get_scene()), (Lines{"Stage", "Grunt"}));
    EXPECT_EQ(operation->get_scene().get_path(), "scenes/level.scene.json");
    EXPECT_EQ(operation->get_scene().get_buildIndex(), 1);
    // The activation frame itself does not count, although 0.02 s have just been run.
    EXPECT_EQ(Time::get_timeSinceLevelLoad(), 0.0f);
    // References between the objects of the file survive an asynchronous load as well.
    EXPECT_EQ(GameObject::FindWithTag("Stage")->GetComponent<FixtureProbe>()->target->get_name(), "Spawn");
}

// Notes `timeSinceLevelLoad` in its fixed steps and updates, naming the phase.
class LevelClockReader : public MonoBehaviour {
    ENGINE_TYPE(LevelClockReader, MonoBehaviour, "Test.LevelClockReader")

public:
    // The name of the phase or callback with the time read there, in the order they ran.
    std::vector<std::pair<std::string, float>> readings;
    void FixedUpdate() override { readings.emplace_back("FixedUpdate", Time::get_timeSinceLevelLoad()); }
    void Update() override { readings.emplace_back("Update", Time::get_timeSinceLevelLoad()); }
    void LateUpdate() override { readings.emplace_back("LateUpdate", Time::get_timeSinceLevelLoad()); }
};

TEST_F(SceneManagerTest, TimeSinceLevelLoadNeverReadsBelowZeroInTheFrameASceneActivates) {
    // From the accumulator, so the fixed clock lags the frame clock that stamps the activation.
    world().set_ticksPerFrame(std::nullopt);
    const Ref<LevelClockReader> reader = GameObject::Create("Reader")->AddComponent<LevelClockReader>();
    // The load below is a single one and would otherwise destroy the reader together with its
    // scene.
    Object::DontDestroyOnLoad(reader->get_gameObject());
    // Walks the phases by their integer values, so they have to be consecutive from Begin to
    // Pacing. The hook copies the loop variable, since a reference to it would be stale by the
    // time it runs.
    for (int32_t phase = static_cast<int32_t>(FramePhase::Begin);
         phase <= static_cast<int32_t>(FramePhase::Pacing); ++phase) {
        world().get_player().AddPhaseHook(static_cast<FramePhase>(phase), "read", [&, phase] {
            reader->readings.emplace_back("phase " + NumberText::Format(phase),
                                          Time::get_timeSinceLevelLoad());
        });
    }
    world().RunFrame(0.05);  // fixed steps at 0.02 and 0.04 s
    const std::shared_ptr<SceneOperation> operation =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Single);
    // Drops the readings of the first frame and keeps only those of the frame that activates the
    // scene.
    reader->readings.clear();
    world().RunFrame(0.05);  // the scene activates at 0.10 s; two of its three fixed steps lag behind
    ASSERT_TRUE(operation->get_isDone());
    int32_t fixedSteps = 0;
    for (const auto& [phase, seconds] : reader->readings) {
        // The first fixed step stands at 0.06 s while the activation is stamped 0.10 s, so a plain
        // subtraction would give -0.04.
        EXPECT_GE(seconds, 0.0f) << phase;
        fixedSteps += phase == "FixedUpdate" ? 1 : 0;
    }
    // The first frame used 0.04 of its 0.05 s and left 0.01. With the next 0.05 that makes 0.06,
    // which is three steps of 0.02.
    EXPECT_EQ(fixedSteps, 3);
    EXPECT_EQ(reader->readings.back().second, 0.0f);
}

TEST_F(SceneManagerTest, AHeldLoadWaitsAtNineTenthsUntilAllowedThenActivatesAtTheNextSceneBoundary) {
    LoadNow("other", LoadSceneMode::Single);
    const Ref<Watcher> watcher = MakeWatcher();
    const std::shared_ptr<SceneOperation> operation =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Additive);
    // Set before any frame has run, because a load with activation allowed would finish in the
    // next one.
    operation->set_allowSceneActivation(false);
    watcher->StartCoroutine(watcher->Await(operation));

    // Several frames, to show that a held load stays parked and does not activate after a delay.
    for (int32_t frame = 0; frame < 3; ++frame) {
        world().RunFrame(0.02);
        // Only the watcher's own step: nothing in the held scene has woken and the awaiting
        // routine has not been resumed.
        EXPECT_EQ(CallJournal::Take(), (Lines{"Watcher.FixedUpdate"}));
        EXPECT_EQ(operation->get_progress(), 0.9f);
        EXPECT_FALSE(operation->get_isDone());
        EXPECT_EQ(SceneManager::get_sceneCount(), 1);
        // Until it activates, the scene cannot be found by name and its objects cannot be found by
        // tag.
        EXPECT_FALSE(SceneManager::GetSceneByName("level").IsValid());
        EXPECT_FALSE(GameObject::FindWithTag("Stage"));
    }

    operation->set_allowSceneActivation(true);
    // Allowing activation has no immediate effect; the scene still waits for the next frame.
    EXPECT_FALSE(operation->get_isDone());
    world().RunFrame(0.02);
    EXPECT_EQ(CallJournal::Take(),
              Then(kLevelWakes, {"Watcher.FixedUpdate",
                                 "Watcher.resumed in frame " + NumberText::Format(Time::get_frameCount())}));
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(SceneManager::get_sceneCount(), 2);
}

TEST_F(SceneManagerTest, UnloadingDestroysTheScenesObjectsAndStopsTheirRoutinesLeavingTheOthers) {
    const Scene other = LoadNow("other", LoadSceneMode::Single);
    const Scene level = LoadNow("level", LoadSceneMode::Additive);
    const Ref<GameObject> stage = GameObject::FindWithTag("Stage");
    // The coroutine's body belongs to the Watcher, but the probe starts it and so is its owner.
    // Both sit on Stage, which goes away with the scene.
    stage->GetComponent<FixtureProbe>()->StartCoroutine(stage->AddComponent<Watcher>()->Ticking());
    // New objects go to the active scene, so "level" is made active just long enough for Hidden to
    // become one of its roots.
    ASSERT_TRUE(SceneManager::SetActiveScene(level));
    const Ref<GameObject> hidden = GameObject::Create("Hidden");
    hidden->set_hideFlags(HideFlags::HideAndDontSave);
    ASSERT_TRUE(SceneManager::SetActiveScene(other));
    world().RunFrame(0.02);
    CallJournal::Clear();

    const std::shared_ptr<SceneOperation> operation = SceneManager::UnloadSceneAsync(level);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->get_isDone());
    world().RunFrame(0.02);
    // One root after another: all OnDisable calls of the tree, then all its OnDestroy calls.
    // Hurtbox was never enabled and so is only destroyed. There is no "Watcher.FixedUpdate" from
    // Stage's watcher, which places the unload before the frame's fixed steps.
    EXPECT_EQ(
        CallJournal::Take(),
        (Lines{"Stage.FixtureProbe.OnDisable", "Stage.FixtureClock.OnDisable", "Spawn.FixtureProbe.OnDisable",
               "Stage.FixtureProbe.OnDestroy", "Stage.FixtureClock.OnDestroy", "Spawn.FixtureProbe.OnDestroy",
               "Grunt.FixtureProbe.OnDisable", "Body.FixtureProbe.OnDisable", "Grunt.FixtureProbe.OnDestroy",
               "Body.FixtureProbe.OnDestroy", "Hurtbox.FixtureProbe.OnDestroy"}));
    EXPECT_TRUE(operation->get_isDone());
    // A Ref to a destroyed object tests as false, even though the variable still holds it.
    EXPECT_FALSE(stage);
    EXPECT_FALSE(level.get_isLoaded());
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_EQ(RootNames(other), (Lines{"OtherRoot"}));
    ASSERT_TRUE(hidden);  // kept across the unload
    // Its hide flags save Hidden from the unload, and as its scene is gone it is moved to the one
    // for kept objects.
    EXPECT_EQ(hidden->get_scene(), SceneList::get_dontDestroyOnLoadScene());
    // A routine that was still alive would add "Stage.tick" lines during these frames.
    world().RunFrames(2, 0.02);
    EXPECT_TRUE(CallJournal::Take().empty()) << "the unloaded scene's routine still runs";
}

TEST_F(SceneManagerTest, ASingleLoadReplacesTheOtherScenesButKeepsWhatIsKeptAcrossLoads) {
    const Scene other = LoadNow("other", LoadSceneMode::Single);
    const Ref<GameObject> kept = GameObject::Create("Kept");
    Object::DontDestroyOnLoad(kept);
    const Ref<GameObject> unsaved = GameObject::Create("Unsaved");
    // Nothing else is done to keep this object, so its survival below is due to the flag alone.
    unsaved->set_hideFlags(HideFlags::DontSave);
    // Has neither the flag nor the call, and so must go with the old scene.
    const Ref<GameObject> plain = GameObject::Create("Plain");
    world().RunFrame(0.02);
    CallJournal::Clear();

    const std::shared_ptr<SceneOperation> operation =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Single);
    world().RunFrame(0.02);
    const Lines journal = CallJournal::Take();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "OtherRoot.FixtureProbe.OnDisable");  // the old scene goes before the new wakes
    EXPECT_EQ(journal[1], "OtherRoot.FixtureProbe.OnDestroy");
    // The first wake comes directly after the old scene's last callback, so the two scenes are not
    // awake side by side.
    EXPECT_EQ(journal[2], kLevelWakes[0]);
    EXPECT_FALSE(other.get_isLoaded());
    EXPECT_FALSE(plain);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(unsaved);
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene(), operation->get_scene());

    // New objects are roots of the active scene, after the file's.
    GameObject::Create("Later");
    EXPECT_EQ(RootNames(operation->get_scene()), (Lines{"Stage", "Grunt", "Later"}));
}

TEST_F(SceneManagerTest, OneNameLoadedTwiceGivesTwoScenesAndLookupsFindTheFirst) {
    LoadNow("other", LoadSceneMode::Single);
    // Both requests are made before a frame runs, so one frame has to complete two loads of the
    // same file in the order they were asked for.
    const std::shared_ptr<SceneOperation> first =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Additive);
    const std::shared_ptr<SceneOperation> second =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Additive);
    world().RunFrame(0.02);
    ASSERT_TRUE(first->get_isDone() && second->get_isDone());
    EXPECT_NE(first->get_scene(), second->get_scene());
    EXPECT_EQ(SceneManager::get_sceneCount(), 3);
    EXPECT_EQ(SceneManager::GetSceneAt(1), first->get_scene());
    EXPECT_EQ(SceneManager::GetSceneAt(2), second->get_scene());
    EXPECT_EQ(SceneManager::GetSceneByName("level"), first->get_scene());
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Stage").size(), 2u);
    // With three scenes the valid indices are 0 to 2.
    EXPECT_THROW(SceneManager::GetSceneAt(3), ArgumentOutOfRangeError);

    // Unloading by name picks the first match too, which leaves the second copy to be found under
    // that name.
    SceneManager::UnloadSceneAsync("level");
    world().RunFrame(0.02);
    EXPECT_EQ(SceneManager::GetSceneByName("level"), second->get_scene());
}

TEST_F(SceneManagerTest, LongerLoadsBuildOnTheirLastFrame) {
    // Done before the load length is raised, because LoadNow expects to finish within one frame.
    LoadNow("other", LoadSceneMode::Single);
    SceneManager::set_loadFrames(3);
    const std::shared_ptr<SceneOperation> operation =
        SceneManager::LoadSceneAsync("level", LoadSceneMode::Additive);
    world().RunFrames(2, 0.02);
    // Progress does not creep up on the way: after two of three frames it is still 0.
    EXPECT_EQ(operation->get_progress(), 0.0f);
    world().RunFrame(0.02);
    EXPECT_TRUE(operation->get_isDone());
    // A load takes at least one frame, so 0 is refused and not rounded up.
    EXPECT_THROW(SceneManager::set_loadFrames(0), ArgumentOutOfRangeError);
}

TEST_F(SceneManagerTest, UnknownNamesGiveNullAndOneErrorLine) {
    LoadNow("other", LoadSceneMode::Single);
    // A name that is not in the list is refused at once with null, so callers have to check the
    // result before using it.
    EXPECT_EQ(SceneManager::LoadSceneAsync("nowhere", LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(world().get_log().Expect(LogType::Error, "no scene named 'nowhere'"), 1);
    EXPECT_EQ(SceneManager::UnloadSceneAsync("nowhere"), nullptr);
    EXPECT_EQ(world().get_log().Expect(LogType::Error, "no loaded scene is named 'nowhere'"), 1);
    // A default Scene refers to nothing; unloading it gives null and an error line, and making it
    // active below just returns false.
    EXPECT_EQ(SceneManager::UnloadSceneAsync(Scene()), nullptr);
    EXPECT_EQ(world().get_log().Expect(LogType::Error, "is not loaded"), 1);
    world().RunFrame(0.02);
    // Running a frame first would bring out a refused request that had been queued all the same.
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_FALSE(SceneManager::SetActiveScene(Scene()));
}

TEST_F(SceneManagerTest, ARejectedSceneLeavesNothingLoadedAndReportsTheLoadersMessage) {
    const Scene other = LoadNow("other", LoadSceneMode::Single);
    for (const char* name : {"bad_dangling_path", "bad_broken_prefab", "bad_unknown_component"}) {
        SCOPED_TRACE(name);
        const std::shared_ptr<SceneOperation> operation =
            SceneManager::LoadSceneAsync(name, LoadSceneMode::Single);
        world().RunFrame(0.02);
        // Being done does not mean success. A failed load finishes too, and shows it by an invalid
        // scene and a non-empty error.
        EXPECT_TRUE(operation->get_isDone());
        EXPECT_FALSE(operation->get_scene().IsValid());
        EXPECT_NE(operation->get_error().find(".json:3:"), std::string::npos) << operation->get_error();
        EXPECT_EQ(world().get_log().Expect(LogType::Error, operation->get_error()), 1);
        EXPECT_EQ(SceneManager::get_sceneCount(), 1);
        EXPECT_TRUE(other.get_isLoaded());
        EXPECT_EQ(RootNames(other), (Lines{"OtherRoot"}));
        // Prefabs loaded on the way to the fault are taken out of the asset scene again.
        EXPECT_EQ(AssetDatabase::GetAssetScene().get_rootCount(), 0);
    }
}

}  // namespace
}  // namespace engine
