// Player rosters: the choice of the next entry, refused switches, and the swap in place (the landing
// spot, the outgoing character's leave, what the newcomer takes over and the end of the switch).
#include "game/input/PlayerRoster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Transform.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/core/SpawnTag.h"
#include "game/data/GameDatabase.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/CameraController.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using engine::Ref;

// Player 0 plays "Hero" (100 health, 40 energy) with the character "rogue" (prefab "Rogue", 60 health,
// 10 energy) in its roster; ground to x 3.0 and from x 5.5 on.
class PlayerRosterTest : public testkit::WorldTest {
protected:
    // The data folder is redirected before the scene loads, so that files go to the temporary
    // folder. Components are wired in the loader's callback, then one frame without ticks runs,
    // and only after it is the world marked ready and the roster filled. No player exists yet at
    // the end; PlayerAt spawns it.
    void SetUp() override {
        WorldTest::SetUp();
        engine::PersistentDataFolder::set_path(folder.get_Path());
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Ui(Hud) Sound -Saves Left Right Stage(S0) " + testkit::FighterLayout("Hero", true) +
                " " + testkit::FighterLayout("Rogue", true),
            "", [&](const testkit::ObjectTree& t) {
                rig = testkit::AddCameraRig(t, "Rig", "Camera");
                t.Add<PanelManager>("Ui")->hudPanel = t.Add<HudPanel>("Hud");
                t.Add<FmodSoundPlayer>("Sound");
                const Ref<StageController> stage = t.Add<StageController>("Stage");
                stage->spawnPoints.push_back(t["S0"]->get_transform());
                testkit::DormantSaveManager(t, "Saves");
                // A box is given by centre and size: -7 + 20 / 2 puts the left edge of the gap at
                // x 3.0 and 15.5 - 20 / 2 puts the right edge at 5.5. Both tops lie at y -1 + 2 /
                // 2 = 0.
                testkit::AddGroundBox(t, "Left", {-7.0f, -1.0f}, {20.0f, 2.0f});
                testkit::AddGroundBox(t, "Right", {15.5f, -1.0f}, {20.0f, 2.0f});
                for (const char* name : {"Hero", "Rogue"}) {
                    testkit::CharacterParts parts;
                    parts.spawnName = name;
                    testkit::AddFighter(t, name, nullptr, parts);
                }
                t["Hero"]->GetComponentInChildren<Vitals>(true)->MaxHealth = 100.0f;
                t["Hero"]->GetComponentInChildren<Vitals>(true)->Energy = 40.0f;
                t["Rogue"]->GetComponentInChildren<Vitals>(true)->MaxHealth = 60.0f;
                t["Rogue"]->GetComponentInChildren<Vitals>(true)->Energy = 10.0f;
                // Only the hero is a player prefab. The rogue is reached through its database
                // record, whose name "rogue" is the key given to SetRoster; its spawn tag says
                // "Rogue", so the two spellings must not be mixed up.
                t["GameRoot"]->GetComponent<GameRoot>()->playerPrefabs = {t["Hero"]};
                const Ref<GameDatabase> database = t.Add<GameDatabase>("Managers");
                CharacterRecord rogue;
                rogue.name = "rogue";
                rogue.prefab = t["Rogue"];
                database->characters = {rogue};
            });
        root = scene.root;
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
        world().RunFrame(0.02, 0);
        root->worldReady = true;
        // Gives the roster two entries: index 0 is the hero and index 1 the rogue. The tests below
        // rely on this order.
        scene.slots->SetRoster(0, "rogue", false);
        // Borrowed from the slot, which owns the roster; the pointer dangles if a test gives the
        // slot another one.
        roster = scene.slots->GetSlot(0)->roster.get();
    }
    /// Spawns player 0 at (x, 0) and lets it settle.
    Ref<Character> PlayerAt(float x) {
        root->SpawnAllPlayers();
        const Ref<Character> player = root->GetPlayer(0);
        GameRoot::PlaceCharacter(player, {x, 0.0f, 0.0f});
        // The camera has to follow the player first, or the later checks that an outgoing
        // character lost its target would pass without a switch doing anything.
        rig->AddTarget(player->get_transform());
        world().RunFrame(0.02, 1);
        return player;
    }
    /// Runs ticks until the switch has ended (at most 3 s).
    void FinishSwitch() {
        // 150 ticks of 20 ms make the 3 s. The loop stops early once the flag falls, and the
        // assertion then tells an ended switch from a timeout. A failed ASSERT leaves only this
        // helper, so the calling test still runs on.
        for (int32_t i = 0; i < 150 && roster->switching; ++i) {
            world().RunFrame(0.02, 1);
        }
        ASSERT_FALSE(roster->switching);
    }
    Vitals& VitalsOf(const Ref<Character>& character) {
        return *character->get_gameObject()->GetComponentInChildren<Vitals>();
    }

    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    Ref<GameRoot> root;
    Ref<CameraController> rig;
    PlayerRoster* roster = nullptr;
};

// The search goes by index, not onwards from the current entry: with health 10, 0, 5 it gives 2
// from entry 0, because entry 1 is defeated, and 0 from entry 2. With 10, 0 from entry 0 nobody is
// left and the answer is -1.
TEST_F(PlayerRosterTest, TheNextAvailableEntryIsTheLowestAliveOneThatIsNotInPlay) {
    struct Case {
        std::vector<float> health;
        int32_t current;
        int32_t next;
    };
    const Case cases[] = {{{10.0f, 0.0f, 5.0f}, 0, 2},
                          {{10.0f, 0.0f, 5.0f}, 2, 0},
                          {{10.0f, 0.0f}, 0, -1},
                          {{0.0f, 3.0f, 5.0f}, 2, 1},
                          {{10.0f}, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.health) + " from " + std::to_string(c.current));
        // The same prefab fills every entry, since the choice depends only on the number of
        // entries, the stored health and the current index.
        roster->prefabs.assign(c.health.size(), scene.tree["Hero"]);
        roster->storedStats.clear();
        for (size_t i = 0; i < c.health.size(); ++i) {
            roster->storedStats[static_cast<int32_t>(i)] = {c.health[i], 0.0f};
        }
        // Set directly, without a switch, so that no character has to be spawned for the table.
        roster->currentIndex = c.current;
        EXPECT_EQ(roster->FindNextAvailable(), c.next);
        EXPECT_EQ(roster->HasNextAvailable(), c.next != -1);
    }
}

TEST_F(PlayerRosterTest, AnUnknownCharacterAddsNoEntryAndIsReportedOnce) {
    engine::test::LogCapture log;
    ASSERT_EQ(roster->prefabs.size(), 2u);
    // Lowered from the hero's full 100 so that the refill done by AddCharacter becomes visible.
    roster->storedStats[0].health = 1.0f;
    roster->AddCharacter("nobody");
    roster->AddCharacter("nobody");
    EXPECT_EQ(roster->prefabs.size(), 2u);
    EXPECT_FLOAT_EQ(roster->storedStats[0].health, 100.0f) << "the stored values are refilled all the same";
    EXPECT_EQ(log.Expect(engine::LogType::Warning, "PlayerRoster::AddCharacter"), 1);
}

TEST_F(PlayerRosterTest, SwitchesAreRefusedToTheEntryInPlayToADefeatedOneAndWithOneEntry) {
    PlayerAt(0.0f);
    EXPECT_FALSE(roster->SwitchTo(0)) << "in play";
    roster->storedStats[1].health = 0.0f;
    // Entry 0 is in play and entry 1 has stored health 0, so the direct switch and the search for
    // a next entry both have nowhere to go.
    EXPECT_FALSE(roster->SwitchTo(1)) << "stored as defeated";
    EXPECT_FALSE(roster->SwitchToNextAvailable());
    // The health goes back to 60 along with the cut to one entry, so the refusal can no longer
    // come from a stored defeat.
    roster->prefabs.resize(1);
    roster->storedStats[1].health = 60.0f;
    EXPECT_FALSE(roster->CycleCharacter()) << "one entry";
    EXPECT_FALSE(roster->switching);
}

TEST_F(PlayerRosterTest, CyclingSwapsInPlaceWithTheStoredValuesFacingAndEffects) {
    const Ref<Character> hero = PlayerAt(0.0f);
    // The argument is true for facing right, so this turns the hero left, away from the direction
    // it spawned with, and the newcomer's facing must have been taken over.
    hero->ApplyFacing(false);
    hero->get_StatusEffects().AddEffect(7, 0.25f);
    // Values away from the initial 100 and 40, so that the switch back can show they were saved
    // when the hero left.
    VitalsOf(hero).SetHealth(70.0f);
    VitalsOf(hero).SetEnergy(15.0f);

    ASSERT_TRUE(roster->CycleCharacter());
    const Ref<Character> rogue = root->GetPlayer(0);
    ASSERT_NE(rogue, hero);
    EXPECT_EQ(roster->get_CurrentIndex(), 1);
    EXPECT_EQ(rogue->get_gameObject()->GetComponent<SpawnTag>()->spawnName, "Rogue");
    EXPECT_TRUE(rogue->get_FacingLeft());
    EXPECT_FLOAT_EQ(rogue->get_StatusEffects().damageBonus, 0.25f);
    // Health and energy are the rogue's own stored 60 and 10, not the hero's 70 and 15; facing and
    // effects are carried over, vitals are not.
    EXPECT_FLOAT_EQ(VitalsOf(rogue).get_Health(), 60.0f);
    EXPECT_FLOAT_EQ(VitalsOf(rogue).get_Energy(), 10.0f);
    EXPECT_TRUE(rogue->IsTopLayerSpecial()) << "appearing on the entrance layer";
    EXPECT_TRUE(rig->anchorActive);
    // A second switch during the appear animation does nothing.
    EXPECT_FALSE(roster->CycleCharacter());

    FinishSwitch();
    EXPECT_FALSE(rig->anchorActive);
    EXPECT_FALSE(rig->HasTarget(hero->get_transform())) << "the outgoing character left the camera";
    EXPECT_FALSE(rogue->IsTopLayerSpecial());

    // Back to the first entry, with the values it had when it left.
    VitalsOf(rogue).SetHealth(20.0f);
    ASSERT_TRUE(roster->CycleCharacter());
    // Fetched again from the game root, as the player's character changes with each switch.
    const Ref<Character> back = root->GetPlayer(0);
    EXPECT_EQ(roster->get_CurrentIndex(), 0);
    EXPECT_FLOAT_EQ(VitalsOf(back).get_Health(), 70.0f);
    EXPECT_FLOAT_EQ(VitalsOf(back).get_Energy(), 15.0f);
    float health = 0.0f;
    float energy = 0.0f;
    // The rogue's 20 was written to entry 1 as it left. The call fills both variables, so its
    // result is asserted before they are read.
    ASSERT_TRUE(roster->GetStoredStats(1, health, energy));
    EXPECT_FLOAT_EQ(health, 20.0f);
    FinishSwitch();
}

TEST_F(PlayerRosterTest, TheNewcomerLandsOnTheNearestGroundAndADeadCharacterLeavesAtOnce) {
    // x 4.3 is over the gap: the right edge at 5.5 is 1.2 away, the left edge at 3.0 is 1.3 away.
    // The right side wins, and the landing spot 6.3 is 2.0 from the hero and 0.8 past that edge.
    const Ref<Character> hero = PlayerAt(4.3f);
    hero->dead = true;
    ASSERT_TRUE(roster->CycleCharacter());
    const Ref<Character> rogue = root->GetPlayer(0);
    EXPECT_NEAR(rogue->get_transform()->get_position().x, 6.3f, 1e-4f);
    EXPECT_NEAR(rogue->get_transform()->get_position().y, 0.0f, 1e-3f);
    // Checked before another frame runs: a dead character must already be inactive and off the
    // camera when CycleCharacter returns, whereas the living one above is checked only after the
    // switch has ended.
    EXPECT_FALSE(hero->get_gameObject()->get_activeSelf()) << "released without its leaving animation";
    EXPECT_FALSE(rig->HasTarget(hero->get_transform()));
    FinishSwitch();
}

}  // namespace
}  // namespace game
