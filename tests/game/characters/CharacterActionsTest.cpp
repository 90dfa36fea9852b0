// The character's actions: guards and stored callbacks of every entry, queued and airborne moves,
// payment, escape and boost, landing unblocking, pickups, and the special attack on a nearby character.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/SharedNames.h"
#include "game/data/GameDatabase.h"
#include "game/data/JsonText.h"
#include "game/data/SaveManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/Pickup.h"
#include "game/online/SocialService.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

/// Notes the progress calls of the special attack.
class RecordingSocial : public SocialService {
public:
    // Calls are kept as text in the order they arrive, so one comparison covers which calls were
    // made, their arguments and their order.
    std::vector<std::string> calls;
    // Neither override calls its base method, so a test's progress ends in the list.
    void AddStat(int32_t category, int32_t amount) override {
        calls.push_back("AddStat " + std::to_string(category) + " " + std::to_string(amount));
    }
    void OnStatsChanged() override { calls.emplace_back("OnStatsChanged"); }
};

// Adds the "move:" prefix under which the kit reports started moves. An empty list stands for no
// move at all.
std::vector<std::string> Moves(std::initializer_list<const char*> names) {
    std::vector<std::string> moves;
    for (const char* name : names) {
        moves.push_back(std::string("move:") + name);
    }
    return moves;
}

/// Every move of the kit mapped on the ground and in the air.
std::vector<std::string> AllSlots() {
    // Mapping both forms keeps clip lookup out of the way: a move is then refused by the rule
    // under test and not for want of a ground or airborne clip. Tests about missing clips install
    // a smaller set.
    std::vector<std::string> slots;
    for (const std::string& move : testkit::ActionMoves()) {
        slots.push_back(move);
        slots.push_back(move + CommonUtils::kClipSuffix);
    }
    return slots;
}

// One hero and three enemies on a stage. State such as grounded, busy or dead is mostly written
// straight into the characters, so a test can put them into a situation without playing its way
// there. The hero counts as a player only after MakePlayer, which payment, pickups and the special
// attack depend on.
class CharacterActionsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        // The tags must exist before the build callback gives them to the fighters.
        engine::ProjectSettings::set_tags(
            {SharedNames::kPlayerTag, SharedNames::kAllyTag, SharedNames::kEnemyTag});
        // Created before loading, because the build callback derives each fighter's move set from
        // it.
        controller = testkit::ActionController();
        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Ui(Hud) -Saves Floor Stage(" + testkit::FighterLayout("Hero") + " " +
                testkit::FighterLayout("A") + " " + testkit::FighterLayout("B") + " " +
                testkit::FighterLayout("C") + " Chest)",
            "", [this](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                t.Add<PanelManager>("Ui")->hudPanel = t.Add<HudPanel>("Hud");
                t.Add<StageController>("Stage");
                database = t.Add<GameDatabase>("Managers");
                save = testkit::DormantSaveManager(t, "Saves");
                testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
                // The floor's top is at y = -1 + 2 / 2 = 0. It stays off except in the landing
                // test, so the other tests set grounded by hand.
                t["Floor"]->SetActive(false);
                testkit::CharacterParts heroParts;
                heroParts.spawnName = "hero";
                testkit::AddFighter(t, "Hero", testkit::MoveSet(controller, AllSlots()), heroParts);
                t["Hero"]->set_tag(SharedNames::kPlayerTag);
                for (const char* foe : {"A", "B", "C"}) {
                    testkit::CharacterParts parts;
                    parts.layer = 13;
                    testkit::AddFighter(t, foe, testkit::MoveSet(controller, AllSlots()), parts);
                    t[foe]->set_tag(SharedNames::kEnemyTag);
                }
                const Ref<engine::BoxCollider2D> chest = t.Add<engine::BoxCollider2D>("Chest");
                chest->set_isTrigger(true);
                t.Add<Pickup>("Chest")->kind = 2;
                // The pickup stays inactive until its own test, so it cannot turn another test's
                // attack into an interaction.
                t["Chest"]->SetActive(false);
            });
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
        // A frame without ticks starts the components before the fighters are moved to their
        // places.
        world().RunFrame(0.02, 0);
        hero = Fighter("Hero");
        // The fixture owns the recorder, which keeps it alive for the whole test.
        social = SocialService::Create<RecordingSocial>();
        // A stands nearest on the right, B on the left, C farther on the right. All are within the
        // special attack's 4 units, and the side the hero turns to tells B from the other two.
        Place("A", 1.0f);
        Place("B", -2.0f);
        Place("C", 3.0f);
    }

    Ref<Character> Fighter(const char* name) { return scene.tree[name]->GetComponent<Character>(); }
    // Vitals may sit on a child of the fighter, so the search includes the children.
    Ref<Vitals> VitalsOf(const Ref<Character>& character) {
        return character->get_gameObject()->GetComponentInChildren<Vitals>();
    }
    void Place(const char* name, float x) { Fighter(name)->SetPosition(x, 0.0f, 0.0f); }
    // Returns the moves started since the last call, so reading also clears them. Checks made one
    // after another each see just their own moves.
    std::vector<std::string> Fired(const Ref<Character>& character) {
        return testkit::StartedMoves(character->animator);
    }
    std::vector<std::string> Fired() { return Fired(hero); }
    // Registers the hero with the game root as player 0. Tests that leave this out treat it as an
    // ordinary character.
    void MakePlayer() { scene.root->AddPlayerAt(hero, 0); }
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    Ref<engine::AnimatorController> controller;
    testkit::CoreScene scene;
    Ref<GameDatabase> database;
    Ref<SaveManager> save;
    Ref<Character> hero;
    std::unique_ptr<RecordingSocial> social;
};

// Runs every entry against every flag, 6 by 6 combinations, with one flag set at a time. A refusal
// must start no move and keep the callback; a success must run the callback once and drop it.
TEST_F(CharacterActionsTest, EachEntryFiresOrIsRefusedByItsFlagsAndARefusedOneKeepsItsCallback) {
    // An enemy: the plain attack, no payment, no pickups.
    const Ref<Character> foe = Fighter("A");
    using Entry = std::function<void(TickAction)>;
    struct Case {
        const char* entry;
        Entry withCallback;  // null: the entry takes none
        std::function<void()> plain;
        const char* move;
        // The flags that must stop this entry. Flags not listed are tested too and must let it
        // through.
        std::vector<const char*> refusedBy;
    };
    // The lists differ on purpose: a named move ignores attackLocked, the ground attack also needs
    // free movement and firm ground, and the extra trigger heeds none of the flags.
    const Case cases[] = {
        {"primary",
         [&](TickAction a) { foe->PrimaryActionWithCallback(a); },
         [&] { foe->PrimaryAction(); },
         "Primary",
         {"attackLocked", "busy", "dead"}},
        {"secondary",
         [&](TickAction a) { foe->SecondaryActionWithCallback(a); },
         [&] { foe->SecondaryAction(); },
         "Secondary",
         {"attackLocked", "busy", "dead"}},
        {"ground",
         [&](TickAction a) { foe->GroundActionWithCallback(a); },
         [&] { foe->GroundAction(); },
         "Ground",
         {"attackLocked", "busy", "dead", "movementLocked", "airborne"}},
        {"move",
         [&](TickAction a) { foe->PlayMoveWithCallback("Kick", a); },
         [&] { foe->PlayMove("Kick"); },
         "Kick",
         {"busy", "dead"}},
        {"jump", nullptr, [&] { foe->InputJump(); }, "Jump", {"busy", "dead", "jumpLocked"}},
        {"extra", nullptr, [&] { foe->FireExtraTrigger(); }, "Extra", {}},
    };
    const char* flags[] = {"attackLocked", "busy", "dead", "jumpLocked", "movementLocked", "airborne"};
    // Writes all six fields at each call, so no flag is left over from the round before. An empty
    // name clears them all. "airborne" is the inverse of the grounded field, hence the negation.
    const auto set = [&](const std::string& flag, bool on) {
        foe->attackLocked = flag == "attackLocked" && on;
        foe->busy = flag == "busy" && on;
        foe->dead = flag == "dead" && on;
        foe->jumpLocked = flag == "jumpLocked" && on;
        foe->movementLocked = flag == "movementLocked" && on;
        foe->grounded = !(flag == "airborne" && on);
    };
    for (const Case& c : cases) {
        for (const char* flag : flags) {
            // True if the current flag is in the entry's list; it decides both expectations below.
            const bool refused = std::find_if(c.refusedBy.begin(), c.refusedBy.end(), [&](const char* f) {
                                     return std::string(f) == flag;
                                 }) != c.refusedBy.end();
            const std::string what = std::string(c.entry) + " with " + flag;
            set(flag, true);
            // A new counter for each combination. The delegate refers to it, and the plain calls
            // below use up a kept callback before the counter goes out of scope.
            int32_t calls = 0;
            if (c.withCallback) {
                c.withCallback(engine::MakeDelegate<void()>([&calls] { ++calls; }));
            } else {
                c.plain();
            }
            EXPECT_EQ(Fired(foe), refused ? Moves({}) : Moves({c.move})) << what;
            // The condition groups as (refused or no callback) ? 0 : 1, so an entry without a
            // callback expects 0 even when it succeeds.
            EXPECT_EQ(calls, refused || !c.withCallback ? 0 : 1) << what;
            // With the flag cleared, the plain entry is called without a callback. A count of 1
            // therefore has to come from the one stored by the refused call.
            if (refused && c.withCallback) {
                set(flag, false);
                c.plain();
                EXPECT_EQ(calls, 1) << what << ": the kept callback runs at the next pass";
                EXPECT_EQ(Fired(foe), Moves({c.move})) << what;
            }
            set("", false);
            // By now the callback has run on either path. One more successful pass must leave the
            // count as it is.
            c.plain();
            EXPECT_EQ(calls, c.withCallback ? 1 : 0) << what << ": a used callback is gone";
            // The result is dropped on purpose: this clears the move just started before the next
            // combination begins.
            Fired(foe);
        }
    }
}

// The cost is 10 energy times (1 - reduction). The callback given to the first, refused call stays
// stored through a second refusal and runs at the first escape that succeeds.
TEST_F(CharacterActionsTest, AnEscapeNeedsBusyAndItsReducedCost) {
    const Ref<Vitals> vitals = VitalsOf(hero);
    int32_t calls = 0;
    const TickAction count = engine::MakeDelegate<void()>([&calls] { ++calls; });

    // 20 energy would cover the cost, so this refusal can come only from not being busy.
    vitals->SetEnergy(20.0f);
    hero->EscapeActionWithCallback(count);
    EXPECT_EQ(Fired(), Moves({})) << "not busy";
    EXPECT_EQ(calls, 0);

    hero->SetBusy();
    // One below the full cost of 10, so now the energy is what fails, and none of it may be taken.
    vitals->SetEnergy(9.0f);
    EXPECT_FALSE(hero->TryEscape());
    EXPECT_EQ(calls, 0) << "the callback stays stored";
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 9.0f);
    EXPECT_EQ(Fired(), Moves({}));

    // 10 * (1 - 1) = 0, so the same 9 energy is now enough and stays untouched.
    hero->get_StatusEffects().escapeCostReduction = 1.0f;
    EXPECT_TRUE(hero->TryEscape());
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 9.0f) << "a reduction of 1 costs nothing";
    EXPECT_EQ(Fired(), Moves({"Escape"}));
    EXPECT_TRUE(hero->IsAfterimageOn());
    EXPECT_EQ(hero->afterimageDuration, 50000) << "one second of trail";

    // 10 * (1 - 0.5) = 5, exactly the energy available. A cost equal to the energy must be
    // accepted and leave 0.
    hero->get_StatusEffects().escapeCostReduction = 0.5f;
    vitals->SetEnergy(5.0f);
    EXPECT_TRUE(hero->TryEscape());
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 0.0f);
    // Energy is plentiful again, so it is death that refuses the escape.
    hero->dead = true;
    vitals->SetEnergy(50.0f);
    EXPECT_FALSE(hero->TryEscape());
}

TEST_F(CharacterActionsTest, AQueuedPrimaryIsUsedOnceAndAMoveInTheAirNeedsItsAirborneClip) {
    const Ref<Character> foe = Fighter("A");
    foe->grounded = true;
    // A queued name replaces the move of the next primary attack and is then forgotten, so the
    // second attack plays "Primary" again.
    foe->SetQueuedAnimation("Kick");
    foe->PrimaryAction();
    EXPECT_EQ(Fired(foe), Moves({"Kick"}));
    foe->PrimaryAction();
    EXPECT_EQ(Fired(foe), Moves({"Primary"}));

    struct Case {
        std::vector<std::string> mapped;
        bool grounded;
        bool plays;
    };
    // The lookup is strict both ways: on the ground only the plain clip counts, in the air only
    // the suffixed one, and neither stands in for the other.
    const Case cases[] = {
        {{"Kick"}, true, true},
        {{"Kick"}, false, false},
        {{"Kick_alt"}, false, true},
        {{"Kick_alt"}, true, false},
    };
    for (const Case& c : cases) {
        foe->animator->set_runtimeAnimatorController(testkit::MoveSet(controller, c.mapped));
        // The character has to look at its states again after the controller was exchanged, before
        // a move is tried.
        foe->InitStateBehaviours();
        foe->grounded = c.grounded;
        foe->PlayMove("Kick");
        EXPECT_EQ(Fired(foe), c.plays ? Moves({"Kick"}) : Moves({})) << c.mapped.front() << " " << c.grounded;
    }
}

// The order under test is clip check, callback, payment. A move without a clip stops before its
// callback; one the player cannot afford stops after it.
TEST_F(CharacterActionsTest, APlayerPaysTheUnlockableCostAfterItsCallbackAndAnUnmappedMoveCostsNothing) {
    MakePlayer();
    // Both moves cost 5, but the kit has no clip for "Swing".
    database->unlockables = {{"Kick", true, 5.0f}, {"Swing", true, 5.0f}};
    const Ref<Vitals> vitals = VitalsOf(hero);
    hero->grounded = true;
    int32_t calls = 0;
    const TickAction count = engine::MakeDelegate<void()>([&calls] { ++calls; });

    vitals->SetEnergy(3.0f);
    hero->PlayMoveWithCallback("Kick", count);
    EXPECT_EQ(Fired(), Moves({})) << "refused payment";
    EXPECT_EQ(calls, 1) << "its callback has run all the same";
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 3.0f);

    // The count stays at 1 from the "Kick" before, and the 3 energy is not touched either.
    hero->PlayMoveWithCallback("Swing", count);
    EXPECT_EQ(calls, 1) << "a move without a clip never reaches its callback";
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 3.0f);

    vitals->SetEnergy(5.0f);
    hero->PlayMove("Kick");
    EXPECT_EQ(Fired(), Moves({"Kick"}));
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 0.0f);

    // A blocked move must not charge the player. Had it done so, the 5 energy would be gone and
    // the "Kick" after unblocking could not be paid for.
    hero->BlockMove("Kick");
    vitals->SetEnergy(5.0f);
    hero->PlayMove("Kick");
    EXPECT_EQ(Fired(), Moves({}));
    hero->UnblockMove("Kick");
    hero->PlayMove("Kick");
    EXPECT_EQ(Fired(), Moves({"Kick"}));
}

TEST_F(CharacterActionsTest, AMoveBlockedUntilLandingPlaysOnTheLandingTick) {
    scene.tree["Floor"]->SetActive(true);
    // Half a unit above the floor's top, so the hero needs some ticks to fall.
    hero->SetPosition(0.0f, 0.5f, 0.0f);
    // One tick lets the hero work out its own grounded state, which this test does not set by
    // hand.
    Tick();
    ASSERT_FALSE(hero->get_IsGrounded());
    hero->BlockMoveUntilLanding("Kick");
    // The limit of 50 ticks, one second, keeps the loop from running forever if the hero does not
    // land. The assertion after it reports that case.
    for (int32_t tick = 0; tick < 50 && !hero->get_IsGrounded(); ++tick) {
        EXPECT_TRUE(hero->IsMoveBlocked("Kick")) << "in the air";
        Tick();
    }
    ASSERT_TRUE(hero->get_IsGrounded());
    EXPECT_FALSE(hero->IsMoveBlocked("Kick"));
    hero->PlayMove("Kick");
    EXPECT_EQ(Fired(), Moves({"Kick"}));
}

TEST_F(CharacterActionsTest, ABoostSpendsItsCostOnceAndNotWhileItRuns) {
    const Ref<Vitals> vitals = VitalsOf(hero);
    // One below the cost of 40, as the later drop from 100 to 60 shows.
    vitals->SetEnergy(39.0f);
    hero->InputActivateBoost();
    EXPECT_FALSE(vitals->get_IsBoostActive());
    EXPECT_EQ(Fired(), Moves({}));
    vitals->SetEnergy(100.0f);
    hero->InputActivateBoost();
    EXPECT_TRUE(vitals->get_IsBoostActive());
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 60.0f);
    EXPECT_EQ(Fired(), Moves({"Boost"}));
    // 60 energy would pay for another boost, so this refusal comes from the one already running.
    hero->InputActivateBoost();
    EXPECT_FLOAT_EQ(vitals->get_Energy(), 60.0f);
    EXPECT_EQ(Fired(), Moves({}));
}

// The same attack input is tried out of reach and then in reach of the pickup. In reach, the
// pickup takes the place of the attack, and the attack's callback is not run.
TEST_F(CharacterActionsTest, APlayerOverlappingAPickupTakesItInsteadOfAttacking) {
    MakePlayer();
    const Ref<Pickup> chest = scene.tree["Chest"]->GetComponent<Pickup>();
    // For this pickup the amount is a time in seconds. 2 s give the duration of 100000 checked at
    // the end, on the same scale as 50000 for one second of trail.
    chest->amount = 2.0f;
    // Set by hand so that the pickup can be collected at once.
    chest->landed = true;
    scene.tree["Chest"]->SetActive(true);
    scene.tree["Chest"]->get_transform()->set_position({5.0f, 0.5f, 0.0f});
    int32_t calls = 0;
    hero->PrimaryActionWithCallback(engine::MakeDelegate<void()>([&calls] { ++calls; }));
    EXPECT_EQ(Fired(), Moves({"Primary"})) << "out of reach";
    EXPECT_EQ(calls, 1);

    // Close enough for the hero's body to overlap the pickup's trigger.
    scene.tree["Chest"]->get_transform()->set_position({0.2f, 0.5f, 0.0f});
    hero->PrimaryActionWithCallback(engine::MakeDelegate<void()>([&calls] { ++calls; }));
    EXPECT_EQ(Fired(), Moves({"PickUp"}));
    EXPECT_EQ(calls, 1) << "an interaction is not the action";
    EXPECT_TRUE(chest->collected);
    EXPECT_TRUE(hero->powerUpActive) << "the power-up pickup";
    EXPECT_EQ(hero->powerUpDuration, 100000);
}

// The choice goes by cache order, not by distance, and stops at the first open candidate. Being
// open depends on the state: exposed normally, merely alive while the hero is powered up or in
// mode 2.
TEST_F(CharacterActionsTest, TheSpecialAttackTakesTheFirstOpenCandidateInCacheOrder) {
    MakePlayer();
    hero->grounded = true;
    const Ref<Character> a = Fighter("A");  // x 1, not exposed
    const Ref<Character> b = Fighter("B");  // x -2
    const Ref<Character> c = Fighter("C");  // x 3
    b->SetExposed();
    c->SetExposed();

    // The facing is set before the attack because the attack turns the hero towards its target.
    // The tests read the chosen side from that.
    hero->ApplyFacing(true);
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Special"}));
    EXPECT_TRUE(hero->get_FacingLeft()) << "B, the first exposed one, is on the left";
    // The stat must be added before the change is announced, and both happen once per special
    // attack.
    EXPECT_EQ(social->calls, (std::vector<std::string>{"AddStat 1 1", "OnStatsChanged"}));

    hero->ApplyFacing(false);
    // The power-up opens A, which is not exposed but comes before B in the cache.
    hero->StartPowerUp(10.0f);
    Tick();
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Special"}));
    EXPECT_FALSE(hero->get_FacingLeft()) << "powered up: A, the first live one, on the right";

    // Takes away every reason for a special attack: no power-up, A dead, B and C no longer
    // exposed.
    hero->CancelPowerUp();
    a->dead = true;
    b->ClearExposed();
    c->ClearExposed();
    // Cleared so that the empty list below speaks for this attack alone.
    social->calls.clear();
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Primary"})) << "nobody open";
    EXPECT_TRUE(social->calls.empty());

    // B and C are still not exposed, so only the mode can open them. Death still rules A out.
    save->SetModeIndex(2);
    hero->ApplyFacing(false);
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Special"})) << "mode 2 opens anyone";
    EXPECT_TRUE(hero->get_FacingLeft()) << "A is dead: B";
}

TEST_F(CharacterActionsTest, TheSpecialAttackSkipsFriendsAndNeedsItsClipAndSomeoneInRange) {
    MakePlayer();
    hero->grounded = true;
    // With all three exposed, just the tags and the distance can tell them apart.
    for (const char* name : {"A", "B", "C"}) {
        Fighter(name)->SetExposed();
    }
    // A and B come before C in the cache, so the hero turning right towards C shows that both were
    // skipped as friends.
    scene.tree["A"]->set_tag(SharedNames::kAllyTag);
    scene.tree["B"]->set_tag(SharedNames::kPlayerTag);
    hero->ApplyFacing(false);
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Special"}));
    EXPECT_FALSE(hero->get_FacingLeft()) << "the ally and the other player are friends: C";

    // C is the last foe left. At 4.5 it is too far away, and the attack falls back to the plain
    // primary.
    Place("C", 4.5f);
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Primary"})) << "beyond the 4 units of range";
    hero->get_StatusEffects().specialRangeBonus = 0.5f;
    Tick();
    // The floor is off and a tick updates the grounded state, so it is set again before the
    // attack.
    hero->grounded = true;
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Special"})) << "the range bonus reaches it";

    // C is still open and in range, but the special move has no clip now, so the attack must fall
    // back and not come to nothing.
    hero->animator->set_runtimeAnimatorController(testkit::MoveSet(controller, {"Primary"}));
    hero->InitStateBehaviours();
    // Only the ground form of "Primary" is mapped, so the hero must be grounded for it to play.
    hero->grounded = true;
    hero->PrimaryAction();
    EXPECT_EQ(Fired(), Moves({"Primary"})) << "no special clip";
}

// The search filters a list of characters that is gathered once per tick. Changes to the scene
// show in the results only after the next tick.
TEST_F(CharacterActionsTest, TheCharacterCacheIsRebuiltOncePerTick) {
    std::vector<Ref<Character>> found;
    ASSERT_TRUE(hero->FindNearbyCharacters(found));
    EXPECT_EQ(found, (std::vector<Ref<Character>>{hero, Fighter("A"), Fighter("B"), Fighter("C")}))
        << "self included, in tree order";
    // B is inactive now but still in the list gathered for this tick, so the count stays at 4
    // until the tick below.
    scene.tree["B"]->SetActive(false);
    hero->FindNearbyCharacters(found);
    EXPECT_EQ(found.size(), 4u) << "the same tick keeps its cache";
    Tick();
    hero->FindNearbyCharacters(found);
    EXPECT_EQ(found, (std::vector<Ref<Character>>{hero, Fighter("A"), Fighter("C")}));
    // Moving C to the hero's own x leaves height as the one thing that can exclude it.
    Place("C", 0.0f);
    Fighter("C")->get_transform()->set_position({0.0f, 2.5f, 0.0f});
    Tick();
    hero->FindNearbyCharacters(found);
    EXPECT_EQ(found, (std::vector<Ref<Character>>{hero, Fighter("A")}))
        << "2.5 above is out of the 2 of range";
}

}  // namespace
}  // namespace game
