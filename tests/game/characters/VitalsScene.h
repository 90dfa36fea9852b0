// The vitals' test scene: the core objects, a camera rig, the HUD, the save manager, play statistics, the
// game database and a recording social service; a player, an enemy, a plain crate and a rock to throw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Path.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/data/CipherSettings.h"
#include "game/data/GameDatabase.h"
#include "game/data/JsonObject.h"
#include "game/data/PlayStatsTracker.h"
#include "game/data/SaveManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/online/SocialService.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace game::test {

/// A character whose death reaction only counts (the full one comes with the hit reactions).
class CountingDeathCharacter : public Character {
    // SetUp registers this type before the scene's callback adds it as a component.
    ENGINE_TYPE(CountingDeathCharacter, Character, "Test.CountingDeathCharacter")

public:
    // Grows with each OnDeath call, so a death that ran twice would show as 2.
    int32_t deaths = 0;
    // The direction handed to the latest OnDeath; it tells nothing while the count is still 0.
    bool lastPushRight = false;
    static void Reflect(engine::Reflector<CountingDeathCharacter>&) {}
    // Replaces the base reaction and does not call it. Both curves and the last number are
    // ignored, so a death leaves only the count, the push direction and the dead flag behind.
    void OnDeath(const engine::AnimationCurve&, const engine::AnimationCurve&, bool pushRight,
                 float) override {
        ++deaths;
        lastPushRight = pushRight;
        dead = true;
    }
};

/// Notes the messages the damage path sends.
class HitListener : public engine::MonoBehaviour {
    ENGINE_TYPE(HitListener, engine::MonoBehaviour, "Test.HitListener")

public:
    // Kept in order of arrival with repeats, so a test that compares the whole list notices a
    // wrong order as well as an extra message.
    std::vector<std::string> heard;
    // The cast drops the fraction, so 7.9 would be noted as "damaged 7"; the tests send whole
    // amounts.
    void OnDamaged(float amount) { heard.push_back("damaged " + std::to_string(static_cast<int>(amount))); }
    // The attacker must not be null, because its name goes into the note.
    void OnHitBy(const engine::Ref<engine::GameObject>& attacker) {
        heard.push_back("hit by " + attacker->get_name());
    }
    void OnKilled() { heard.emplace_back("killed"); }
    // Binds the handlers under the names that Vitals itself declares, so the listener stays in
    // step if a message is renamed there.
    static void Reflect(engine::Reflector<HitListener>& v) {
        v.method(Vitals::kDamageMessage, &HitListener::OnDamaged)
            .method(Vitals::kHitByMessage, &HitListener::OnHitBy)
            .method(Vitals::kDeathMessage, &HitListener::OnKilled);
    }
};

/// Records the achievements reported.
class RecordingSocialService : public SocialService {
public:
    std::vector<std::string> achievements;
    // Copies the id into an owned string, so the record stays valid after the caller's text is
    // gone.
    void UnlockAchievement(std::string_view id) override { achievements.emplace_back(id); }
};

/// Under the loaded stage (its spawn tags registered): "Hero" (spawn name "hero", slot 0) and "Grunt"
/// ("grunt", an enemy), both counting their deaths, with hurtboxes carrying their vitals, standing at x 0
/// and 2 without gravity; "Crate", a plain object with a box, a spawn tag and vitals at x -2; "Rock", a
/// plain attacker at x 5. The save has an open document; the grunt's report code is 3.
class VitalsTest : public testkit::WorldTest {
protected:
    // Types, folders, cipher settings and layers are set up first, then the tree is loaded and the
    // callback fills it. Player, stage, registry and save are wired up next. The frame comes last,
    // so the components start on a complete scene.
    void SetUp() override {
        WorldTest::SetUp();
        engine::TypeRegistry::Register<CountingDeathCharacter>();
        engine::TypeRegistry::Register<HitListener>();
        engine::PersistentDataFolder::set_path(folder.get_Path());
        engine::Application::set_streamingAssetsPath(engine::Path::Combine(CONTENT_DIR, "streaming"));
        CipherSettings::set_Current(CipherSettings::Load(CipherSettings::PathIn(CONTENT_DIR)));
        testkit::InstallProjectLayers();
        // Brackets in the layout string hold an object's children; the callback then adds
        // components to the objects by name.
        scene = testkit::LoadCoreScene(world(),
                                       "Rig(Camera) Ui(Hud) Sound Stage(Crate(CrateSkin) Rock " +
                                           testkit::CharacterLayout("Hero", false, true) + " " +
                                           testkit::CharacterLayout("Grunt", false, true) + ")",
                                       "", [this](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           hud = t.Add<HudPanel>("Hud");
                                           t.Add<PanelManager>("Ui")->hudPanel = hud;
                                           fmod = t.Add<FmodSoundPlayer>("Sound");
                                           stage = t.Add<StageController>("Stage");
                                           save = t.Add<SaveManager>("Managers");
                                           save->levelSteps = {100};
                                           stats = t.Add<PlayStatsTracker>("Managers");
                                           database = t.Add<GameDatabase>("Managers");
                                           // The code ends up in the achievement id, here "Kill3".
                                           // The crate has no entry, so its death is counted but
                                           // reports nothing.
                                           database->reportCodes = {{"grunt", 3}};
                                           hero = AddFighter(t, "Hero", "hero", 12, 0.0f);
                                           grunt = AddFighter(t, "Grunt", "grunt", 13, 2.0f);
                                           t["Crate"]->get_transform()->set_position({-2.0f, 0.0f, 0.0f});
                                           t.Add<engine::BoxCollider2D>("Crate");
                                           t.Add<SpawnTag>("Crate")->spawnName = "crate";
                                           crate = t.Add<Vitals>("Crate");
                                           t["Rock"]->get_transform()->set_position({5.0f, 0.0f, 0.0f});
                                       });
        rock = scene.tree["Rock"];
        // AddFighter returns only the character, while the vitals sit on the separate hurtbox
        // object, so they are fetched by that object's name.
        heroVitals = scene.tree["HeroHurt"]->GetComponent<Vitals>();
        gruntVitals = scene.tree["GruntHurt"]->GetComponent<Vitals>();
        scene.root->AddPlayer(hero);
        scene.levels->currentStage = stage;
        scene.registry->RegisterLevelObjects();
        social = SocialService::Create<RecordingSocialService>();
        // The document has to exist before the mode is set, since the mode is stored in it under
        // "mode".
        save->document = std::make_shared<JsonObject>();
        save->SetModeIndex(0);
        // A frame with zero ticks: nothing has regrown or drained when a test begins, and the HUD
        // still shows a maximum health of 0 until the first Tick.
        world().RunFrame(0.02, 0);  // starts everything
    }

    void TearDown() override {
        // Released before the world is torn down; left to the member's own destruction it would go
        // only after WorldTest::TearDown.
        social.reset();
        WorldTest::TearDown();
    }

    // Puts a character on the named root object and a hurtbox on the object with "Hurt" added to
    // the name, so "Hero" also needs a "HeroHurt" in the layout.
    static engine::Ref<CountingDeathCharacter> AddFighter(const testkit::ObjectTree& t, std::string_view name,
                                                          std::string_view spawnName, int32_t layer,
                                                          float x) {
        testkit::CharacterParts parts;
        parts.spawnName = std::string(spawnName);
        parts.layer = layer;
        // Makes the kit create the counting type, which is also why the cast at the end yields the
        // character.
        parts.make = [](const engine::Ref<engine::GameObject>& root) -> engine::Ref<Character> {
            return root->AddComponent<CountingDeathCharacter>();
        };
        const engine::Ref<Character> character = testkit::AddCharacter(t, name, parts);
        // Without gravity the fighters don't fall, so the distances that decide push directions
        // stay as placed.
        character->gravityScale = 0.0f;
        t[name]->get_transform()->set_position({x, 0.0f, 0.0f});
        testkit::AddHurtbox(t, std::string(name) + "Hurt");
        return character.Cast<CountingDeathCharacter>();
    }

    // Runs one frame holding all the ticks, not one frame per tick: Tick(3) is a single frame of
    // 0.06 s with 3 ticks.
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    /// A hit of `damage` from `attacker` with the push-only kind, the direction from the positions.
    static void Hit(const engine::Ref<Vitals>& target, const engine::Ref<engine::GameObject>& attacker,
                    float damage, int32_t kind = 4) {
        // The first `true` asks for the direction from the positions; the facing rule needs
        // `false` there, so its test calls ReceiveHit directly.
        target->ReceiveHit(attacker, true, kind, 0, engine::AnimationCurve(), engine::AnimationCurve(), 1.0f,
                           0.5f, 0.1f, damage);
    }

    // Declared before the scene, so it is destroyed after it and the folder outlasts the
    // components that may write there.
    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    engine::Ref<HudPanel> hud;
    engine::Ref<FmodSoundPlayer> fmod;
    engine::Ref<StageController> stage;
    engine::Ref<SaveManager> save;
    engine::Ref<PlayStatsTracker> stats;
    engine::Ref<GameDatabase> database;
    engine::Ref<CountingDeathCharacter> hero;
    engine::Ref<CountingDeathCharacter> grunt;
    engine::Ref<Vitals> heroVitals;
    engine::Ref<Vitals> gruntVitals;
    engine::Ref<Vitals> crate;
    engine::Ref<engine::GameObject> rock;
    std::unique_ptr<RecordingSocialService> social;
};

}  // namespace game::test
