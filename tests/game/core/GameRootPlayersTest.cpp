// The game root's player registry (spawning by slot, lookups, attaching, defeats, clearing) and its
// services (timed despawns, effects, owner lookup, the quit guard).
#include "game/core/GameRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "game/characters/Character.h"
#include "game/core/GameObjectPool.h"
#include "game/core/OwnerMarker.h"
#include "game/core/SlowMotionController.h"
#include "game/core/SpawnRegistry.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/CameraController.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Notes the stage messages of a defeat.
class DefeatListener : public engine::MonoBehaviour {
    ENGINE_TYPE(DefeatListener, engine::MonoBehaviour, "Test.DefeatListener")

public:
    // Messages in order of arrival, with the slot number added to the second kind so that its
    // argument can be checked too.
    std::vector<std::string> heard;
    void OnAllPlayersDown() { heard.push_back("all down"); }
    void OnLastPlayerDown(int32_t slot) { heard.push_back("last down " + std::to_string(slot)); }
    // Stage messages find their handler by its registered name, so a handler left out here would
    // not be called.
    static void Reflect(engine::Reflector<DefeatListener>& v) {
        v.method("OnAllPlayersDown", &DefeatListener::OnAllPlayersDown)
            .method("OnLastPlayerDown", &DefeatListener::OnLastPlayerDown);
    }
};

// A roster whose switch only records which entry it went to.
class RecordingRoster : public PlayerRoster {
public:
    // Holds roster entries, not player slots.
    std::vector<int32_t> switches;

protected:
    // Stops the switch at the decision: no new character is spawned, so the defeated one is still
    // registered when the test looks.
    void StartSwitch(int32_t entry) override { switches.push_back(entry); }
};

// Unlike the level flow tests, this fixture keeps the core scene's own level manager, so a
// requested load really runs and can fail.
class GameRootPlayersTest : public testkit::WorldTest {
protected:
    // Creates the objects the tests look up by name: four spawn points for the slots, a ground
    // object and a marked object with descendants for the owner lookup, and "Lone", which has
    // neither mark nor ground above it.
    void SetUp() override {
        WorldTest::SetUp();
        engine::TypeRegistry::Register<DefeatListener>();
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Ui(Hud) Stage(Listener S0 S1 S2 S3) Ledge(OnLedge(Spark)) Marked(Inner(Deep)) "
            "Lone " +
                testkit::CharacterLayout("Hero", true),
            "", [](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                t.Add<PanelManager>("Ui")->hudPanel = t.Add<HudPanel>("Hud");
                const Ref<StageController> stage = t.Add<StageController>("Stage");
                for (int32_t i = 0; i < 4; ++i) {
                    const std::string name = "S" + std::to_string(i);
                    // Places the points at x = 0, 2, 4 and 6 with y = 1, so a player's position
                    // tells which point it was spawned at.
                    t[name]->get_transform()->set_position({static_cast<float>(i) * 2.0f, 1.0f, 0.0f});
                    stage->spawnPoints.push_back(t[name]->get_transform());
                }
                t.Add<DefeatListener>("Listener");
                // "Ledge" gets no marker, so the layer alone makes it an owner for the objects
                // below it.
                t["Ledge"]->set_layer(engine::ProjectSettings::NameToLayer("Ground"));
                t.Add<OwnerMarker>("Marked");
                testkit::CharacterParts parts;
                parts.spawnName = "hero";
                testkit::AddCharacter(t, "Hero", parts);
                t["GameRoot"]->GetComponent<GameRoot>()->playerPrefabs = {t["Hero"]};
            });
        root = scene.root;
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
        rig = scene.tree["Rig"]->GetComponent<CameraController>();
        hud = scene.tree["Hud"]->GetComponent<HudPanel>();
        world().RunFrame(0.02, 0);
    }

    /// Exactly these slots hold a device.
    void Assign(std::initializer_list<int32_t> slots) {
        // All slots are emptied first, so a later call in the same test does not add to an earlier
        // choice.
        for (PlayerSlot& slot : scene.slots->slots) {
            slot.device = DeviceSlot::None;
        }
        for (int32_t slot : slots) {
            // Several slots may get the same device here; spawning just needs it to be something
            // other than None.
            scene.slots->GetSlot(slot)->device = DeviceSlot::Gamepad1;
        }
    }

    testkit::CoreScene scene;
    Ref<GameRoot> root;
    Ref<CameraController> rig;
    Ref<HudPanel> hud;
};

TEST_F(GameRootPlayersTest, AssignedSlotsAreSpawnedUnderTheirIdsAndNoneGivesSlotZero) {
    Assign({1, 3});
    root->SpawnAllPlayers();
    EXPECT_EQ(root->get_PlayerCount(), 2);
    ASSERT_TRUE(root->GetPlayer(1));
    ASSERT_TRUE(root->GetPlayer(3));
    EXPECT_FALSE(root->GetPlayer(0));
    // Slot 0 is empty, so the first player is the one with the lowest id in use, 1.
    EXPECT_EQ(root->GetFirstPlayer(), root->GetPlayer(1));
    // The point's index is the slot id, not the order of spawning: slot 3 spawns second but stands
    // at (6, 1, 0), which is 6000, 1000, 0 in fixed units of a thousandth.
    EXPECT_EQ(root->GetPlayer(3)->get_FixedPosition(), FixInt3(6000, 1000, 0));  // spawn point 3
    EXPECT_EQ(root->GetPlayerTagName(3), "hero");
    // An empty slot gives an empty name, and an object that belongs to no player gives the id -1
    // below.
    EXPECT_EQ(root->GetPlayerTagName(2), "");
    EXPECT_EQ(root->GetPlayerId(root->GetPlayer(3)->bodyObject), 3);  // from a child too
    EXPECT_EQ(root->GetPlayerId(scene.tree["Lone"]), -1);
    EXPECT_TRUE(rig->HasTarget(root->GetPlayer(1)->get_transform()));
    EXPECT_TRUE(hud->IsWidgetActive(3));
    std::vector<int32_t> order;
    root->ForEachPlayer([&order](int32_t id, const Ref<Character>&) { order.push_back(id); });
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3}));

    // The registry must be empty before the next spawn, since spawning with players registered
    // throws.
    root->ClearPlayers();
    Assign({});
    root->SpawnAllPlayers();
    // With no device assigned anywhere, one player is still created, in slot 0.
    EXPECT_EQ(root->get_PlayerCount(), 1);
    EXPECT_TRUE(root->GetPlayer(0));
}

TEST_F(GameRootPlayersTest, SpawningAgainWithPlayersRegisteredThrowsAndChangesNothing) {
    Assign({0});
    root->SpawnAllPlayers();
    const Ref<Character> first = root->GetPlayer(0);
    EXPECT_THROW(root->SpawnAllPlayers(), engine::InvalidOperationError);
    EXPECT_EQ(root->get_PlayerCount(), 1);
    EXPECT_EQ(root->GetPlayer(0), first);
    // Counts the spawned objects as well as the registry, so an object created before the
    // exception would be found.
    EXPECT_EQ(scene.registry->CountInGroup(GameRoot::kPlayerSpawnGroup), 1);
}

TEST_F(GameRootPlayersTest, TheNearestPlayerTieGoesToTheLowerSlot) {
    Assign({0, 1, 2});
    root->SpawnAllPlayers();
    // All three stand exactly 3 units from the origin, so the id decides there. From (2, 0, 0) the
    // distances are 5, 1 and about 3.6, and player 1 wins outright.
    root->GetPlayer(0)->SetPosition(-3.0f, 0.0f, 0.0f);
    root->GetPlayer(1)->SetPosition(3.0f, 0.0f, 0.0f);
    root->GetPlayer(2)->SetPosition(0.0f, 0.0f, 3.0f);
    EXPECT_EQ(root->GetNearestPlayer(Vector3::zero), root->GetPlayer(0));
    EXPECT_EQ(root->GetNearestPlayer({2.0f, 0.0f, 0.0f}), root->GetPlayer(1));
    root->ClearPlayers();
    // With no players the result is a null reference rather than an error.
    EXPECT_FALSE(root->GetNearestPlayer(Vector3::zero));
}

TEST_F(GameRootPlayersTest, MaxPlayerCountKeepsTheHighestUntilTheRegistryIsCleared) {
    Assign({0, 1, 2});
    root->SpawnAllPlayers();
    // Kept because the lookup by slot no longer finds the character once it is detached, while its
    // camera target is still to be checked.
    const Ref<Character> second = root->GetPlayer(1);
    root->DetachPlayer(root->GetPlayer(0));
    root->DetachPlayer(second);
    EXPECT_EQ(root->get_PlayerCount(), 1);
    // Detaching lowers the current count from 3 to 1 but leaves the maximum at 3; clearing sets
    // both to zero.
    EXPECT_EQ(root->get_MaxPlayerCount(), 3);
    EXPECT_FALSE(rig->HasTarget(second->get_transform()));
    EXPECT_FALSE(hud->IsWidgetActive(1));
    EXPECT_TRUE(hud->IsWidgetActive(2));

    const Ref<Character> last = root->GetPlayer(2);
    root->ClearPlayers();
    EXPECT_EQ(root->get_MaxPlayerCount(), 0);
    EXPECT_EQ(root->get_PlayerCount(), 0);
    EXPECT_TRUE(rig->targets.empty());
    EXPECT_FALSE(last->get_gameObject()->get_activeSelf());  // released to the pool
}

TEST_F(GameRootPlayersTest, InModeBOnlyTheLocalPlayerIsACameraTarget) {
    // Mode and local index are set before the spawn, because players become camera targets as they
    // are registered.
    root->modeFlagB = true;
    root->localPlayerIndex = 1;
    Assign({0, 1});
    root->SpawnAllPlayers();
    EXPECT_FALSE(rig->HasTarget(root->GetPlayer(0)->get_transform()));
    EXPECT_TRUE(rig->HasTarget(root->GetPlayer(1)->get_transform()));
}

TEST_F(GameRootPlayersTest, ADefeatWithARosterSwitchChangesNothing) {
    Assign({0, 1});
    root->SpawnAllPlayers();
    auto roster = std::make_unique<RecordingRoster>();
    // Taken before the pointer is moved into the slot. The move leaves the object where it is, so
    // the reference stays valid while the slot owns the roster.
    RecordingRoster& recording = *roster;
    roster->prefabs = {scene.tree["Hero"], scene.tree["Hero"]};
    // Entry 1 still has 5 health, which makes it a character the roster can switch to. The index
    // is an entry of the roster and only happens to equal the slot number.
    roster->storedStats[1] = StoredStats{5.0f, 0.0f};
    scene.slots->GetSlot(1)->roster = std::move(roster);
    const Ref<Character> down = root->GetPlayer(1);
    // Set by hand because the test calls the defeat handler directly and nothing has damaged the
    // character.
    down->dead = true;
    root->OnPlayerDown(down);
    // The 1 is the entry switched to. With a replacement on the way the player still counts as
    // present: no detach and no game over.
    EXPECT_EQ(recording.switches, (std::vector<int32_t>{1}));
    EXPECT_EQ(root->GetPlayer(1), down);
    EXPECT_EQ(root->get_PlayerCount(), 2);
    EXPECT_FALSE(root->paused);
}

TEST_F(GameRootPlayersTest, TheLastPlayerDownMessagesTheStageInModesAOrBElsePausesIntoGameOver) {
    const Ref<DefeatListener> listener = scene.tree["Listener"]->GetComponent<DefeatListener>();
    struct Case {
        bool modeA, modeB;
        std::vector<std::string> heard;
    };
    for (const Case& c : {Case{true, false, {"all down"}}, Case{false, true, {"last down 2"}}}) {
        listener->heard.clear();
        root->modeFlagA = c.modeA;
        root->modeFlagB = c.modeB;
        // Slot 2 is both the local player and the last one down, which gives the expected "last
        // down 2" in mode B.
        root->localPlayerIndex = 2;
        Assign({0, 2});
        root->SpawnAllPlayers();
        // The first defeat removes one of two players; the stage is told when the second leaves
        // nobody.
        root->OnPlayerDown(root->GetPlayer(0));
        EXPECT_TRUE(listener->heard.empty());  // one player remains
        root->OnPlayerDown(root->GetPlayer(2));
        EXPECT_EQ(listener->heard, c.heard);
        EXPECT_FALSE(root->paused);
        // Empties the registry so that the next case can spawn again.
        root->ClearPlayers();
    }

    // Both modes are off from here on, so the defeat takes the pausing path instead of sending a
    // message.
    root->modeFlagA = false;
    root->modeFlagB = false;
    root->worldReady = true;
    scene.levels->failLevel = "defeat";  // a level without a scene: its load ends with an error
    Assign({0});
    root->SpawnAllPlayers();
    root->OnPlayerDown(root->GetPlayer(0));
    EXPECT_TRUE(root->paused);
    // Pausing works through the slow motion factor: zero stops the game's time until the resume.
    EXPECT_EQ(root->slowMotion->get_CurrentFactor(), 0.0f);
    world().RunFrame(0.02, 0);  // the panels are hidden: resume, then the game-over flow
    EXPECT_FALSE(root->paused);
    // The error names "defeat", which shows that the flow got as far as asking the level manager
    // for the fail level.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, "LevelManager::LoadRoutine: level \"defeat\""),
              1);
}

// The timer must be tied to one use of a pooled object, not to the object itself, because the pool
// can hand the same object out again before the time is up.
TEST_F(GameRootPlayersTest, DespawnAfterEndsOnlyTheUseItWasGiven) {
    const Ref<GameObject> prefab = scene.tree["Hero"];
    struct Case {
        const char* name;
        int32_t meanwhile;  // 0 nothing, 1 destroyed, 2 despawned and spawned again
        bool despawned;
    };
    for (const Case& c :
         {Case{"untouched", 0, true}, Case{"destroyed", 1, false}, Case{"reused", 2, false}}) {
        const Ref<GameObject> effect = GameObjectPool::Instance->Spawn(prefab, nullptr, true);
        // Due at 0.5. One frame of 0.2 passes before the interruption and three after it, so the
        // clock reaches 0.8 and a timer still valid has fired.
        root->DespawnAfter(effect, 0.5f);
        world().RunFrame(0.2, 0);
        if (c.meanwhile == 1) {
            engine::Object::Destroy(effect);
        } else if (c.meanwhile == 2) {
            GameObjectPool::Instance->Despawn(effect);
            // Fatal because the case needs the pool to return the very same object; with a
            // different one it would not test reuse.
            ASSERT_EQ(GameObjectPool::Instance->Spawn(prefab, nullptr, true), effect) << c.name;
        }
        world().RunFrame(0.2, 0);
        world().RunFrame(0.2, 0);
        world().RunFrame(0.2, 0);
        // A destroyed object can no longer be asked for its state, so for that case it is enough
        // that the due timer does no harm.
        if (c.meanwhile != 1) {
            EXPECT_EQ(!effect->get_activeSelf(), c.despawned) << c.name;
            // The reused object is still active, and is returned so that it does not stay in use.
            if (effect->get_activeSelf()) {
                GameObjectPool::Instance->Despawn(effect);
            }
        }
    }
}

TEST_F(GameRootPlayersTest, AnEffectIsSpawnedUnderItsParentAndDespawnedAfterItsLifetime) {
    const Ref<engine::Transform> parent = scene.tree["Lone"]->get_transform();
    root->SpawnEffect(scene.tree["Hero"], parent, {4.0f, 5.0f, 0.0f}, 0.3f);
    // "Lone" has no children of its own, so its first child is the new effect.
    const Ref<GameObject> effect = parent->GetChild(0)->get_gameObject();
    EXPECT_TRUE(effect->get_transform()->get_position().Equals({4.0f, 5.0f, 0.0f}));
    EXPECT_FALSE(effect->GetComponent<engine::Animator>()->get_enabled());  // stepped by the clock
    world().RunFrame(0.2, 0);
    // At 0.2 the lifetime of 0.3 is not over; after two more frames, at 0.6, it is.
    EXPECT_TRUE(effect->get_activeSelf());
    world().RunFrame(0.2, 0);
    world().RunFrame(0.2, 0);
    EXPECT_FALSE(effect->get_activeSelf());
}

TEST_F(GameRootPlayersTest, OwnersAreMarkedObjectsThenGroundAncestorsThenTheRoot) {
    // "Deep" sits two levels below the marked object, so the search climbs past a parent without a
    // marker.
    EXPECT_EQ(root->FindOwnerTransform(scene.tree["Deep"]->get_transform()),
              scene.tree["Marked"]->get_transform());
    EXPECT_EQ(root->FindOwnerTransform(scene.tree["Spark"]->get_transform()),
              scene.tree["Ledge"]->get_transform());
    // With neither a marker nor ground above it, the object falls back to the root's own
    // transform.
    EXPECT_EQ(root->FindOwnerTransform(scene.tree["Lone"]->get_transform()), root->get_transform());
    EXPECT_TRUE(GameRoot::IsOutsidePreviewScene(scene.tree["Lone"]));
    // Quitting turns that fallback off, so the same lookup now gives a null reference instead of
    // the root.
    root->OnApplicationQuit();
    EXPECT_TRUE(GameRoot::ownerFallbackOff);
    EXPECT_FALSE(root->FindOwnerTransform(scene.tree["Lone"]->get_transform()));
}

TEST_F(GameRootPlayersTest, AfterQuitAReleaseLeavesThePlayerAlone) {
    Assign({0});
    root->SpawnAllPlayers();
    const Ref<Character> player = root->GetPlayer(0);
    root->OnApplicationQuit();
    // After the quit a release neither unregisters the character nor deactivates its object, so
    // both checks find it as it was before.
    player->Release();
    EXPECT_TRUE(root->ContainsPlayer(player));
    EXPECT_TRUE(player->get_gameObject()->get_activeSelf());
}

}  // namespace
}  // namespace game
