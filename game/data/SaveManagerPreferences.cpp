// The save manager's preferences: volumes, resolution, language, the option value, experience and
// level, kept through the secure preferences; start-up, and the level-up with its effects.
#include "game/data/SaveManager.h"

#include <algorithm>
#include <string>

#include "engine/base/EnumTable.h"
#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/render/Camera.h"
#include "engine/system/PlayerPrefs.h"
#include "engine/system/Screen.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SlowMotionController.h"
#include "game/data/SecurePrefs.h"
#include "game/objects/CameraShake.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"
#include "game/objects/UiEffectSpawner.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

// Only logs; replacing the stored text is left to LoadPreferenceText, which calls this first.
void WarnUnreadable(std::string_view key, std::string_view defaultText) {
    engine::Log::Write(engine::LogType::Warning,
                       "SaveManager::LoadPreferences: the stored \"" + std::string(key) +
                           "\" is unreadable; using and storing its default \"" + std::string(defaultText) +
                           "\"",
                       "");
}

}  // namespace

// Encrypts with the same cipherPassword that the loaders read with, so reads and writes must keep
// using one password.
void SaveManager::WritePreference(std::string_view key, std::string_view text) const {
    SecurePrefs::SetString(key, text, cipherPassword);
}

// Returns the stored text when parses accepts it, else the default. The default is returned
// unchecked and the callers parse it straight away, so defaultText must itself be readable as the
// wanted type.
std::string SaveManager::LoadPreferenceText(std::string_view key, std::string_view defaultText,
                                            bool (*parses)(std::string_view text)) const {
    std::string text = SecurePrefs::GetString(key, defaultText, cipherPassword);
    if (parses(text)) {
        return text;
    }
    WarnUnreadable(key, defaultText);
    // Overwriting the unreadable text means the next load finds the default and does not warn
    // again.
    WritePreference(key, defaultText);
    return std::string(defaultText);
}

// The text is parsed twice: the lambda only tests it and drops the number, then ParseInt32
// converts whatever LoadPreferenceText settled on. The lambda must stay without captures, because
// it is passed as a plain function pointer.
int32_t SaveManager::LoadIntPreference(std::string_view key, std::string_view defaultText) const {
    return engine::NumberText::ParseInt32(LoadPreferenceText(key, defaultText, [](std::string_view text) {
        int32_t value = 0;
        return engine::NumberText::TryParseInt32(text, value);
    }));
}

float SaveManager::LoadFloatPreference(std::string_view key, std::string_view defaultText) const {
    return engine::NumberText::ParseFloat(LoadPreferenceText(key, defaultText, [](std::string_view text) {
        float value = 0.0f;
        return engine::NumberText::TryParseFloat(text, value);
    }));
}

// Fills the fields directly instead of through the setters, so the volumes are not passed to the
// sound players here. Language and resolution are read later, by Start.
void SaveManager::LoadPreferences() {
    optionValue = LoadIntPreference(SaveKeys::optionPreference, "0");
    // Writes the value back even when it was readable, so the key exists after the first load. The
    // other preferences are written here only when their text was unreadable.
    WritePreference(SaveKeys::optionPreference, engine::NumberText::Format(optionValue));
    sfxVolume = LoadFloatPreference(SaveKeys::sfxVolumePreference, kDefaultSfxVolume);
    musicVolume = LoadFloatPreference(SaveKeys::musicVolumePreference, kDefaultMusicVolume);
    experience = LoadIntPreference(SaveKeys::experiencePreference, "0");
    level = LoadIntPreference(SaveKeys::levelPreference, "1");
    // -1 is the full-screen index. With it already set, a later SetResolutionIndex that also
    // arrives at -1 returns without touching the screen.
    if (engine::Screen::get_fullScreen()) {
        resolutionIndex = -1;
    }
}

// Turns the per-level steps into running totals, which AddExperience compares with. Steps of 100,
// 200 and 300 give thresholds 100, 300 and 600, a maxExperience of 600 and a maxLevel of 4.
void SaveManager::Start() {
    // Without a step, back() below would be called on an empty vector, which is undefined.
    if (levelSteps.empty()) {
        throw engine::InvalidOperationError(
            "SaveManager::Start: \"levelSteps\" is empty; the experience levels need at least one step");
    }
    // Cleared first so that a second call rebuilds the totals instead of appending to them.
    levelThresholds.clear();
    int32_t sum = 0;
    for (const int32_t step : levelSteps) {
        sum += step;
        levelThresholds.push_back(sum);
    }
    maxExperience = levelThresholds.back();
    // Level 1 costs no step, hence one level more than there are steps.
    maxLevel = static_cast<int32_t>(levelSteps.size()) + 1;
    LoadLanguagePreference();
    // The stored index may come from another display; SetResolutionIndex maps one that is no
    // longer offered to full screen.
    SetResolutionIndex(LoadIntPreference(SaveKeys::resolutionPreference, kDefaultResolution));
}

// With no stored choice, both the language field and the localisation are left as they are.
void SaveManager::LoadLanguagePreference() {
    if (!SecurePrefs::HasKey(SaveKeys::languagePreference)) {
        return;
    }
    const std::string stored = SecurePrefs::GetString(SaveKeys::languagePreference, cipherPassword);
    GameLanguage parsed{};
    if (!engine::EnumTryParseName(stored, parsed)) {
        // A language never chosen is the localisation's own default, so the unreadable choice goes.
        engine::Log::Write(engine::LogType::Warning,
                           "SaveManager::Start: the stored \"" + std::string(SaveKeys::languagePreference) +
                               "\" is unreadable; removed, the interface keeps its default language",
                           "");
        // PlayerPrefs is addressed directly here, so the key must first be turned into the form
        // SecurePrefs stores it under.
        engine::PlayerPrefs::DeleteKey(SecurePrefs::StoredKey(SaveKeys::languagePreference));
        return;
    }
    language = parsed;
    Localization::Instance->SetLanguage(static_cast<int32_t>(parsed));
}

// Both sound players get the value as well as the preference, so a change takes effect at once.
// The value is not clamped here.
void SaveManager::set_SfxVolume(float value) {
    sfxVolume = value;
    SoundPlayer::Instance->SetSfxVolume(value);
    FmodSoundPlayer::Instance->SetSfxVolume(value);
    WritePreference(SaveKeys::sfxVolumePreference, engine::NumberText::FormatG7(value));
}

void SaveManager::set_MusicVolume(float value) {
    musicVolume = value;
    SoundPlayer::Instance->SetMusicVolume(value);
    FmodSoundPlayer::Instance->SetMusicVolume(value);
    WritePreference(SaveKeys::musicVolumePreference, engine::NumberText::FormatG7(value));
}

// An index within the offered list selects a window of that size; anything else becomes -1, full
// screen. With five resolutions, 3 is kept, while 5 and -2 both become -1. The corrected index is
// stored, not the requested one.
void SaveManager::SetResolutionIndex(int32_t requested) {
    const std::vector<engine::Resolution>& offered = engine::Screen::get_resolutions();
    int32_t index = -1;
    if (requested >= 0 && requested < static_cast<int32_t>(offered.size())) {
        index = requested;
    }
    // An unchanged index causes neither a screen change nor a write.
    if (index == resolutionIndex) {
        return;
    }
    // The current resolution remains the choice when the list is empty, a case in which the index
    // can only be -1.
    engine::Resolution chosen = engine::Screen::get_currentResolution();
    bool fullScreen = false;
    if (index == -1) {
        if (!offered.empty()) {
            chosen = offered.back();
        }
        fullScreen = true;
    } else {
        chosen = offered[static_cast<size_t>(index)];
    }
    engine::Screen::SetResolution(chosen.width, chosen.height, fullScreen);
    resolutionIndex = index;
    WritePreference(SaveKeys::resolutionPreference, engine::NumberText::Format(index));
}

// Stores the enumerator's name, not its number, so renaming an enumerator makes old choices
// unreadable, and the next start removes them. The localisation is not switched here.
void SaveManager::set_Language(GameLanguage value) {
    language = value;
    WritePreference(SaveKeys::languagePreference, engine::EnumName(value));
}

void SaveManager::set_OptionValue(int32_t value) {
    optionValue = value;
    WritePreference(SaveKeys::optionPreference, engine::NumberText::Format(value));
}

// Stores the number as given; the cap and the level check belong to AddExperience.
void SaveManager::set_Experience(int32_t value) {
    experience = value;
    WritePreference(SaveKeys::experiencePreference, engine::NumberText::Format(value));
}

void SaveManager::set_Level(int32_t value) {
    level = value;
    WritePreference(SaveKeys::levelPreference, engine::NumberText::Format(value));
}

// With thresholds 100, 300 and 600, going from 250 to 350 experience passes index 1 and gives
// level 3. Start must have run, since it builds the thresholds and the cap.
void SaveManager::AddExperience(int32_t amount) {
    set_Experience(experience + amount);
    if (experience > maxExperience) {
        set_Experience(maxExperience);
    }
    int32_t newLevel = 0;
    for (size_t i = 0; i < levelThresholds.size(); ++i) {
        // The loop runs on to the last threshold reached, so a large gain skips levels with a
        // single LevelUp. Zero thresholds, from leading zero steps, grant nothing.
        if (levelThresholds[i] > 0 && levelThresholds[i] <= experience) {
            newLevel = static_cast<int32_t>(i) + 2;
        }
    }
    // The level only rises here; losing experience does not lower it.
    if (level < newLevel) {
        LevelUp(newLevel);
    }
}

void SaveManager::LevelUp(int32_t newLevel) {
    engine::Camera::get_main()->GetComponentInChildren<CameraShake>()->Shake(0.2f, 0.1f);
    ObjectUtil::GetSlowMotionFor(get_gameObject())->Push(2.0f, 0.0f);
    UiEffectSpawner::Instance->ShowNamedOnOverlay(kLevelUpEffect);
    // AddExperience cannot exceed maxLevel, as its last index plus 2 equals the step count plus 1;
    // the cap matters for other callers.
    set_Level(std::min(newLevel, maxLevel));
    GameRoot::Instance->ForEachPlayer(&SaveManager::RefreshPlayerHealthBar);
}

void SaveManager::RefreshPlayerHealthBar(int32_t playerIndex, const engine::Ref<Character>& character) {
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    const engine::Ref<HudPanel> hud = PanelManager::Instance->hudPanel;
    engine::CheckNotNull(hud, "PanelManager.hudPanel");
    hud->SetHealthFill(playerIndex, character->GetComponentInChildren<Vitals>()->MaxHealth);
}

}  // namespace game
