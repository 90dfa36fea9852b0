// The vitals: armour and super armour, the damage scaling of players (scripts, game mode) and enemies
// (co-op), push directions, energy for both sides, boosting, the player's hit sequence, death and
// revival, the lifecycle messages, and stored or configured values that must not break a hit.
#include "game/characters/Vitals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/StatusEffectList.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/SlowMotionController.h"
#include "game/levels/LevelScriptRunner.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/CameraShake.h"
#include "game/objects/SpriteFlash.h"
#include "game/objects/ThresholdCounter.h"
#include "tests/game/characters/VitalsScene.h"

namespace game::test {
namespace {

using engine::Ref;

// Armour does not spare the health: 10 damage takes the armour from 10 to 0 and the health from
// 100 to 90. What it holds off is the stagger, and at exactly 0 it still counts as active.
TEST_F(VitalsTest, ArmourUsedUpExactlyStillHoldsBelowZeroItBreaksAndItRegrowsOnTheNextFreeTick) {
    gruntVitals->ArmorActive = true;
    gruntVitals->Armor = 10.0f;
    Hit(gruntVitals, rock, 10.0f, 0);  // a light hit, absorbed: no stagger, only the push
    EXPECT_EQ(gruntVitals->Armor, 0.0f);
    EXPECT_TRUE(gruntVitals->get_IsArmorActive());
    EXPECT_TRUE(grunt->pushActive);
    EXPECT_EQ(gruntVitals->get_Health(), 90.0f);

    crate->ArmorActive = true;
    crate->Armor = 5.0f;
    // 5 - 6 would be -1, so the value is clamped to 0 and the flag is cleared. Both armours now
    // read 0, and only the flag tells the broken one from the used-up one.
    Hit(crate, rock, 6.0f, 0);
    EXPECT_EQ(crate->Armor, 0.0f);
    EXPECT_FALSE(crate->get_IsArmorActive());

    // Regrowth sets the flag on the first tick the character is not busy, even at rate 0.
    gruntVitals->ArmorActive = false;
    gruntVitals->ArmorMax = 5.0f;
    gruntVitals->ArmorRegenRate = 0.0f;
    // A busy character blocks the regrowth, so this tick must leave the flag off; the next one,
    // with busy cleared, sets it.
    grunt->busy = true;
    Tick();
    EXPECT_FALSE(gruntVitals->get_IsArmorActive());
    grunt->busy = false;
    Tick();
    EXPECT_TRUE(gruntVitals->get_IsArmorActive());
    EXPECT_EQ(gruntVitals->Armor, 0.0f);

    // Without a limit (and no bonus) it never comes back.
    gruntVitals->ArmorActive = false;
    gruntVitals->ArmorMax = 0.0f;
    gruntVitals->ArmorRegenRate = 10.0f;
    Tick(5);
    EXPECT_FALSE(gruntVitals->get_IsArmorActive());
}

TEST_F(VitalsTest, ArmourRegrowsAtItsRateScaledBySlowMotionAndMayEndAboveItsLimit) {
    gruntVitals->ArmorMax = 1.0f;
    gruntVitals->ArmorRegenRate = 30.0f;
    scene.root->slowMotion->Push(10.0f, 0.5f);
    Tick();
    EXPECT_FLOAT_EQ(gruntVitals->Armor, 0.3f);  // 30 x 0.02 x 0.5
    // The steps run 0.3, 0.6, 0.9, 1.2. At 0.9 the armour is below its limit of 1 and gets a full
    // step; at 1.2 it is not, so growth stops, and nothing pulls it back to 1.
    Tick(3);
    EXPECT_FLOAT_EQ(gruntVitals->Armor, 1.2f);  // tested below the limit, then added
    Tick();
    EXPECT_FLOAT_EQ(gruntVitals->Armor, 1.2f);
}

// One tick adds 50 x 0.02 = 1 to the guard when nothing blocks it. Each step below changes a
// single condition, so a guard that stays put points at the condition just changed.
TEST_F(VitalsTest, TheGuardRegrowsOnlyWhenEnabledFreeAndTheArmourIsFull) {
    gruntVitals->GuardMax = 10.0f;
    gruntVitals->GuardRegenRate = 50.0f;
    gruntVitals->DisableGuard();
    Tick();
    EXPECT_EQ(gruntVitals->Guard, 0.0f);
    gruntVitals->EnableGuardRegen();
    Tick();
    EXPECT_FLOAT_EQ(gruntVitals->Guard, 1.0f);
    gruntVitals->ArmorMax = 5.0f;  // armour still growing toward its limit
    Tick();
    EXPECT_FLOAT_EQ(gruntVitals->Guard, 1.0f);

    // The comparison is strict and spends nothing: a guard of 1 holds against 0.5 but not against
    // 1.
    EXPECT_TRUE(gruntVitals->GuardHolds(0.5f));
    EXPECT_FALSE(gruntVitals->GuardHolds(1.0f));
    // This leaves 0.75. Taking 5 more then returns false, yet the guard is still used up to 0,
    // unlike TrySpendEnergy, which leaves the energy alone when it refuses.
    EXPECT_TRUE(gruntVitals->ReduceGuard(0.25f));
    EXPECT_FALSE(gruntVitals->ReduceGuard(5.0f));
    EXPECT_EQ(gruntVitals->Guard, 0.0f);
}

// Super armour removes the push, not the hit itself: health, energy, flash and shake all go on as
// usual. The two effect components are added here because the damage path looks for them on the
// body object.
TEST_F(VitalsTest, SuperArmourSkipsTheReactionButFlashesShakesCreditsEnergyAndCanKill) {
    const Ref<SpriteFlash> flash = grunt->bodyObject->AddComponent<SpriteFlash>();
    const Ref<CameraShake> shake = grunt->bodyObject->AddComponent<CameraShake>();
    gruntVitals->SuperArmor = true;
    Hit(gruntVitals, hero->get_gameObject(), 30.0f, 0);
    EXPECT_FALSE(grunt->pushActive);  // no reaction at all
    EXPECT_TRUE(flash->flashing);
    EXPECT_EQ(flash->flashColour, engine::Color::white);
    // 0.15 s is 7.5 ticks of 0.02 s, cut down to 7.
    EXPECT_EQ(flash->flashTicks, 7);  // 0.15 s
    EXPECT_TRUE(shake->shaking);
    // The victim gains half of the damage, 0.5 x 30 = 15, and the attacking player 0.8 of it, 24.
    EXPECT_EQ(gruntVitals->get_Energy(), 15.0f);
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 24.0f);

    // The first hit left 70 health, so 100 damage is fatal; the health stops at 0 and the death
    // reaction runs despite the super armour.
    Hit(gruntVitals, hero->get_gameObject(), 100.0f, 1);
    EXPECT_EQ(gruntVitals->get_Health(), 0.0f);
    EXPECT_TRUE(gruntVitals->Dead);
    EXPECT_EQ(grunt->deaths, 1);
}

// The factor comes on top of the damage: 10 with factor 0.5 gives 10 + 5 = 15, and with -3 it
// gives 10 - 30 = -20, which is cut to 0. An index outside the list takes the nearest end. A flag
// or a session leaves the plain 10, while a running script brings the damage to 0.
TEST_F(VitalsTest, PlayersTakeTheGameModesFactorOnlyOutsideScriptsSessionsAndTheSpecialModes) {
    const Ref<LevelScriptRunner> script = scene.tree["Managers"]->AddComponent<LevelScriptRunner>();
    struct Case {
        const char* name;
        std::vector<float> factors;
        int32_t mode;
        bool scriptRuns, session, flagA, flagB, flagC;
        float damageTaken;
    };
    const Case cases[] = {
        {"mode 0", {0.5f, 1.0f, 2.0f}, 0, false, false, false, false, false, 15.0f},
        {"mode 2", {0.5f, 1.0f, 2.0f}, 2, false, false, false, false, false, 30.0f},
        {"mode 7 takes the last factor", {0.5f, 1.0f, 2.0f}, 7, false, false, false, false, false, 30.0f},
        {"mode -1 takes the first factor", {0.5f, 1.0f, 2.0f}, -1, false, false, false, false, false, 15.0f},
        {"no factors add nothing", {}, 1, false, false, false, false, false, 10.0f},
        {"a negative total is no damage", {-3.0f}, 0, false, false, false, false, false, 0.0f},
        {"mode flag A", {0.5f, 1.0f, 2.0f}, 2, false, false, true, false, false, 10.0f},
        {"mode flag B", {0.5f, 1.0f, 2.0f}, 2, false, false, false, true, false, 10.0f},
        {"mode flag C", {0.5f, 1.0f, 2.0f}, 2, false, false, false, false, true, 10.0f},
        {"online", {0.5f, 1.0f, 2.0f}, 2, false, true, false, false, false, 10.0f},
        {"a running level script", {0.5f, 1.0f, 2.0f}, 2, true, false, false, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case sets the whole list of switches, so nothing carries over from the case before.
        save->ModeDamageFactors = c.factors;
        save->SetModeIndex(c.mode);
        scene.root->activeScript = c.scriptRuns ? script : Ref<LevelScriptRunner>();
        scene.root->inNetSession = c.session;
        scene.root->modeFlagA = c.flagA;
        scene.root->modeFlagB = c.flagB;
        scene.root->modeFlagC = c.flagC;
        // Starting from 100 each time makes the missing health equal to the damage, and keeps the
        // hero alive through all the cases.
        heroVitals->SetHealth(100.0f);
        Hit(heroVitals, grunt->get_gameObject(), 10.0f);
        EXPECT_FLOAT_EQ(100.0f - heroVitals->get_Health(), c.damageTaken) << c.name;
    }
}

TEST_F(VitalsTest, AStoredModeThatIsNoNumberStillLetsHitsThrough) {
    save->ModeDamageFactors = {0.5f, 1.0f};
    // Written straight into the document, because SetModeIndex is given a number and could not
    // store such text.
    save->document->Get("mode")->set_Value("hard!");
    // Mode 0 picks the factor 0.5, so the hit costs 10 + 5 = 15. The unreadable text neither stops
    // the hit nor removes the factor.
    Hit(heroVitals, grunt->get_gameObject(), 10.0f);
    EXPECT_FLOAT_EQ(heroVitals->get_Health(), 85.0f);  // read as mode 0
}

// The factor is multiplied in once for each player beyond the first: with 0.5 and three players, 8
// x 0.5 x 0.5 = 2. A factor of 0 counts as not set and leaves the 8, and a player count of 0 is
// treated like a single player.
TEST_F(VitalsTest, EnemiesTakeTheCoopFactorOncePerAdditionalPlayer) {
    struct Case {
        float factor;
        int32_t players;
        float damageTaken;
    };
    const Case cases[] = {
        {0.5f, 1, 8.0f}, {0.5f, 2, 4.0f}, {0.5f, 3, 2.0f}, {0.0f, 3, 8.0f}, {0.25f, 0, 8.0f}};
    for (const Case& c : cases) {
        gruntVitals->CoopDamageFactor = c.factor;
        scene.root->maxPlayerCount = c.players;
        gruntVitals->SetHealth(100.0f);
        Hit(gruntVitals, rock, 8.0f);
        EXPECT_FLOAT_EQ(100.0f - gruntVitals->get_Health(), c.damageTaken)
            << c.factor << " with " << c.players << " players";
    }
}

// The grunt stands at x 2, between the hero at 0 and the rock at 5. By position the rock pushes it
// left (negative) and the hero right (positive). By facing, the hero pushes the way he looks; the
// rock has no facing, so positions decide even when they were not asked for.
TEST_F(VitalsTest, ThePushGoesAwayFromTheAttackerOrAlongTheAttackingCharactersFacing) {
    struct Case {
        const char* name;
        bool heroAttacks, fromPosition, heroFacesLeft;
        int32_t pushSpeed;
    };
    const Case cases[] = {
        {"rock on the right, positions", false, true, false, -600},
        {"rock on the right, no character: positions anyway", false, false, false, -600},
        {"hero on the left, positions", true, true, true, 600},
        {"hero facing right", true, false, false, 600},
        {"hero facing left", true, false, true, -600},
    };
    for (const Case& c : cases) {
        // ApplyFacing takes true for right, hence the negation.
        hero->ApplyFacing(!c.heroFacesLeft);
        // Cleared so that the check below sees this hit's push and not the one from the case
        // before.
        grunt->pushActive = false;
        const Ref<engine::GameObject> attacker = c.heroAttacks ? hero->get_gameObject() : rock;
        gruntVitals->ReceiveHit(attacker, c.fromPosition, 4, 0, {}, {}, 1.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(grunt->pushActive) << c.name;
        EXPECT_EQ(grunt->pushStartSpeed, c.pushSpeed) << c.name;
    }
}

TEST_F(VitalsTest, EnergyGoesToTheVictimAndToTheAttackerUnlessTheyBoostOrTheAttackersTrailRuns) {
    grunt->AddStatusEffect(4, 0.5f);  // energy gain bonus
    Hit(gruntVitals, rock, 20.0f);
    EXPECT_FLOAT_EQ(gruntVitals->get_Energy(), 15.0f);  // 0.5 x 20 x 1.5

    // The hero receives 0.8 x 10 = 8. In the two blocks that follow his energy must stay at 8,
    // first because his trail runs, then because he boosts.
    Hit(gruntVitals, hero->get_gameObject(), 10.0f);
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 8.0f);

    const Ref<AfterimageTrail> trail = hero->get_gameObject()->AddComponent<AfterimageTrail>();
    hero->afterimage = trail;
    trail->SetTrailEnabled(true);
    Hit(gruntVitals, hero->get_gameObject(), 10.0f);
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 8.0f);
    trail->SetTrailEnabled(false);

    // The trail is off again by now, so only the boost can be what blocks the gain.
    heroVitals->StartBoost();
    Hit(gruntVitals, hero->get_gameObject(), 10.0f);
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 8.0f);
    heroVitals->EndBoost();

    gruntVitals->StartBoost();
    const float before = gruntVitals->get_Energy();
    grunt->pushActive = false;
    Hit(gruntVitals, hero->get_gameObject(), 10.0f, 2);  // a heavy hit on a boosting victim only pushes
    EXPECT_EQ(gruntVitals->get_Energy(), before);
    EXPECT_TRUE(grunt->pushActive);
    // The victim's boost stops only the victim's own gain: the hero is credited again, 8 + 8 = 16.
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 16.0f);
}

// The arrow is no character; its spawn tag carries the id of the hero's tag as owner. The second
// argument decides whether that link is followed, and without it no character is found. The hit
// does follow it, so the hero earns 0.8 x 10 = 8.
TEST_F(VitalsTest, AProjectileCountsForTheCharacterThatSpawnedIt) {
    const Ref<SpawnTag> heroTag = hero->GetComponent<SpawnTag>();
    const Ref<engine::GameObject> arrow = engine::GameObject::Create("Arrow");
    arrow->AddComponent<SpawnTag>()->ownerId = heroTag->id;
    EXPECT_EQ(Vitals::FindAttackerCharacter(arrow, true), hero);
    EXPECT_FALSE(Vitals::FindAttackerCharacter(arrow, false));
    Hit(gruntVitals, arrow, 10.0f);
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 8.0f);
}

// Having exactly enough is enough: 30 can be spent from 30. A refused 30.5 takes nothing, so a
// caller can rely on the result alone.
TEST_F(VitalsTest, SpendingEnergyNeedsEnoughOfItAndClampsToTheMaximum) {
    heroVitals->SetEnergy(30.0f);
    EXPECT_TRUE(heroVitals->HasEnergy(30.0f));
    EXPECT_FALSE(heroVitals->TrySpendEnergy(30.5f));
    EXPECT_EQ(heroVitals->get_Energy(), 30.0f);
    EXPECT_TRUE(heroVitals->TrySpendEnergy(30.0f));
    EXPECT_EQ(heroVitals->get_Energy(), 0.0f);
    EXPECT_EQ(hud->GetValues(0).energy, 0.0f);
    // AddEnergy clamps at both ends, to 200 at the top and to 0 for a negative amount larger than
    // what is there.
    heroVitals->AddEnergy(500.0f);
    EXPECT_EQ(heroVitals->get_Energy(), 200.0f);
    heroVitals->AddEnergy(-500.0f);
    EXPECT_EQ(heroVitals->get_Energy(), 0.0f);
}

// Starting a boost touches several other objects: the camera shake, the second sound snapshot, the
// speed multiplier and a modifier in the animator speed list. Each of them except the shake is
// checked again after the end, because a boost that ran out must undo them.
TEST_F(VitalsTest, ABoostDrainsEnergyAndEndsInTheTickTheEnergyRunsOut) {
    const Ref<AnimatorSpeedModifiers> speeds = hero->GetComponent<AnimatorSpeedModifiers>();
    const Ref<CameraShake> viewShake = scene.tree["Camera"]->AddComponent<CameraShake>();
    hero->boostDrainPerSecond = 50.0f;
    heroVitals->SetEnergy(2.5f);
    heroVitals->StartBoost();
    EXPECT_TRUE(heroVitals->get_IsBoostActive());
    EXPECT_TRUE(viewShake->shaking);
    EXPECT_TRUE(fmod->get_SecondSnapshotActive());
    EXPECT_FLOAT_EQ(hero->speedMultiplier, 1.2f);
    ASSERT_FALSE(speeds->Modifiers.empty());
    EXPECT_EQ(speeds->Modifiers.back().first, Character::kBoostTrigger);
    EXPECT_FLOAT_EQ(speeds->Modifiers.back().second, 1.3f);

    // 50 x 0.02 = 1 per tick takes 2.5 to 0.5. The third tick would reach -0.5, so the energy is
    // clamped to 0 and the boost ends in that same tick, without waiting for another one.
    Tick(2);  // 1 per tick
    EXPECT_FLOAT_EQ(heroVitals->get_Energy(), 0.5f);
    EXPECT_FLOAT_EQ(hud->GetValues(0).energy, 0.5f);
    Tick();
    EXPECT_EQ(heroVitals->get_Energy(), 0.0f);
    EXPECT_FALSE(heroVitals->get_IsBoostActive());
    EXPECT_EQ(hud->GetValues(0).energy, 0.0f);
    EXPECT_FALSE(fmod->get_SecondSnapshotActive());
    EXPECT_FLOAT_EQ(hero->speedMultiplier, 1.0f);
    EXPECT_TRUE(speeds->Modifiers.empty());
}

// The running script brings the damage to nothing, so the health stays at 100, but the rest of the
// sequence does not depend on the amount: HUD feedback, the meter's drop from 50 to 10, the
// camera's hurt animation and the push all still come.
TEST_F(VitalsTest, APlayerHitDuringALevelScriptTakesNoDamageButTheWholeHitSequence) {
    scene.root->activeScript = scene.tree["Managers"]->AddComponent<LevelScriptRunner>();
    scene.meter->meterValue = 50.0f;
    const Ref<engine::Animator> view = engine::Camera::get_main()->GetComponent<engine::Animator>();
    Hit(heroVitals, grunt->get_gameObject(), 25.0f);
    EXPECT_EQ(heroVitals->get_Health(), 100.0f);
    EXPECT_EQ(hud->GetValues(0).health, 100.0f);
    EXPECT_EQ(hud->GetValues(0).damageFeedbacks, 1);
    EXPECT_FLOAT_EQ(scene.meter->meterValue, 10.0f);
    EXPECT_EQ(scene.meter->holdCounter, 0);
    // A step of no length lets the animator take up the requested state before it is read, without
    // moving time on.
    view->Update(0.0f);
    EXPECT_TRUE(view->GetCurrentAnimatorStateInfo(0).IsName("Hurt"));
    EXPECT_TRUE(hero->pushActive);
}

// The three hits add up to 16, which leaves 84 health and gives 0.5 x 16 = 8 energy. The
// statistics are keyed by victim and then attacker spawn name, so the rock's 1 is missing from
// them and their sum is 15, not 16.
TEST_F(VitalsTest, DamageToAPlayerIsShownCountedAndChargedToTheAttackersName) {
    Hit(heroVitals, grunt->get_gameObject(), 12.0f);
    Hit(heroVitals, crate->get_gameObject(), 3.0f);
    Hit(heroVitals, rock, 1.0f);  // no spawn tag: not counted
    EXPECT_EQ(hud->GetValues(0).health, 84.0f);
    EXPECT_FLOAT_EQ(hud->GetValues(0).energy, 8.0f);
    EXPECT_EQ(hud->GetValues(0).damageFeedbacks, 3);
    EXPECT_EQ(stats->GetNestedValue("hero", "grunt"), 12.0f);
    EXPECT_EQ(stats->GetNestedValue("hero", "crate"), 3.0f);
    EXPECT_EQ(stats->GetNestedSum("hero"), 15.0f);
}

// Only a hit by a player makes the bar follow the victim; the rock's hit lowers the health to 90
// and leaves the bar empty. Once tracked, later changes reach the bar too: 80 after the hero's
// hit, 85 after healing 5.
TEST_F(VitalsTest, APlayersHitMakesTheEnemyBarTrackItsVictim) {
    gruntVitals->ShowsEnemyHealthBar = true;
    Hit(gruntVitals, rock, 10.0f);
    EXPECT_FALSE(hud->get_TrackedEnemy());
    Hit(gruntVitals, hero->get_gameObject(), 10.0f);
    EXPECT_EQ(hud->get_TrackedEnemy(), grunt);
    EXPECT_EQ(hud->get_TrackedEnemyHealth(), 80.0f);
    gruntVitals->Heal(5.0f);
    EXPECT_EQ(hud->get_TrackedEnemyHealth(), 85.0f);

    gruntVitals->StartBoost();  // no block reaction while boosting
    gruntVitals->Heal(-50.0f);  // healing has no lower clamp
    // Empties the bar, so that the tracking seen below can come only from ReactToAttacker. The
    // health is 85 - 50 = 35 by then.
    hud->UpdateTrackedEnemyHealth(nullptr, 0.0f, 0.0f);
    gruntVitals->ReactToAttacker(hero->get_gameObject(), true);
    EXPECT_EQ(hud->get_TrackedEnemy(), grunt);
    EXPECT_EQ(hud->get_TrackedEnemyHealth(), 35.0f);
}

// The listeners sit on the body and the skin, not on the objects that hold the vitals, so the
// messages must spread from the character or the tagged object to reach them.
TEST_F(VitalsTest, TheDamagePathTellsTheCharacterOrThePlainObjectsTag) {
    const Ref<HitListener> gruntEars = scene.tree["GruntBody"]->AddComponent<HitListener>();
    const Ref<HitListener> crateEars = scene.tree["CrateSkin"]->AddComponent<HitListener>();
    Hit(gruntVitals, rock, 7.0f);
    // Invulnerability keeps the health at 93 but does not silence the hit, so the same pair of
    // messages is heard a second time.
    gruntVitals->Invulnerable = true;
    Hit(gruntVitals, rock, 7.0f);
    EXPECT_EQ(gruntVitals->get_Health(), 93.0f);  // the messages still come
    // The order matters to listeners: the damage first, then the attacker, and the death last.
    Hit(crate, rock, 100.0f);
    EXPECT_EQ(gruntEars->heard,
              (std::vector<std::string>{"damaged 7", "hit by Rock", "damaged 7", "hit by Rock"}));
    EXPECT_EQ(crateEars->heard, (std::vector<std::string>{"damaged 100", "hit by Rock", "killed"}));
    EXPECT_TRUE(crate->Dead);
    EXPECT_FALSE(crate->CanBeHit());
    // The dead crate refuses the hit before any message goes out, so the list keeps its 3 entries.
    Hit(crate, rock, 1.0f);
    EXPECT_EQ(crateEars->heard.size(), 3u);
}

// 150 damage on 100 health kills at once. The death also ends the running boost, counts the unit
// under its spawn name, reports its code and starts the slow motion.
TEST_F(VitalsTest, DeathRunsOnceCountsTheUnitAndReportsItsKill) {
    gruntVitals->SlowMotionOnDeath = true;
    gruntVitals->StartBoost();
    Hit(gruntVitals, rock, 150.0f);
    // A second death on vitals already dead must do nothing, or the count below would be 2 and the
    // kill would be reported twice.
    gruntVitals->Die(true, false);
    EXPECT_EQ(grunt->deaths, 1);
    EXPECT_FALSE(grunt->lastPushRight);  // the rock on the right pushes left
    EXPECT_FALSE(gruntVitals->get_IsBoostActive());
    EXPECT_EQ(stats->GetCounter("grunt"), 1);
    EXPECT_EQ(social->achievements, (std::vector<std::string>{"Kill3"}));
    EXPECT_FLOAT_EQ(scene.root->slowMotion->get_CurrentFactor(), 0.2f);

    Hit(crate, rock, 100.0f);  // no report code: counted only
    EXPECT_EQ(stats->GetCounter("crate"), 1);
    EXPECT_EQ(social->achievements.size(), 1u);

    // The launch follows the facing before the hit when the vitals say so.
    heroVitals->DeathDirectionFromFacing = true;
    hero->ApplyFacing(false);
    Hit(heroVitals, rock, 100.0f);
    EXPECT_TRUE(hero->lastPushRight);
}

// KillSilently marks the vitals dead without calling the character's reaction, so the count stays
// 0. Revive(false) brings back 20 of 100 health and Revive(true) all of it.
TEST_F(VitalsTest, ReviveRestoresPartOrAllOfTheHealthAndKillingSilentlySkipsTheDeath) {
    gruntVitals->KillSilently();
    EXPECT_TRUE(gruntVitals->Dead);
    EXPECT_EQ(grunt->deaths, 0);
    gruntVitals->Revive(false);
    EXPECT_FALSE(gruntVitals->Dead);
    EXPECT_FLOAT_EQ(gruntVitals->get_Health(), 20.0f);
    gruntVitals->Revive(true);
    EXPECT_EQ(gruntVitals->get_Health(), 100.0f);

    gruntVitals->SetHealth(50.0f);
    gruntVitals->RestoreFraction = 0.25f;
    // Adds a share of the maximum to what is there: 50 + 0.25 x 100 = 75. The same call on the
    // hero changes nothing, as his vitals belong to a player.
    gruntVitals->RestoreHealthFraction();
    EXPECT_EQ(gruntVitals->get_Health(), 75.0f);
    heroVitals->SetHealth(50.0f);
    heroVitals->RestoreFraction = 0.25f;
    heroVitals->RestoreHealthFraction();  // not for players
    EXPECT_EQ(heroVitals->get_Health(), 50.0f);
}

// The setup frame ran no tick, so the HUD has no values yet; the first check pins that down before
// the refresh.
TEST_F(VitalsTest, ChangesToAPlayerReachItsHudAndTheStagesHealthMusic) {
    EXPECT_EQ(hud->GetValues(0).maxHealth, 0.0f);
    Tick();  // refreshed on the first tick after waking
    EXPECT_EQ(hud->GetValues(0).health, 100.0f);
    EXPECT_EQ(hud->GetValues(0).maxEnergy, 200.0f);
    // With false only the maximum moves and the health stays at 100; with true, as in the energy
    // call below, the current value is filled up to the new maximum as well.
    heroVitals->SetMaxHealth(false, 150.0f);
    EXPECT_EQ(hud->GetValues(0).maxHealth, 150.0f);
    EXPECT_EQ(hud->GetValues(0).healthFill, 150.0f);
    EXPECT_EQ(heroVitals->get_Health(), 100.0f);
    heroVitals->SetMaxEnergy(true, 80.0f);
    EXPECT_EQ(hud->GetValues(0).energy, 80.0f);
    EXPECT_EQ(hud->GetValues(0).energyFill, 80.0f);
    // 100 + 500 is clamped to the raised maximum of 150, not to the default of 100.
    heroVitals->Heal(500.0f);
    EXPECT_EQ(hud->GetValues(0).health, 150.0f);
    gruntVitals->SetHealth(10.0f);
    EXPECT_EQ(hud->GetValues(1).health, 0.0f);  // no widget for enemies
}

// Dividing by a maximum of 0 would give a value that is not a number, which could spread to
// healing and the HUD. The fraction is therefore defined as 0, and the last check makes sure that
// the HUD's health stayed finite.
TEST_F(VitalsTest, AZeroMaximumGivesAFractionOfZero) {
    crate->SetMaxHealth(true, 0.0f);
    EXPECT_EQ(crate->GetHealthFraction(), 0.0f);
    heroVitals->SetMaxHealth(true, 0.0f);
    EXPECT_EQ(heroVitals->GetHealthFraction(), 0.0f);
    hero->AddStatusEffect(2, 5.0f);
    hero->get_StatusEffects().Tick(1.0f);  // a regeneration step finds it below full and heals nothing
    EXPECT_EQ(heroVitals->get_Health(), 0.0f);
    EXPECT_TRUE(std::isfinite(hud->GetValues(0).health));
}

// Counting the random calls shows whether the guard was drawn, which its value alone could not,
// since any number from 0 to 10 is allowed.
TEST_F(VitalsTest, TheGuardIsDrawnOnceUntilTheVitalsAreResetByTheirDespawn) {
    gruntVitals->GuardMax = 10.0f;
    // Cleared by hand so that the spawn message initialises the vitals again.
    gruntVitals->Initialized = false;
    const int32_t draws = FixedMath::get_randomRangeCalls();
    CommonUtils::BroadcastRecursive(grunt->get_gameObject(), "OnSpawned", CommonUtils::noArgs);
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), draws + 1);
    EXPECT_TRUE(gruntVitals->Initialized);
    EXPECT_GE(gruntVitals->Guard, 0.0f);
    EXPECT_LE(gruntVitals->Guard, 10.0f);
    // Already initialised, so this must return without drawing; the count stays at one more than
    // before.
    gruntVitals->Init();
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), draws + 1);

    gruntVitals->StartBoost();
    gruntVitals->KillSilently();
    const Ref<engine::BoxCollider2D> box = scene.tree["GruntHurt"]->GetComponent<engine::BoxCollider2D>();
    // Given an odd size so that the despawn's return to 1 x 1.5 can be seen.
    box->set_size({3.0f, 3.0f});
    // Despawning also clears the death and the initialised flag, so a reused object comes back
    // alive and its next spawn draws a new guard.
    CommonUtils::BroadcastRecursive(grunt->get_gameObject(), "OnDespawned", CommonUtils::noArgs);
    EXPECT_FALSE(gruntVitals->Initialized);
    EXPECT_FALSE(gruntVitals->Dead);
    EXPECT_EQ(box->get_size(), engine::Vector2(1.0f, 1.5f));
    CommonUtils::BroadcastRecursive(grunt->get_gameObject(), "OnSpawned", CommonUtils::noArgs);
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), draws + 2);
}

// Both maxima are raised and filled first, so a value left over would show as 300. Health returns
// full at 100, while energy returns empty at 0 of 200.
TEST_F(VitalsTest, RestoreDefaultsResetsTheMaximaAndInitialisesOnTheNextTick) {
    heroVitals->SetMaxHealth(true, 300.0f);
    heroVitals->SetMaxEnergy(true, 300.0f);
    heroVitals->ResetVitals();
    // Called by name rather than directly, so the test also covers the binding of the message.
    CommonUtils::InvokeOnComponents(scene.tree["HeroHurt"], "RestoreDefaults", CommonUtils::noArgs);
    EXPECT_EQ(heroVitals->MaxHealth, 100.0f);
    EXPECT_EQ(heroVitals->get_Health(), 100.0f);
    EXPECT_EQ(heroVitals->get_MaxEnergy(), 200.0f);
    EXPECT_EQ(heroVitals->get_Energy(), 0.0f);
    EXPECT_FALSE(heroVitals->Initialized);
    Tick();
    EXPECT_TRUE(heroVitals->Initialized);
}

// Builds its own scene, because VitalsTest has already run a frame before a test body could set
// the flag.
class VitalsModeBTest : public testkit::WorldTest {};

TEST_F(VitalsModeBTest, ModeBShrinksTheMaximaAtAwakeAndForItsRestores) {
    // The leading minus keeps the crate inactive, so its vitals do not wake while the scene loads.
    const testkit::CoreScene scene =
        testkit::LoadCoreScene(world(), "-Crate", "", [](const testkit::ObjectTree& t) {
            t.Add<engine::BoxCollider2D>("Crate");
            t.Add<Vitals>("Crate");
        });
    scene.root->modeFlagB = true;
    // Activating wakes the vitals, so the flag has to be set before this line; the maxima become
    // 80 and 120 where they would be 100 and 200.
    scene.tree["Crate"]->SetActive(true);
    const Ref<Vitals> vitals = scene.tree["Crate"]->GetComponent<Vitals>();
    EXPECT_EQ(vitals->get_BaseMaxHealth(), 80.0f);
    EXPECT_EQ(vitals->get_Health(), 80.0f);
    EXPECT_EQ(vitals->get_MaxEnergy(), 120.0f);
    EXPECT_EQ(vitals->get_BaseMaxEnergy(), 120.0f);
    scene.root->modeFlagB = false;
    // The energy maximum is worked out again from the flag as it is now and returns to 200. The
    // health maximum comes from the base value fixed on waking and stays at 80.
    vitals->RestoreDefaults();
    EXPECT_EQ(vitals->get_MaxEnergy(), 200.0f);
    EXPECT_EQ(vitals->MaxHealth, 80.0f);
}

}  // namespace
}  // namespace game::test
