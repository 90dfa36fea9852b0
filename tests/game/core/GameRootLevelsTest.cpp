// The game root's level flows against a level manager that records its loads: what each flow loads and
// what it changes when it starts, before the new level loads and after; the saved level after a
// completed level; the online level index from the session; flows dropped while a level loads.
#include "game/core/GameRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/File.h"
#include "engine/base/Path.h"
#include "engine/object/TypeRegistry.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/data/CipherSettings.h"
#include "game/data/GameDatabase.h"
#include "game/data/PlayStatsTracker.h"
#include "game/data/SaveManager.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/SequenceDirector.h"
#include "game/levels/StageController.h"
#include "game/levels/WaveSpawner.h"
#include "game/objects/ThresholdCounter.h"
#include "game/objects/UiEffectSpawner.h"
#include "game/online/NetSessionManager.h"
#include "game/ui/PanelManager.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;
using Facts = std::set<std::string>;

// Records every load it is asked for (while not loading) and keeps its callbacks for the test to run.
class RecordingLevels : public LevelManager {
    ENGINE_TYPE(RecordingLevels, LevelManager, "Test.RecordingLevels")

public:
    // One accepted request with its arguments as given. Both actions are held here unrun, so a
    // test can look at the world between a flow's start and its load.
    struct Load {
        std::string level;
        int32_t fadeStyle = 0;
        TickAction before;
        TickAction after;
        bool showGroupEnd = false;
    };
    std::vector<Load> loads;

    // Replaces the real load: nothing is unloaded or loaded, and isLoading keeps its value. A test
    // that needs a load in progress therefore sets isLoading itself.
    void LoadLevel(const std::string& levelName, int32_t fadeStyle, TickAction onUnloaded,
                   TickAction onLoaded, bool showGroupEnd) override {
        // A request made during a load leaves no entry, so loads.size() counts accepted requests.
        if (!isLoading) {
            loads.push_back({levelName, fadeStyle, onUnloaded, onLoaded, showGroupEnd});
        }
    }
};

// Groups "forest" (f1, f2) and "cave" (c1); the stage "f1" is loaded; the save's current level is f2
// and f1 was played last; one player prefab with 100 health and 50 energy, one character "rogue" to
// unlock; slot 0 holds a device; a spawned loot object.
class GameRootLevelsTest : public testkit::WorldTest {
public:
    // Builds the world in dependency order: types, layers and folders first, then the scene that
    // uses them, then the save's contents. Tests also call this by hand after TearDown to get a
    // fresh world within one test body, so it must assign all the state a case relies on.
    void SetUp() override {
        WorldTest::SetUp();
        engine::TypeRegistry::Register<RecordingLevels>();
        testkit::InstallProjectLayers();
        // The folder belongs to the fixture object and not to the scene, so a TearDown and SetUp
        // pair inside one test goes on using the same folder.
        engine::PersistentDataFolder::set_path(folder.get_Path());
        engine::Application::set_streamingAssetsPath(engine::Path::Combine(CONTENT_DIR, "streaming"));
        CipherSettings::set_Current(CipherSettings::Load(CipherSettings::PathIn(CONTENT_DIR)));
        // Counts file renames, which is how a save shows up in these tests. The lambda does not
        // call the hook it replaces, so that one must be kept and put back; a second SetUp without
        // a TearDown between would keep this fixture's own hook as the previous one.
        previousHook = engine::File::SetBeforeRenameHook([this](const std::string&) { ++writes; });

        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Ui(Hud Menu SaveSlots GameOver Notice Detail) Stage(Waves S0) -Fx -Loot " +
                testkit::CharacterLayout("Hero", true),
            "", [this](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                panels = t.Add<PanelManager>("Ui");
                panels->hudPanel = t.Add<HudPanel>("Hud");
                panels->MainMenu = t.Add<UIPanel>("Menu");
                panels->saveSlotPanel = t.Add<UIPanel>("SaveSlots");
                panels->gameOverPanel = t.Add<UIPanel>("GameOver");
                panels->UnlockNotice = t.Add<UnlockNoticePanel>("Notice");
                panels->UnlockDetail = t.Add<UnlockDetailPanel>("Detail");
                for (const char* name : {"Hud", "Menu", "SaveSlots", "GameOver", "Notice", "Detail"}) {
                    // All panels start hidden, so a panel that is active later was opened by the
                    // flow under test.
                    t[name]->SetActive(false);
                }
                stage = t.Add<StageController>("Stage");
                // The loaded stage is f1 while the save's current level becomes f2 below. The two
                // differ so that a test can tell which one a flow reads: ReloadSavedLevel loads
                // f2, whereas SaveProgressAndLoadHome drops the variant and placement saved for
                // f1.
                stage->levelName = "f1";
                stage->spawnPoints.push_back(t["S0"]->get_transform());
                waves = t.Add<WaveSpawner>("Waves");
                t.Add<SequenceDirector>("Fx");
                t.Add<SpawnTag>("Loot");

                testkit::CharacterParts parts;
                parts.spawnName = "hero";
                testkit::AddCharacter(t, "Hero", parts);
                const Ref<Vitals> vitals = t.Add<Vitals>("Hero");
                // These maxima differ from the 1 health and 0 energy that Prepare stores, so a
                // refill is visible as a change in both values.
                vitals->MaxHealth = 100.0f;
                vitals->Energy = 50.0f;
                t["GameRoot"]->GetComponent<GameRoot>()->playerPrefabs = {t["Hero"]};

                database = t.Add<GameDatabase>("Managers");
                CharacterRecord rogue;
                rogue.name = "rogue";
                database->characters = {rogue};
                t.Add<PlayStatsTracker>("Managers");
                const Ref<UiEffectSpawner> effects = t.Add<UiEffectSpawner>("Managers");
                // StartFirstLevel waits for this effect's sequence to end before it loads, which
                // is why the effect object carries a SequenceDirector.
                effects->defaultEffect = t["Fx"];
                save = t.Add<SaveManager>("Managers");
                save->levelSteps = {100};
                levels = t.Add<RecordingLevels>("Managers");
                levels->homeLevel = "home";
                // The three special levels have names found in no group, so a recorded name tells
                // which rule picked the level.
                levels->afterGroupLevel = "interlude";
                levels->failLevel = "defeat";
                // The order carries meaning: f2 ends "forest", and c1 ends the last group, which
                // makes it the final level of the game.
                levels->groups = {{"forest", {"f1", "f2"}}, {"cave", {"c1"}}};
                // An online level index is a position in this list: 0 gives home, 1 gives f1, 2
                // gives f2, and 3 is already out of range.
                levels->levels = {{"s-home", "home"}, {"s-f1", "f1"}, {"s-f2", "f2"}};
                loot = t["Loot"];
            });
        root = scene.root;
        // Set by hand because no real load runs here to make the stage current.
        levels->currentStage = stage;
        world().RunFrame(0.02, 0);

        // The slot is chosen before the calls below write a level and a result into the save.
        save->SetCurrentSlotAndSave(0);
        save->SetCurrentLevel("f2");
        // f1 is not the last level of its group, so by default BlockThenLoadLevel goes on to f2.
        // The group test records f2 on top of this to reach "interlude" instead.
        save->RecordLevelResult({"f1", 10.0f, 1.0f, 0, 0.0f});
    }

    // Puts the earlier hook back while the fixture still exists; the installed lambda captures
    // this and would otherwise outlive it.
    void TearDown() override {
        engine::File::SetBeforeRenameHook(previousHook);
        WorldTest::TearDown();
    }

    // Public so that the case lambdas, which get the fixture as a reference parameter, can run
    // frames.
    testkit::TestWorld& World() { return world(); }
    /// The warnings containing `text` logged since the last look at the log.
    int32_t NewWarnings(std::string_view text) {
        // TakeLog hands over the lines logged since the last call, so lines that do not match are
        // used up as well. Two different texts cannot be counted over the same stretch of log with
        // two calls.
        int32_t count = 0;
        for (const std::string& line : TakeLog()) {
            // A match at position 0 means the line starts with the prefix, so an error or plain
            // message that contains the text is not counted.
            if (line.rfind("Warning: ", 0) == 0 && line.find(text) != std::string::npos) {
                ++count;
            }
        }
        return count;
    }
    PlayerSlot& Slot0() { return *scene.slots->GetSlot(0); }

    /// The world a flow starts from: slot 0 with a device and (`withPlayer`) its character spawned, a
    /// loot object spawned, the roster's values spent, a hit score, no open panel.
    void Prepare(bool withPlayer, bool ready, bool modeFlags) {
        // A device is held from the start so that a flow which frees the slot shows up as
        // "-device".
        Slot0().device = DeviceSlot::Gamepad1;
        if (withPlayer) {
            root->SpawnAllPlayers();
        }
        scene.registry->Spawn(loot, "Loot", 0.0f, 0.0f, 0.0f);
        // Health 1 and energy 0, written after the spawn so that they replace whatever the spawn
        // left in entry 0.
        Slot0().roster->storedStats[0] = {1.0f, 0.0f};
        scene.meter->hitScore = 5;
        root->worldReady = ready;
        root->modeFlagA = root->modeFlagB = root->modeFlagC = modeFlags;
        // Values are saved for both the loaded stage f1 and the target c1, so a case shows whose
        // value a flow drops: going home clears f1's, SaveProgressAndLoad("c1") clears c1's.
        save->SetSavedString("f1", "variant");
        save->SetSavedString("c1", "variant");
        save->SetSavedPlacement("f1", PlacementRecord{{1.0f, 2.0f, 3.0f}, "mark", "variant"});
        // The counters are cleared after the setup above and the baseline is taken last, so none
        // of this preparation is reported as a change made by the flow.
        writes = 0;
        done = first = 0;
        before = Snapshot();
    }

    // Plain values rather than references to live objects, so an older State stays comparable
    // after the scene has moved on.
    struct State {
        int32_t players = 0;
        bool loot = false;
        bool device = false;
        float health = 0.0f;
        float energy = 0.0f;
        int32_t writes = 0;
        bool ready = false;
        bool waves = false;
        bool a = false, b = false, c = false;
        int32_t score = 0;
        std::string current;
        std::string variantF1, variantC1;
        bool placementF1 = false;
        std::set<std::string> panels;
        int32_t done = 0, first = 0;
    };

    // Reads the world without changing it. Changes compares two of these, so a new fact needs a
    // field here and a comparison there.
    State Snapshot() {
        State s;
        s.players = root->get_PlayerCount();
        s.loot = false;
        for (const Ref<SpawnTag>& tag :
             CommonUtils::GetComponentsInChildrenList<SpawnTag>(root->get_gameObject(), false)) {
            // The registry must still hold the tag: an object that merely remains in the hierarchy
            // does not count as spawned loot. The group check leaves out spawned players.
            if (tag->group == "Loot" && scene.registry->Contains(tag)) {
                s.loot = true;
            }
        }
        s.device = Slot0().device != DeviceSlot::None;
        // Locals start at zero so that the snapshot has defined values whatever the call writes to
        // them.
        float health = 0.0f;
        float energy = 0.0f;
        Slot0().roster->GetStoredStats(0, health, energy);
        s.health = health;
        s.energy = energy;
        s.writes = writes;
        s.ready = root->worldReady;
        // True once the root refers to this scene's spawner; the tests see that after
        // LoadDatabaseLevelA and LoadOnlineLevel.
        s.waves = root->waveSpawner == waves;
        s.a = root->modeFlagA;
        s.b = root->modeFlagB;
        s.c = root->modeFlagC;
        s.score = scene.meter->hitScore;
        s.current = save->GetCurrentLevel();
        s.variantF1 = save->GetSavedString("f1");
        s.variantC1 = save->GetSavedString("c1");
        s.placementF1 = save->GetSavedPlacement("f1").has_value();
        // The Detail panel is not watched. The group test reads its LoadLevelOnClose directly
        // instead.
        for (const char* name : {"Hud", "Menu", "SaveSlots", "GameOver", "Notice"}) {
            if (scene.tree[name]->get_activeSelf()) {
                s.panels.insert(name);
            }
        }
        s.done = done;
        s.first = first;
        return s;
    }

    /// What changed since the last call, as short facts.
    Facts Changes() {
        // Compares end states, then makes the new one the baseline. Opposite changes between two
        // calls cancel out: players cleared and spawned again in one stretch give neither "clear"
        // nor "spawn". This is why Finish calls it between the two callbacks.
        const State now = Snapshot();
        Facts facts;
        // Names the direction of a switch: true to false for "loot" gives "-loot", false to true
        // for "ready" gives "+ready", and no change gives nothing.
        const auto flag = [&facts](bool was, bool is, const std::string& name) {
            if (was != is) {
                facts.insert((is ? "+" : "-") + name);
            }
        };
        // Looks at the step to or from zero players, so going from two players to one is no fact.
        if (before.players > 0 && now.players == 0) {
            facts.insert("clear");
        }
        if (before.players == 0 && now.players > 0) {
            facts.insert("spawn");
        }
        flag(before.loot, now.loot, "loot");
        flag(before.device, now.device, "device");
        if (before.health != now.health) {
            facts.insert("refill health");
        }
        if (before.energy != now.energy) {
            facts.insert("refill energy");
        }
        // Several writes in one stretch still give a single fact, so the expectations do not
        // depend on how many files a save touches.
        if (now.writes > before.writes) {
            facts.insert("save");
        }
        flag(before.ready, now.ready, "ready");
        flag(before.waves, now.waves, "waves");
        flag(before.a, now.a, "A");
        flag(before.b, now.b, "B");
        flag(before.c, now.c, "C");
        // Prepare leaves the score at 5, so a reset is seen as a difference.
        if (before.score != now.score) {
            facts.insert("score 0");
        }
        if (before.current != now.current) {
            facts.insert("current " + now.current);
        }
        // The saved text is reduced to present or absent, so removing "variant" gives "-variant
        // f1" while replacing it with another text gives nothing.
        flag(!before.variantF1.empty(), !now.variantF1.empty(), "variant f1");
        flag(!before.variantC1.empty(), !now.variantC1.empty(), "variant c1");
        flag(before.placementF1, now.placementF1, "placement f1");
        // The two loops form the set difference in both directions: panels that are newly active,
        // then panels that no longer are.
        for (const std::string& name : now.panels) {
            if (before.panels.count(name) == 0) {
                facts.insert("show " + name);
            }
        }
        for (const std::string& name : before.panels) {
            if (now.panels.count(name) == 0) {
                facts.insert("hide " + name);
            }
        }
        if (now.first > before.first) {
            facts.insert("first");
        }
        if (now.done > before.done) {
            facts.insert("done");
        }
        // Without this step the facts of the start would be reported again before and after the
        // load.
        before = now;
        return facts;
    }

    /// Runs the recorded load `index` as a level load would: the stage becomes the loaded level's, then
    /// the callback before the new level, then the one after it.
    void Finish(size_t index, Facts& atBefore, Facts& atAfter) {
        // Results go out through parameters because a fatal assertion needs a function returning
        // void. It leaves only this function, so after a bad index the caller goes on with both
        // sets unfilled.
        ASSERT_LT(index, levels->loads.size());
        // A copy, not a reference: the second callback may request another load, as the group test
        // shows, and the push_back could then move the vector's elements while this one is in use.
        const RecordingLevels::Load load = levels->loads[index];
        // Changed before the callbacks, so code in them that asks the stage for its level gets the
        // new name.
        stage->levelName = load.level;
        // Either action may be empty, and calling an empty one is avoided.
        if (load.before) {
            load.before();
        }
        atBefore = Changes();
        if (load.after) {
            load.after();
        }
        atAfter = Changes();
    }

    // Counts its runs in the fixture, where Changes turns a rise into the fact "done". The
    // delegate captures this, so it must not run after the fixture is gone.
    TickAction Done() {
        return engine::MakeDelegate<void()>([this] { ++done; });
    }
    TickAction First() {
        return engine::MakeDelegate<void()>([this] { ++first; });
    }

    // Declared before the scene and thus destroyed after it, so the folder outlives the objects
    // that save into it.
    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    Ref<GameRoot> root;
    Ref<RecordingLevels> levels;
    Ref<PanelManager> panels;
    Ref<StageController> stage;
    Ref<WaveSpawner> waves;
    Ref<GameDatabase> database;
    Ref<SaveManager> save;
    Ref<GameObject> loot;
    int32_t writes = 0;
    int32_t done = 0;
    int32_t first = 0;
    // The baseline for Changes. A test that alters the world by hand after Prepare must take it
    // again, or its own edits appear as facts.
    State before;

private:
    engine::File::BeforeRenameHook previousHook;
};

TEST_F(GameRootLevelsTest, EveryFlowLoadsItsLevelAndChangesTheWorldBeforeAndAfterTheLoad) {
    // One flow with its starting world and the facts expected in three stretches. The start
    // function takes the fixture as a parameter, so the table itself captures nothing.
    struct Case {
        const char* name;
        bool withPlayer, ready, modeFlags;
        std::function<void(GameRootLevelsTest&)> start;
        std::string level;
        int32_t fadeStyle;
        bool showGroupEnd;
        Facts atStart, atBefore, atAfter;
    };
    // The rows differ most in how much they throw away. StartFirstLevel asks for the group name
    // "forest", not f1. ReloadSavedLevel and SaveProgressAndLoadHome clear the players, free the
    // device and refill the stored values before the new level, while LoadGameOverLevel and
    // BlockThenLoadLevel clear players and loot but keep device and values. LoadDatabaseLevelB
    // frees the device and refills at once, at its start. Modes are set at the start as well, so
    // they already hold during the load.
    const Case cases[] = {
        {"LoadHomeLevel",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadHomeLevel(); },
         "home",
         3,
         false,
         {},
         {},
         {"show SaveSlots"}},
        {"StartFirstLevel",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) {
             t.root->StartFirstLevel(t.Done());
             EXPECT_TRUE(t.levels->loads.empty());  // not before the effect's sequence ends
             // Ends the effect's sequence by hand instead of running frames. Directors are looked
             // up below the root, and that end step is what lets the flow request its load.
             for (const Ref<SequenceDirector>& director :
                  CommonUtils::GetComponentsInChildrenList<SequenceDirector>(t.root->get_gameObject(),
                                                                             false)) {
                 director->InvokeStep(UiEffectSpawner::kEndStep);
             }
         },
         "forest",
         3,
         false,
         {},
         {},
         {"save", "spawn", "+ready", "done"}},
        {"LoadLevelFromSave",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadLevelFromSave(t.Done()); },
         "f2",
         3,
         false,
         {},
         {},
         {"spawn", "+ready", "done"}},
        {"LoadDatabaseLevelA",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadDatabaseLevelA(t.Done()); },
         "waves",
         3,
         false,
         {"+A"},
         {},
         {"spawn", "+ready", "+waves", "done"}},
        {"LoadDatabaseLevelB",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadDatabaseLevelB(t.Done()); },
         "boss",
         3,
         false,
         {"+C", "-device", "refill health", "refill energy"},
         {},
         {"spawn", "+ready", "done"}},
        {"LoadOnlineLevel",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) {
             // The session holds the index as text; "1" is the second entry of the level list, f1.
             t.root->netSession->chosenLevel = "1";
             t.root->LoadOnlineLevel(t.Done());
         },
         "f1",
         3,
         false,
         {"+B"},
         {},
         {"spawn", "+ready", "+waves", "done"}},
        {"ReloadSavedLevel",
         true,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->ReloadSavedLevel(t.Done()); },
         "f2",
         2,
         false,
         {"score 0"},
         {"clear", "-loot", "-device", "refill health", "refill energy"},
         {"+ready", "spawn", "done"}},
        {"SaveProgressAndLoadHome",
         true,
         true,
         true,
         [](GameRootLevelsTest& t) { t.root->SaveProgressAndLoadHome(t.First(), t.Done()); },
         "home",
         3,
         false,
         {"-A", "-B", "-C", "-variant f1", "-placement f1", "score 0"},
         {"clear", "-loot", "-device", "refill health", "refill energy", "first"},
         {"show Menu", "-ready", "done"}},
        {"LoadGameOverLevel",
         true,
         true,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadGameOverLevel(); },
         "defeat",
         2,
         false,
         {},
         {"clear", "-loot"},
         {"show GameOver", "-ready"}},
        {"BlockThenLoadLevel",
         true,
         true,
         false,
         [](GameRootLevelsTest& t) {
             t.root->BlockThenLoadLevel(t.Done());
             EXPECT_TRUE(t.levels->loads.empty());  // once the panels are hidden
             // Even with no panel open the flow goes on only in a later frame, so one is run
             // before the load is checked.
             t.World().RunFrame(0.02, 0);
         },
         "f2",
         3,
         false,
         {"score 0"},
         {"clear", "-loot"},
         {"spawn", "show Hud", "done"}},
        {"LoadSavedLevel",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadSavedLevel(); },
         "f2",
         3,
         false,
         {},
         {},
         {"spawn", "+ready", "show Hud"}},
        {"SaveProgressAndLoad",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->SaveProgressAndLoad("c1", t.Done()); },
         "c1",
         3,
         false,
         {"-variant c1", "-placement f1"},
         {"-loot"},
         {"+ready", "current c1", "save", "spawn", "done"}},
        {"LoadSavedLevelWithProgress",
         false,
         false,
         false,
         [](GameRootLevelsTest& t) { t.root->LoadSavedLevelWithProgress(t.Done()); },
         "f2",
         3,
         false,
         {"-placement f1"},
         {"-loot"},
         {"+ready", "save", "spawn", "done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already called SetUp for the first case and will call TearDown
        // after the last. Skipping the first keeps the calls paired, and later cases see nothing
        // of the one before.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        Prepare(c.withPlayer, c.ready, c.modeFlags);
        c.start(*this);
        // Called before Finish, so it holds just what the flow did by itself while its load was
        // still pending.
        EXPECT_EQ(Changes(), c.atStart);
        // Fatal because the next lines index loads[0]; it ends the whole test, not just this case.
        ASSERT_EQ(levels->loads.size(), 1u);
        EXPECT_EQ(levels->loads[0].level, c.level);
        EXPECT_EQ(levels->loads[0].fadeStyle, c.fadeStyle);
        EXPECT_EQ(levels->loads[0].showGroupEnd, c.showGroupEnd);
        Facts atBefore;
        Facts atAfter;
        Finish(0, atBefore, atAfter);
        EXPECT_EQ(atBefore, c.atBefore);
        EXPECT_EQ(atAfter, c.atAfter);
    }
}

TEST_F(GameRootLevelsTest, AfterTheLastLevelOfAGroupTheAfterGroupLevelLoadsThenTheNoticeOrTheSavedLevel) {
    // The same flow with and without a character left to unlock: "rogue" is the sole record in the
    // database, so marking it leaves nothing to grant.
    for (const bool somethingToGrant : {true, false}) {
        SCOPED_TRACE(somethingToGrant ? "a character to grant" : "nothing to grant");
        if (!somethingToGrant) {
            TearDown();
            SetUp();
            save->AddMarkedName("rogue", false);
        }
        // Completing f2, the last level of "forest" for the first time, earns a currency point.
        save->RecordLevelResult({"f2", 10.0f, 1.0f, 0, 0.0f});
        // Comes after the result is recorded, so the write that causes is not part of the
        // baseline.
        Prepare(true, true, false);
        // Energy 7 differs from both zero and the maximum of 50, so either a refill or a reset
        // would show. The baseline is taken again because Prepare stored 0, and the step from 0 to
        // 7 would read as a refill.
        Slot0().roster->storedStats[0] = {1.0f, 7.0f};
        before = Snapshot();
        root->BlockThenLoadLevel(Done());
        World().RunFrame(0.02, 0);
        EXPECT_EQ(Changes(), (Facts{"score 0"}));
        ASSERT_EQ(levels->loads.size(), 1u);
        EXPECT_EQ(levels->loads[0].level, "interlude");
        EXPECT_TRUE(levels->loads[0].showGroupEnd);
        Facts atBefore;
        Facts atAfter;
        Finish(0, atBefore, atAfter);
        EXPECT_EQ(atBefore, (Facts{"clear", "refill health", "-loot"}));  // the energy stays
        // With something to grant, the notice opens and the next load waits until the detail panel
        // closes. Otherwise the callback that ran after "interlude" requests the saved level
        // itself.
        if (somethingToGrant) {
            EXPECT_EQ(atAfter, (Facts{"-ready", "show Notice"}));
            EXPECT_TRUE(panels->UnlockDetail->LoadLevelOnClose);
            EXPECT_EQ(levels->loads.size(), 1u);
        } else {
            EXPECT_EQ(atAfter, (Facts{"-ready"}));
            EXPECT_FALSE(panels->UnlockDetail->LoadLevelOnClose);
            ASSERT_EQ(levels->loads.size(), 2u);  // the saved level follows at once
            EXPECT_EQ(levels->loads[1].level, "f2");
        }
        // Loading "interlude" does not complete the flow for its caller, so the action has not run
        // in either variant.
        EXPECT_EQ(done, 0);
    }
}

TEST_F(GameRootLevelsTest, AfterCompletingTheFirstOfTwoLevelsTheSecondLoads) {
    // Moves the save back to the loaded stage's level, so that the advance from f1 to f2 is
    // visible.
    save->SetCurrentLevel("f1");
    levels->CompleteLevel();
    EXPECT_EQ(save->GetLastPlayedLevelName(), "f1");
    EXPECT_EQ(save->GetCurrentLevel(), "f2");
    root->worldReady = true;
    // An empty action is a valid argument. The last played level f1 has a successor in its group,
    // so f2 is requested directly and no group end is shown.
    root->BlockThenLoadLevel(TickAction());
    World().RunFrame(0.02, 0);
    ASSERT_EQ(levels->loads.size(), 1u);
    EXPECT_EQ(levels->loads[0].level, "f2");
    EXPECT_FALSE(levels->loads[0].showGroupEnd);

    // The group of the last played level only when the save has no current level.
    save->SetCurrentLevel("");
    // f1 was played last and belongs to "forest", so the group's name comes back rather than a
    // level's.
    EXPECT_EQ(root->GetSavedLevelName(), "forest");
}

TEST_F(GameRootLevelsTest, CompletingTheFinalLevelMarksTheCharactersOfItsModeOnce) {
    // The three records each miss or meet one condition: knight has an unlock kind but the wrong
    // mode, mage has both, monk has the right mode but unlock kind 0. No mode flag is set, which
    // selects mode 0, so mage alone qualifies.
    CharacterRecord other;
    other.name = "knight";
    other.unlockKind = 1;
    other.mode = 1;
    CharacterRecord mine = other;
    mine.name = "mage";
    mine.mode = 0;
    CharacterRecord plain = mine;
    plain.name = "monk";
    plain.unlockKind = 0;
    database->characters = {other, mine, plain};
    // c1 is the last level of the last group, which makes this completion the final one.
    stage->levelName = "c1";
    // SetUp has already caused writes, so the test compares against the count so far instead of
    // zero.
    const int32_t writesBefore = writes;
    levels->CompleteLevel();
    EXPECT_TRUE(save->IsNameMarked("mage"));
    EXPECT_FALSE(save->IsNameMarked("knight"));
    EXPECT_FALSE(save->IsNameMarked("monk"));
    EXPECT_EQ(save->GetFirstPendingName(), "mage");
    EXPECT_EQ(save->GetCurrentLevel(), "f2");  // no level follows the final one
    EXPECT_GT(writes, writesBefore);
    EXPECT_EQ(save->GetLastPlayedLevelName(), "c1");

    // The second completion finds "mage" already marked and must not queue it again, so removing
    // the name once leaves nothing pending.
    levels->CompleteLevel();
    save->RemovePendingName("mage");
    EXPECT_FALSE(save->HasPendingName());  // marked once, announced once
}

TEST_F(GameRootLevelsTest, AnOnlineLevelTextThatIsNoLevelIndexLoadsTheDefaultOnlineLevel) {
    struct Case {
        const char* chosen;
        const char* level;
        int32_t warnings;
    };
    // The list has three entries, so valid indexes run from 0 to 2: "-1", "3" and "99" fall
    // outside, and "abc" is no number. Blanks around a number are accepted, so " 2 " gives f2.
    // Having no text at all is an ordinary state and gives the default without a warning.
    for (const Case& c :
         {Case{"abc", "arena", 1}, Case{"-1", "arena", 1}, Case{"3", "arena", 1}, Case{"99", "arena", 1},
          Case{"", "arena", 0}, Case{" 2 ", "f2", 0}, Case{"0", "home", 0}}) {
        SCOPED_TRACE(c.chosen);
        root->netSession->chosenLevel = c.chosen;
        EXPECT_EQ(root->GetOnlineLevelName(), c.level);
        // Reading the count also empties the log, so the next case starts from zero.
        EXPECT_EQ(NewWarnings("GameRoot::GetOnlineLevelName"), c.warnings);
    }
    root->netSession->chosenLevel = "99";
    root->LoadOnlineLevel(TickAction());
    // The warning quotes the rejected text, and the count of one shows that the flow warns once
    // while resolving the name.
    EXPECT_EQ(NewWarnings("\"99\""), 1);
    ASSERT_EQ(levels->loads.size(), 1u);
    EXPECT_EQ(levels->loads[0].level, "arena");
}

TEST_F(GameRootLevelsTest, AFlowStartedWhileALevelLoadsIsDroppedWithOneWarning) {
    Prepare(true, true, false);
    // The recorder refuses loads in this state too, so an empty list alone would prove little. The
    // warning and the unchanged world show that the flow itself stopped.
    levels->isLoading = true;
    // The first member doubles as the method name expected in the warning, so it must match the
    // root's spelling.
    const std::vector<std::pair<const char*, std::function<void()>>> flows = {
        {"LoadHomeLevel", [this] { root->LoadHomeLevel(); }},
        {"StartFirstLevel", [this] { root->StartFirstLevel(Done()); }},
        {"LoadLevelFromSave", [this] { root->LoadLevelFromSave(Done()); }},
        {"LoadDatabaseLevelA", [this] { root->LoadDatabaseLevelA(Done()); }},
        {"LoadDatabaseLevelB", [this] { root->LoadDatabaseLevelB(Done()); }},
        {"LoadOnlineLevel", [this] { root->LoadOnlineLevel(Done()); }},
        {"ReloadSavedLevel", [this] { root->ReloadSavedLevel(Done()); }},
        {"SaveProgressAndLoadHome", [this] { root->SaveProgressAndLoadHome(First(), Done()); }},
        {"LoadGameOverLevel", [this] { root->LoadGameOverLevel(); }},
        {"BlockThenLoadLevel", [this] { root->BlockThenLoadLevel(Done()); }},
        {"LoadSavedLevel", [this] { root->LoadSavedLevel(); }},
        {"SaveProgressAndLoad", [this] { root->SaveProgressAndLoad("c1", Done()); }},
        {"LoadSavedLevelWithProgress", [this] { root->LoadSavedLevelWithProgress(Done()); }},
    };
    for (const auto& [name, start] : flows) {
        SCOPED_TRACE(name);
        start();
        // Gives delayed work a chance to run, so a flow that was merely postponed would still be
        // noticed.
        World().RunFrame(0.02, 0);
        EXPECT_EQ(NewWarnings(std::string("GameRoot::") + name + ": a level is loading; dropped"), 1);
        // Nothing may change, not even what a flow does at its start, such as resetting the score
        // or setting a mode flag.
        EXPECT_EQ(Changes(), Facts{});
    }
    EXPECT_TRUE(levels->loads.empty());

    // A load that begins while the panels hide drops the flow as it would have at its start.
    levels->isLoading = false;
    // Passes the check at the start because no load is running. The flag is raised before the next
    // frame, so it is the later check, once the panels are hidden, that drops the flow.
    root->BlockThenLoadLevel(Done());
    levels->isLoading = true;
    World().RunFrame(0.02, 0);
    EXPECT_EQ(NewWarnings("GameRoot::BlockThenLoadLevel"), 1);
    EXPECT_TRUE(levels->loads.empty());
}

}  // namespace
}  // namespace game
