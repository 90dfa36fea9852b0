// The save manager's preferences: resolution, experience and level-up, volumes through both sound
// players, the language, unreadable stored values and the locale.
#include "game/data/SaveManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/system/SystemLanguage.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/SlowMotionController.h"
#include "game/data/SecurePrefs.h"
#include "platform/soundkit/RuntimeManager.h"
#include "tests/game/data/SaveTestKit.h"
#include "tests/support/InEveryLocale.h"

namespace game::test {
namespace {

// Changes preferences through a save manager and checks both the encrypted text that is stored and
// the effect on screen, sound, level and language. Persistence is tested by reopening the store
// and adding a second manager. That manager has its volumes, experience and level as soon as it is
// added, while the stored resolution and language are taken up in the first frame it runs. For
// this reason some tests run a frame after a restart and others read the values at once.
class SavePreferencesTest : public SaveTest {
protected:
    std::string Stored(std::string_view key) { return SecurePrefs::GetString(key, Password()); }

    /// A second manager, as after a restart: the store read again from its file, a new component woken.
    engine::Ref<SaveManager> Restart() {
        // The store is reopened before the component is added, because the manager loads its
        // preferences while it is being added. Only what had reached the file can come back.
        engine::PlayerPrefs::Open(folder.get_Path());
        return AddSaveManager(engine::GameObject::Create("Restarted"));
    }

    // Counts the direct children of the scene root that are copies of the level-up effect. Shown
    // effects stay there while no frame runs, so the count is a running total: 1 after the first
    // level gained, 2 after the second.
    int32_t LevelUpEffectsShown() {
        int32_t shown = 0;
        const engine::Ref<engine::Transform> root = scene.root->get_transform();
        for (int32_t i = 0; i < root->get_childCount(); ++i) {
            shown += root->GetChild(i)->get_gameObject()->get_name() == "LevelUpFx(Clone)" ? 1 : 0;
        }
        return shown;
    }

    void RunFrame() { world().RunFrame(0.02, 1); }
};

TEST_F(SavePreferencesTest, AResolutionOutsideTheListIsTheLastOneFullScreenAndTheSameIndexWritesNothing) {
    RunFrame();
    EXPECT_EQ(Stored("optionValue"), "0");  // written back at every start
    save->SetResolutionIndex(1);
    // Setting the index only requests a size; the screen has it after the next frame.
    RunFrame();
    EXPECT_EQ(engine::Screen::get_width(), 800);
    EXPECT_FALSE(engine::Screen::get_fullScreen());
    EXPECT_EQ(Stored("resolutionIndex"), "1");

    // 99 is not in the list, so the index becomes -1, which stands for 1920 x 1080 full screen.
    // The stored text is that -1, not the 99 passed in.
    save->SetResolutionIndex(99);
    RunFrame();
    EXPECT_EQ(save->get_ResolutionIndex(), -1);
    EXPECT_EQ(engine::Screen::get_width(), 1920);
    EXPECT_EQ(engine::Screen::get_height(), 1080);
    EXPECT_TRUE(engine::Screen::get_fullScreen());
    EXPECT_EQ(Stored("resolutionIndex"), "-1");

    // Both 99 and -4 turn into -1, which is already the current index. The setter therefore
    // neither writes the file nor leaves a screen change pending.
    const int32_t before = WritesOf("prefs.json");
    save->SetResolutionIndex(99);
    save->SetResolutionIndex(-4);
    EXPECT_EQ(WritesOf("prefs.json"), before);
    EXPECT_FALSE(engine::Screen::ApplyPending());
}

TEST_F(SavePreferencesTest, AStoredResolutionIsAppliedAtStartAndOneOutsideTheListChangesNothing) {
    // Written straight to the store, past the running manager, so that only a restarted one can
    // pick it up.
    SecurePrefs::SetString("resolutionIndex", "2", Password());
    const engine::Ref<SaveManager> windowed = Restart();
    // The first frame runs Start, which takes up the stored index; the second gives the requested
    // size a frame to take effect.
    RunFrame();
    RunFrame();
    EXPECT_EQ(windowed->get_ResolutionIndex(), 2);
    EXPECT_EQ(engine::Screen::get_width(), 1024);

    // Puts the screen back and uses up that request in a frame, so that a pending change found
    // later could only come from the next manager.
    engine::Screen::SetResolution(1920, 1080, true);
    RunFrame();
    SecurePrefs::SetString("resolutionIndex", "99", Password());
    const engine::Ref<SaveManager> outside = Restart();
    RunFrame();
    EXPECT_EQ(outside->get_ResolutionIndex(), -1);
    EXPECT_FALSE(engine::Screen::ApplyPending());
    // At start an index outside the list is ignored and the stored text stays as it was, whereas
    // SetResolutionIndex(99) would store "-1" and switch to full screen.
    EXPECT_EQ(Stored("resolutionIndex"), "99");
}

TEST_F(SavePreferencesTest, ExperienceLevelsUpWithItsEffectsOncePerLevel) {
    RunFrame();
    // A registered player (no frame runs after this, so it needs no animator).
    const engine::Ref<engine::GameObject> hero = engine::GameObject::Create("Hero");
    const engine::Ref<Character> character = hero->AddComponent<Character>();
    const engine::Ref<engine::GameObject> hurtbox = engine::GameObject::Create("Hurtbox");
    hurtbox->get_transform()->SetParent(hero->get_transform());
    hurtbox->AddComponent<engine::BoxCollider2D>();
    // This maximum is the number expected from the HUD after the level-up, at the same player
    // index 2 that AddPlayerAt is given.
    hurtbox->AddComponent<Vitals>()->MaxHealth = 150.0f;
    scene.root->AddPlayerAt(character, 2);
    const engine::Ref<SlowMotionController> slowMotion = scene.root->slowMotion;
    // Two thresholds make three levels, and the last threshold is also the cap on experience.
    EXPECT_EQ(save->levelThresholds, (std::vector<int32_t>{100, 300}));
    EXPECT_EQ(save->maxExperience, 300);
    EXPECT_EQ(save->maxLevel, 3);

    // 150 has passed the first threshold, 100, but not the second, 300, so exactly one level is
    // gained.
    save->AddExperience(150);
    EXPECT_EQ(save->get_Experience(), 150);
    EXPECT_EQ(save->get_Level(), 2);
    EXPECT_TRUE(shake->shaking);
    EXPECT_EQ(shake->shakeTicks, 10);  // 0.2 s at 50 ticks a second
    EXPECT_EQ(shake->shakeMagnitude, 0.1f);
    EXPECT_EQ(LevelUpEffectsShown(), 1);
    ASSERT_EQ(slowMotion->get_Entries().size(), 1u);
    EXPECT_EQ(slowMotion->get_Entries()[0].duration, 2.0f);
    EXPECT_EQ(slowMotion->get_CurrentFactor(), 0.0f);
    EXPECT_EQ(hud->GetValues(2).healthFill, 150.0f);

    // The shake is cleared so that finding it active again proves the next level started its own.
    shake->StopAndClear();
    // 150 + 850 would be 1000; experience stops at 300, which still reaches the last threshold.
    // One more level means one more effect.
    save->AddExperience(850);
    EXPECT_EQ(save->get_Experience(), 300);
    EXPECT_EQ(save->get_Level(), 3);
    EXPECT_TRUE(shake->shaking);
    EXPECT_EQ(LevelUpEffectsShown(), 2);

    // The second slow motion is added beside the first, which has not run out because no frame has
    // passed.
    EXPECT_EQ(slowMotion->get_Entries().size(), 2u);

    shake->StopAndClear();
    // At the cap nothing is gained: 310 is cut back to 300, the level stays 3, and neither shake,
    // effect nor slow motion is started.
    save->AddExperience(10);
    EXPECT_EQ(save->get_Experience(), 300);
    EXPECT_FALSE(shake->shaking);
    EXPECT_EQ(LevelUpEffectsShown(), 2);
    EXPECT_EQ(slowMotion->get_Entries().size(), 2u);
    EXPECT_EQ(Stored("experience"), "300");
    EXPECT_EQ(Stored("level"), "3");

    // A level above maxLevel does not get through: the level stays 3.
    save->LevelUp(7);
    EXPECT_EQ(save->get_Level(), 3);
    const engine::Ref<SaveManager> restarted = Restart();
    EXPECT_EQ(restarted->get_Experience(), 300);
    EXPECT_EQ(restarted->get_Level(), 3);
}

TEST_F(SavePreferencesTest, VolumesReachBothSoundPlayersAndSurviveARestart) {
    RunFrame();
    engine::AssetDatabase::set_contentRoot(FIXTURES_DIR "/audio");
    // The bank has to be loaded before instances of its events can be created.
    soundkit::RuntimeManager::LoadBank("audio/banks/test.bank.json");
    fmod->music = soundkit::RuntimeManager::CreateInstance("music/level");
    // Each loop array gets a sound at index 1 or 2, not 0, so a setter that handled just the first
    // place would fail here.
    fmod->musicLoops[1] = soundkit::RuntimeManager::CreateInstance("music/level");
    fmod->sfxLoops[2] = soundkit::RuntimeManager::CreateInstance("sfx/engine");
    const engine::Ref<engine::AudioSource> sfxLoop =
        sound->get_gameObject()->AddComponent<engine::AudioSource>();
    const engine::Ref<engine::AudioSource> musicLoop =
        sound->get_gameObject()->AddComponent<engine::AudioSource>();
    sound->sfxLoops[1] = sfxLoop;
    sound->musicLoops[2] = musicLoop;
    const auto volumeOf = [](const soundkit::EventInstance& instance) {
        // Starts at a value no expectation uses, so a query that left it untouched could not pass
        // for a real volume.
        float volume = -1.0f;
        instance.getVolume(volume);
        return volume;
    };

    save->set_SfxVolume(0.25f);
    EXPECT_EQ(sfxLoop->get_volume(), 0.25f);
    EXPECT_EQ(volumeOf(fmod->sfxLoops[2]), 0.25f);
    // The effects volume must not leak into the music, which is still at 1 in both players.
    EXPECT_EQ(sound->musicSource->get_volume(), 1.0f);
    EXPECT_EQ(volumeOf(*fmod->music), 1.0f);

    save->set_MusicVolume(0.5f);
    EXPECT_EQ(sound->musicSource->get_volume(), 0.5f);
    EXPECT_EQ(musicLoop->get_volume(), 0.5f);
    EXPECT_EQ(volumeOf(*fmod->music), 0.5f);
    EXPECT_EQ(volumeOf(fmod->musicLoops[1]), 0.5f);
    EXPECT_EQ(sfxLoop->get_volume(), 0.25f);

    // Without music the middleware player's music loops keep their volume.
    fmod->music.reset();
    save->set_MusicVolume(0.75f);
    EXPECT_EQ(volumeOf(fmod->musicLoops[1]), 0.5f);

    const engine::Ref<SaveManager> restarted = Restart();
    EXPECT_EQ(restarted->get_SfxVolume(), 0.25f);
    // The setter stored 0.75 even though the middleware loop above kept its 0.5: storing does not
    // depend on music being present.
    EXPECT_EQ(restarted->get_MusicVolume(), 0.75f);
}

TEST_F(SavePreferencesTest, AnUnreadableStoredValueTakesItsDefaultWrittenBackAndTheOthersStillLoad) {
    RunFrame();
    // None of these values is a default, so the checks after the restart can tell a loaded value
    // from a replaced one.
    save->set_OptionValue(4);
    save->set_SfxVolume(0.3f);
    save->set_MusicVolume(0.6f);
    save->set_Experience(120);
    save->set_Level(2);
    save->set_Language(GameLanguage::Japanese);
    // Three kinds of damage: this text is put under the stored key without encryption and cannot
    // be decrypted, "12x" decrypts but is not wholly a number, and "Klingon" decrypts but names no
    // language.
    engine::PlayerPrefs::SetString(SecurePrefs::StoredKey("sfxVolume"), "no longer decrypts");
    SecurePrefs::SetString("experience", "12x", Password());
    SecurePrefs::SetString("language", "Klingon", Password());

    const engine::Ref<SaveManager> restarted = Restart();
    EXPECT_EQ(restarted->get_OptionValue(), 4);
    EXPECT_EQ(restarted->get_SfxVolume(), 1.0f);
    EXPECT_EQ(restarted->get_MusicVolume(), 0.6f);
    EXPECT_EQ(restarted->get_Experience(), 0);
    // The level is loaded on its own and not worked out from experience, so it stays 2 although
    // experience fell back to 0.
    EXPECT_EQ(restarted->get_Level(), 2);
    EXPECT_EQ(Stored("sfxVolume"), "1");
    EXPECT_EQ(Stored("experience"), "0");
    // The two warnings are for the volume and the experience. The language is not reported until
    // the frame below, when it is applied.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Warning, "SaveManager::LoadPreferences: the stored"),
              2);

    RunFrame();
    // A bad language is removed from the store, not replaced by a default text as the numbers are.
    EXPECT_FALSE(SecurePrefs::HasKey("language"));
    EXPECT_EQ(localization->Language, static_cast<int32_t>(GameLanguage::English));
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Warning, "the stored \"language\" is unreadable"), 1);
}

TEST_F(SavePreferencesTest, TheLanguageIsStoredByNameAndAppliedAtStart) {
    RunFrame();
    save->set_Language(GameLanguage::Japanese);
    EXPECT_EQ(Stored("language"), "Japanese");
    EXPECT_EQ(localization->Language, static_cast<int32_t>(GameLanguage::English));  // not switched here

    const engine::Ref<SaveManager> restarted = Restart();
    RunFrame();
    EXPECT_EQ(localization->Language, static_cast<int32_t>(GameLanguage::Japanese));
    EXPECT_EQ(restarted->get_Language(), GameLanguage::Japanese);

    // The other direction: a switch made in the localization is passed on to the manager, which
    // stores it. Repeating the same language below must not write the file again.
    localization->SetLanguage(static_cast<int32_t>(GameLanguage::ChineseTraditional));
    EXPECT_EQ(Stored("language"), "ChineseTraditional");
    EXPECT_EQ(restarted->get_Language(), GameLanguage::ChineseTraditional);
    const int32_t before = WritesOf("prefs.json");
    localization->SetLanguage(static_cast<int32_t>(GameLanguage::ChineseTraditional));
    EXPECT_EQ(WritesOf("prefs.json"), before);
}

TEST_F(SavePreferencesTest, TheInterfaceStartsInTheSystemsLanguage) {
    // Chinese without a stated script counts as simplified. Japanese gives English although the
    // game has a Japanese text, so it has to be chosen by the player or come from the store.
    const std::pair<engine::SystemLanguage, GameLanguage> cases[] = {
        {engine::SystemLanguage::Chinese, GameLanguage::ChineseSimplified},
        {engine::SystemLanguage::ChineseSimplified, GameLanguage::ChineseSimplified},
        {engine::SystemLanguage::ChineseTraditional, GameLanguage::ChineseTraditional},
        {engine::SystemLanguage::Japanese, GameLanguage::English},
        {engine::SystemLanguage::Unknown, GameLanguage::English},
    };
    for (const auto& [system, expected] : cases) {
        // Has to be set before the component is added, because the language is picked while it
        // wakes.
        engine::Application::set_systemLanguage(system);
        const engine::Ref<Localization> woken =
            engine::GameObject::Create("Texts")->AddComponent<Localization>();
        EXPECT_EQ(woken->Language, static_cast<int32_t>(expected)) << engine::EnumName(system);
    }
}

TEST_F(SavePreferencesTest, StoredNumbersDoNotFollowTheLocale) {
    RunFrame();
    testkit::InEveryLocale([this](const char* locale) {
        SCOPED_TRACE(locale);
        // In a locale with a decimal comma, formatting that followed it would store "0,35". The
        // 1.5 also shows that a volume above 1 is neither cut when set nor when loaded.
        save->set_SfxVolume(0.35f);
        save->set_MusicVolume(1.5f);
        EXPECT_EQ(Stored("sfxVolume"), "0.35");
        EXPECT_EQ(Stored("musicVolume"), "1.5");
        const engine::Ref<SaveManager> restarted = Restart();
        EXPECT_EQ(restarted->get_SfxVolume(), 0.35f);
        EXPECT_EQ(restarted->get_MusicVolume(), 1.5f);
    });
    // No warning means that the restarted managers could parse each number they had stored, in
    // every locale tried.
    EXPECT_EQ(world().get_log().Count(engine::LogType::Warning, "SaveManager"), 0);
}

TEST_F(SavePreferencesTest, NoLevelStepsIsAConfigurationErrorBeforeLanguageAndResolution) {
    RunFrame();
    SecurePrefs::SetString("resolutionIndex", "2", Password());
    SecurePrefs::SetString("language", "Japanese", Password());
    const engine::Ref<SaveManager> broken = Restart();
    // The steps are cleared after the manager has woken but before its first frame, so it is Start
    // that finds them empty.
    broken->levelSteps.clear();
    RunFrame();
    // The exception ends up in the log and does not leave RunFrame. Start stops there, so the
    // stored index 2 and the stored Japanese are never applied.
    EXPECT_EQ(
        world().get_log().Expect(engine::LogType::Exception, "SaveManager::Start: \"levelSteps\" is empty"),
        1);
    EXPECT_EQ(broken->get_ResolutionIndex(), -1);
    EXPECT_EQ(localization->Language, static_cast<int32_t>(GameLanguage::English));
}

}  // namespace
}  // namespace game::test
