// The player character's theme in place of the level music (its guards, the fade before it, the shared
// flag), the camera's and the music's reaction to its death, the resume word and the per-mode factor.
#include "game/characters/PlayerCharacter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include "engine/object/ProjectSettings.h"
#include "engine/render/Camera.h"
#include "engine/scene/AssetDatabase.h"
#include "game/core/GameRoot.h"
#include "game/core/SceneInstance.h"
#include "game/data/JsonObject.h"
#include "game/data/SaveManager.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"
#include "platform/soundkit/RuntimeManager.h"
#include "platform/soundkit/SoundkitTypes.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Makes a silent clip of a given length. At 1000 frames a second, 0.5 s becomes 500 frames with
// one zero sample each, so only the duration matters to the tests.
engine::Ref<engine::AudioClip> Clip(const std::string& name, float seconds) {
    engine::AudioClipData data;
    data.frequency = 1000;
    data.frames = static_cast<int32_t>(seconds * 1000.0f);
    data.samples.assign(static_cast<size_t>(data.frames), 0.0f);
    return engine::AudioClip::Create(name, std::move(data));
}

// getPaused reports through its argument. The local starts as false, so that is the answer if the
// call leaves it untouched.
bool IsPaused(const soundkit::EventInstance& instance) {
    bool paused = false;
    instance.getPaused(paused);
    return paused;
}

// Two player characters "Hero" (theme event "sfx/engine") and "Ally" (theme clip), a death clip of
// 0.5 s on Hero, level music playing, a main camera whose death trigger leads to its state "Dead".
class PlayerCharacterTest : public testkit::WorldTest {
protected:
    // The order matters: sound types and the bank come first, because the event instances need
    // them. The scene follows, and the level music is created last, once the sound player that
    // holds it exists.
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterAudioTypes();
        soundkit::RegisterSoundkitTypes();
        engine::AssetDatabase::set_contentRoot(FIXTURES_DIR "/audio");
        soundkit::RuntimeManager::LoadBank("audio/banks/test.bank.json");
        // The flag saying that a theme is playing is static and outlives a test. Left set by an
        // earlier test, it would keep a theme here from starting.
        PlayerCharacter::ResetStaticState();
        scene = testkit::LoadCoreScene(
            world(),
            "Cam Sound -Saves " + testkit::CharacterLayout("Hero") + " " + testkit::CharacterLayout("Ally"),
            "", [this](const testkit::ObjectTree& t) {
                t.Add<engine::Camera>("Cam");
                t["Cam"]->set_tag(engine::ProjectSettings::kMainCameraTag);
                const Ref<engine::AnimatorController> looks = engine::NewObject<engine::AnimatorController>();
                // Parameter and condition use the character's own constant for the trigger name,
                // so the animator reacts to exactly the trigger that the death code sets.
                looks->AddParameter(PlayerCharacter::kCameraDeathTrigger,
                                    engine::AnimatorControllerParameterType::Trigger);
                engine::AnimatorControllerLayer layer;
                layer.name = "Base";
                engine::AnimatorState still;
                still.name = "Still";
                engine::AnimatorState dead;
                dead.name = "Dead";
                layer.states = {still, dead};
                layer.defaultState = "Still";
                engine::AnimatorStateTransition toDead;
                toDead.destinationState = "Dead";
                engine::AnimatorCondition onDeath;
                onDeath.parameter = PlayerCharacter::kCameraDeathTrigger;
                toDead.conditions.push_back(onDeath);
                // A transition from any state reaches "Dead" whatever state is current. Nothing
                // leads back out, so the camera stays there once it has been triggered.
                layer.anyStateTransitions.push_back(toDead);
                looks->AddLayer(layer);
                camera = t.Add<engine::Animator>("Cam");
                camera->set_runtimeAnimatorController(looks);

                fmod = t.Add<FmodSoundPlayer>("Sound");
                sounds = t.Add<SoundPlayer>("Sound");
                save = t.Add<SaveManager>("Saves");
                // The save manager is published by hand and given an empty document, because the
                // setting factor depends on the mode index stored through it.
                PublishInstance(SaveManager::Instance, save.Get(), "game.SaveManager");
                save->document = std::make_shared<JsonObject>();

                for (const char* name : {"Hero", "Ally"}) {
                    testkit::CharacterParts parts;
                    // The factory makes the kit add a PlayerCharacter to the root object, which
                    // the tests then fetch by that type.
                    parts.make = [](const Ref<engine::GameObject>& root) {
                        return root->AddComponent<PlayerCharacter>();
                    };
                    testkit::AddCharacter(t, name, parts);
                }
                hero = t["Hero"]->GetComponent<PlayerCharacter>();
                // Hero's theme is a sound event played by the FmodSoundPlayer, while Ally's is a
                // clip played by the SoundPlayer. Having one of each covers both routes.
                hero->themeEvent = "sfx/engine";
                hero->deathClip = Clip("death", 0.5f);
                ally = t["Ally"]->GetComponent<PlayerCharacter>();
                ally->themeClip = Clip("theme", 2.0f);
            });
        world().RunFrame(0.02, 0);
        // The music is created after the first frame and assigned directly, so it is playing and
        // not paused when a test begins.
        fmod->music = soundkit::RuntimeManager::CreateInstance("music/level");
        fmod->music->start();
    }
    // Runs whole ticks of 0.02 s in one frame, so Steps(51) covers 1.02 s and Steps(25) would
    // match the death clip of 0.5 s.
    void Steps(int32_t count) { world().RunFrame(0.02 * count, count); }
    bool CameraShowsDeath() {
        // An update of zero seconds lets the animator act on a waiting trigger without moving time
        // forward, so the check does not disturb the timing of a test.
        camera->Update(0.0f);
        return camera->GetCurrentAnimatorStateInfo(0).IsName("Dead");
    }
    /// Starts Hero's theme and lets the music's pause fade end.
    void HeroThemePlays() {
        hero->StartTheme();
        // The theme starts only when the fade is over. After 30 ticks (0.6 s) it is still running,
        // after 51 (1.02 s) it has ended.
        Steps(51);
        // A handle above 0 is a playing theme, and -1 means none. A failed assertion leaves only
        // this helper, and the calling test goes on.
        ASSERT_GT(hero->themeHandle, 0);
        ASSERT_TRUE(IsPaused(*fmod->music));
    }

    testkit::CoreScene scene;
    Ref<engine::Animator> camera;
    Ref<FmodSoundPlayer> fmod;
    Ref<SoundPlayer> sounds;
    Ref<SaveManager> save;
    Ref<PlayerCharacter> hero;
    Ref<PlayerCharacter> ally;
};

// Follows the shared flag through a whole exchange. It is set as soon as a theme is requested,
// before the fade ends, so a second character is refused from that moment until the first one
// gives the flag back.
TEST_F(PlayerCharacterTest, AThemeReplacesTheMusicAfterItsFadeAndOnlyOnePlaysAtATime) {
    hero->StartTheme();
    EXPECT_TRUE(PlayerCharacter::themePlaying);
    Steps(30);
    EXPECT_EQ(hero->themeHandle, -1) << "still fading the music out";
    // 30 and 21 ticks make 51, enough for the fade to end, the music to pause and the waiting
    // theme to start.
    Steps(21);
    EXPECT_TRUE(IsPaused(*fmod->music));
    ASSERT_GT(hero->themeHandle, 0);
    EXPECT_TRUE(fmod->musicLoops.contains(hero->themeHandle));

    ally->StartTheme();
    // Sixty ticks outlast a fade, so a theme that was merely delayed would have shown up. Ally's
    // request is dropped and not queued.
    Steps(60);
    EXPECT_EQ(ally->themeHandle, -1);
    EXPECT_TRUE(sounds->musicLoops.empty());

    // A clip theme loops on the engine player's music channel.
    hero->ResetExtras();
    EXPECT_FALSE(PlayerCharacter::themePlaying);
    EXPECT_TRUE(fmod->musicLoops.empty());
    ally->StartTheme();
    Steps(1);
    ASSERT_GT(ally->themeHandle, 0) << "the music is paused already: no fade";
    EXPECT_TRUE(sounds->musicLoops.contains(ally->themeHandle));
}

// Each case switches on one obstacle and leaves the others off, so a failure points to a single
// guard. A refused start must also leave the music playing and the shared flag clear.
TEST_F(PlayerCharacterTest, NoThemeStartsInTheSpecialModesWhileDeadWithoutAThemeOrWithoutMusic) {
    struct Case {
        const char* what;
        bool modeA;
        bool modeB;
        bool dead;
        bool noTheme;
        bool noMusic;
    };
    const Case cases[] = {{"mode A", true, false, false, false, false},
                          {"mode B", false, true, false, false, false},
                          {"dead", false, false, true, false, false},
                          {"no theme", false, false, false, true, false},
                          {"no music", false, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.root->modeFlagA = c.modeA;
        scene.root->modeFlagB = c.modeB;
        hero->dead = c.dead;
        hero->themeEvent = c.noTheme ? "" : "sfx/engine";
        // Keeps the music instance so that the case without music can empty the field. It is put
        // back before the pause check, which reads the optional and needs a value in it.
        const std::optional<soundkit::EventInstance> music = fmod->music;
        if (c.noMusic) {
            fmod->music.reset();
        }
        hero->StartTheme();
        Steps(60);
        EXPECT_FALSE(PlayerCharacter::themePlaying);
        EXPECT_EQ(hero->themeHandle, -1);
        fmod->music = music;
        EXPECT_FALSE(IsPaused(*fmod->music));
    }
    // Once the music is back, the theme starts.
    scene.root->modeFlagA = false;
    scene.root->modeFlagB = false;
    hero->dead = false;
    hero->themeEvent = "sfx/engine";
    // The same call succeeds once the obstacles are gone, which shows that the refusals left
    // nothing behind that blocks a later start.
    hero->StartTheme();
    Steps(51);
    EXPECT_GT(hero->themeHandle, 0);
}

// The music is paused by hand with no theme playing. The death must not treat that pause as its
// own: the camera reacts, but the music is not resumed and no clip is played.
TEST_F(PlayerCharacterTest, ADeathWithoutAThemeOnlyTriggersTheCamera) {
    fmod->music->setPaused(true);
    hero->PlayDeathCues();
    EXPECT_TRUE(CameraShowsDeath());
    Steps(60);
    EXPECT_TRUE(IsPaused(*fmod->music)) << "nothing resumed the music";
    // The absence of any audio source on the sound object stands for "nothing was played".
    EXPECT_TRUE(sounds->GetComponents<engine::AudioSource>().empty()) << "no death clip";
}

// Death ends the theme and frees the shared flag at once, while the music waits for the death
// clip. The loop runs both answers to whether it should resume.
TEST_F(PlayerCharacterTest, ADeathStopsTheThemePlaysItsClipAndThenResumesTheMusicWhenAsked) {
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "stay paused");
        HeroThemePlays();
        hero->PlayDeathCues();
        EXPECT_TRUE(CameraShowsDeath());
        EXPECT_EQ(hero->themeHandle, -1);
        EXPECT_TRUE(fmod->musicLoops.empty());
        EXPECT_FALSE(PlayerCharacter::themePlaying);
        // The flag is read when the clip ends.
        hero->SetResumeMusic(resume ? "true" : "false");
        // The clip lasts 0.5 s, or 25 ticks. After 20 it is still playing, and after the 10 that
        // follow it has ended and the flag has been applied.
        Steps(20);
        EXPECT_TRUE(IsPaused(*fmod->music)) << "the death clip plays";
        Steps(10);
        EXPECT_EQ(IsPaused(*fmod->music), !resume);
        // Undoes the round: the music must be playing again for the next theme to fade it out, and
        // the flag must be true for the last part of the test.
        fmod->music->setPaused(false);
        hero->resumeMusicAfterDeath = true;
    }

    // Without a death clip the music comes back at once.
    hero->deathClip = nullptr;
    HeroThemePlays();
    hero->PlayDeathCues();
    EXPECT_FALSE(IsPaused(*fmod->music));
}

// A death 20 ticks into the fade cancels the waiting theme. Another 40 ticks bring the total to
// 1.2 s, past the point where the theme would have started, and the music must be running.
TEST_F(PlayerCharacterTest, ADeathOrReleaseDuringTheFadeStartsNoThemeAndGivesTheMusicBack) {
    hero->StartTheme();
    Steps(20);
    hero->PlayDeathCues();
    Steps(40);
    EXPECT_EQ(hero->themeHandle, -1);
    EXPECT_TRUE(fmod->musicLoops.empty());
    EXPECT_FALSE(IsPaused(*fmod->music));
    EXPECT_FALSE(PlayerCharacter::themePlaying);

    // A release while the theme plays stops it and leaves the music paused.
    hero->dead = false;
    HeroThemePlays();
    // Unlike a death, a release does not bring the music back, not even 60 ticks later.
    hero->Release();
    EXPECT_TRUE(fmod->musicLoops.empty());
    EXPECT_FALSE(PlayerCharacter::themePlaying);
    Steps(60);
    EXPECT_TRUE(IsPaused(*fmod->music));
}

// The word is matched without surrounding blanks and without regard to case, but it must match
// whole: "truee" is rejected. "yes" is tried from both starting values, because from false alone,
// "unchanged" could not be told from "set to false".
TEST_F(PlayerCharacterTest, TheResumeWordIsTrueOrFalseInAnyCaseAndAnythingElseChangesNothing) {
    struct Case {
        const char* text;
        bool before;
        bool after;
    };
    const Case cases[] = {{" TRUE ", false, true}, {"\tfalse\n", true, false}, {"yes", false, false},
                          {"yes", true, true},     {"", true, true},           {"truee", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hero->resumeMusicAfterDeath = c.before;
        hero->SetResumeMusic(c.text);
        EXPECT_EQ(hero->resumeMusicAfterDeath, c.after);
    }
}

// The mode index picks a factor from the list. Index 5 is past the end and gets the last factor,
// 2.5, while -3 gets the first, 0.5.
TEST_F(PlayerCharacterTest, TheSettingFactorFollowsTheModeAndTheLastOneServesLaterModes) {
    hero->settingFactors = {0.5f, 1.5f, 2.5f};
    struct Case {
        int32_t mode;
        float factor;
    };
    for (const Case c : {Case{0, 0.5f}, Case{1, 1.5f}, Case{5, 2.5f}, Case{-3, 0.5f}}) {
        SCOPED_TRACE(c.mode);
        save->SetModeIndex(c.mode);
        EXPECT_EQ(hero->GetSettingFactor(), c.factor);
    }
    // Mode flag B overrides the list and gives 0, although the mode index would still find a
    // factor. An empty list gives 0 as well.
    scene.root->modeFlagB = true;
    EXPECT_EQ(hero->GetSettingFactor(), 0.0f);
    scene.root->modeFlagB = false;
    hero->settingFactors.clear();
    EXPECT_EQ(hero->GetSettingFactor(), 0.0f);
    EXPECT_FALSE(hero->RequiresUnlock("anything"));
}

}  // namespace
}  // namespace game
