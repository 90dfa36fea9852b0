// The animation events' test scene: the core objects, a camera rig with a shake, both sound players on
// the null audio back end with the fixture banks, the save manager; "Hero" (a character) and "Crate" (a
// plain object), each with an event receiver and the sound events; prefabs of an effect, a projectile,
// a unit and a barrel.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Path.h"
#include "engine/object/AnimationEvent.h"
#include "engine/object/Messages.h"
#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/characters/AnimEventReceiver.h"
#include "game/characters/Character.h"
#include "game/characters/SurfaceSoundEvents.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/SpawnTag.h"
#include "game/data/CipherSettings.h"
#include "game/data/SaveManager.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"
#include "game/objects/CameraShake.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"
#include "platform/soundkit/RuntimeManager.h"
#include "platform/soundkit/SoundkitTypes.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UnitKit.h"

namespace game::test {

using Rows = std::vector<std::string>;

// `SetUp` builds the whole scene and fills the members below, partly inside the loader's callback
// and partly after the first frame. A test then sends an event with `Send`, lets time pass with
// `Tick` and looks at the result through `Spawned` or the audio calls.
class AnimEventTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Set before the scene with its save manager is loaded, so that saved data goes to the
        // temporary folder and not to a real one.
        engine::PersistentDataFolder::set_path(folder.get_Path());
        engine::Application::set_streamingAssetsPath(engine::Path::Combine(CONTENT_DIR, "streaming"));
        CipherSettings::set_Current(CipherSettings::Load(CipherSettings::PathIn(CONTENT_DIR)));
        soundkit::RegisterSoundkitTypes();
        engine::AssetDatabase::set_contentRoot(FIXTURES_DIR "/audio");
        soundkit::RuntimeManager::LoadBank("audio/banks/test.bank.json");
        soundkit::RuntimeManager::LoadBank("audio/banks/steps.bank.json");
        testkit::InstallProjectLayers();
        testkit::InstallProjectTags();
        scene =
            testkit::LoadCoreScene(world(),
                                   "Rig(Camera) Sound Crate Floor " + testkit::CharacterLayout("Hero") + " " +
                                       testkit::CharacterLayout("Grunt", true) + " -Spark -Bolt -Barrel",
                                   "", [this](const testkit::ObjectTree& t) {
                                       // This callback gets the finished object tree and adds the
                                       // components before the first frame runs. Everything has to
                                       // be wired here, because `RunFrame` below starts it.
                                       rig = testkit::AddCameraRig(t, "Rig", "Camera");
                                       rig->minX = 0.0f;
                                       rig->maxX = 10.0f;
                                       shake = t.Add<CameraShake>("Camera");
                                       sounds = t.Add<SoundPlayer>("Sound");
                                       t.Add<FmodSoundPlayer>("Sound");
                                       t.Add<SaveManager>("Managers")->levelSteps = {100};
                                       hero = testkit::AddCharacter(t, "Hero");
                                       // Without gravity the hero stays where he is put while
                                       // ticks pass; the tests work out their expected positions
                                       // from that point.
                                       hero->gravityScale = 0.0f;
                                       t["Hero"]->get_transform()->set_position({1.0f, 2.0f, 0.0f});
                                       // Projectiles take over their spawner's tag, and a test
                                       // looks for this one on the bolt.
                                       t["Hero"]->set_tag(SharedNames::kPlayerTag);
                                       heroEvents = Receiver(t, "Hero");
                                       heroSounds = t.Add<SurfaceSoundEvents>("Hero");
                                       // The depth of 0.5 differs from the hero's 0, which lets
                                       // the tests see that a spawned object takes its sender's
                                       // depth.
                                       t["Crate"]->get_transform()->set_position({-3.0f, 1.0f, 0.5f});
                                       crateEvents = Receiver(t, "Crate");
                                       crateSounds = t.Add<SurfaceSoundEvents>("Crate");
                                       testkit::CharacterParts unit;
                                       // The name under which the tests find spawned grunts in the
                                       // registry.
                                       unit.spawnName = "grunt";
                                       testkit::AddCharacter(t, "Grunt", unit);
                                       // Added without any lists: a spawned grunt needs the
                                       // receiver to answer events such as
                                       // DespawnWhenAnimationEnds, which look nothing up.
                                       t.Add<AnimEventReceiver>("Grunt");
                                       t.Add<SpawnTag>("Bolt")->spawnName = "bolt";
                                       t.Add<BallisticBody>("Bolt");
                                       t.Add<SpawnTag>("Barrel")->spawnName = "barrel";
                                       // The tests pick from this by index, for example
                                       // `prefabs[3]` for the barrel, so the order must not
                                       // change.
                                       prefabs = {t["Spark"], t["Bolt"], t["Grunt"], t["Barrel"]};
                                   });
        engine::AudioSystem::UseNullOutput();
        // Zero ticks: components start, but no simulated step passes before the test's own first
        // `Tick`.
        world().RunFrame(0.02, 0);  // starts everything
        heroTag = hero->GetComponent<SpawnTag>();
        // Spawned objects carry this id as their `ownerId` and the group below as their `group`,
        // so both are values that a default would not give.
        heroTag->id = 7;
        heroTag->group = "wave";
        // A fixed seed makes the draws repeatable. The test of chance 0 relies on this seed giving
        // no draw of exactly 0, so a new seed needs that checked again.
        FixedMath::InitRandom(11);
        // Drops what loading and starting recorded, here and in the log, so that a test compares
        // only rows it caused itself.
        engine::AudioSystem::TakeCalls();
        TakeLog();
    }

    // Gives the hero and the crate the same lists, so a difference in a result comes from the
    // sender and not from its data. It reads the prefabs from the tree, so it can only run while
    // the scene is being built.
    engine::Ref<AnimEventReceiver> Receiver(const testkit::ObjectTree& t, std::string_view name) {
        const engine::Ref<AnimEventReceiver> receiver = t.Add<AnimEventReceiver>(name);
        receiver->Effects = {{"spark", t["Spark"]}};
        receiver->Projectiles = {{"bolt", t["Bolt"]}};
        // "notAUnit" points at the barrel, which has no Character, to test a name that is found
        // but cannot be used as a unit.
        receiver->Units = {{"grunt", t["Grunt"]}, {"notAUnit", t["Barrel"]}};
        receiver->Spawnables = {{"barrel", t["Barrel"]}};
        receiver->Clips = {{"boom", Clip("boom")}};
        // "boom" has a path here as well as a clip above; if the path were chosen by mistake, the
        // recorded calls would name 'sfx/swing'.
        receiver->FmodEvents = {{"boom", "sfx/swing"}, {"swing", "sfx/swing"}};
        return receiver;
    }

    /// A silent clip of a tenth of a second, made once per name.
    engine::Ref<engine::AudioClip> Clip(const std::string& name) {
        // Both receivers ask for "boom", and this search hands the second one the clip made for
        // the first.
        for (const engine::Ref<engine::AudioClip>& clip : clips) {
            if (clip->get_name() == name) {
                return clip;
            }
        }
        engine::AudioClipData data;
        data.frames = 4800;
        // The sample count has to match `frames`; 4800 frames lasting a tenth of a second means
        // 48000 a second.
        data.samples.assign(4800, 0.0f);
        clips.push_back(engine::AudioClip::Create(name, std::move(data)));
        return clips.back();
    }

    /// The clip event `method` with text `text`, as an animation delivers it to `target`.
    static void Send(const engine::Ref<engine::Component>& target, const char* method,
                     std::string text = "") {
        // Goes through the engine's dispatch by method name and does not call the receiver
        // directly, so a test also covers the method's registration and the parsing of its text.
        engine::AnimationEvent event;
        event.functionName = method;
        event.stringParameter = std::move(text);
        engine::SendAnimationEvent(target->get_gameObject(), event);
    }

    /// Active clones of `prefab` under the game root (where owned spawns and effects go).
    std::vector<engine::Ref<engine::GameObject>> Spawned(
        const engine::Ref<engine::GameObject>& prefab) const {
        std::vector<engine::Ref<engine::GameObject>> found;
        // Clones are told apart by name alone: the prefab's name with the engine's suffix.
        const std::string name = prefab->get_name() + engine::Object::kCloneSuffix;
        const engine::Ref<engine::Transform> under = scene.root->get_transform();
        // Looks at direct children only, so an effect placed on HeroBody is not found here.
        for (int32_t i = 0; i < under->get_childCount(); ++i) {
            const engine::Ref<engine::GameObject> child = under->GetChild(i)->get_gameObject();
            // The active check leaves out clones that were despawned but are still kept under the
            // root.
            if (child->get_name() == name && child->get_activeSelf()) {
                found.push_back(child);
            }
        }
        return found;
    }

    // One tick is 0.02 s, so `Tick(6)` runs a single frame of 0.12 s with six fixed steps in it.
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    // Declared before the scene, so it is destroyed after it and the folder outlives everything
    // that may write there.
    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    engine::Ref<CameraController> rig;
    engine::Ref<CameraShake> shake;
    engine::Ref<SoundPlayer> sounds;
    engine::Ref<Character> hero;
    engine::Ref<SpawnTag> heroTag;
    engine::Ref<AnimEventReceiver> heroEvents;
    engine::Ref<SurfaceSoundEvents> heroSounds;
    engine::Ref<AnimEventReceiver> crateEvents;
    engine::Ref<SurfaceSoundEvents> crateSounds;
    /// Spark, Bolt, Grunt, Barrel.
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    std::vector<engine::Ref<engine::AudioClip>> clips;
};

}  // namespace game::test
