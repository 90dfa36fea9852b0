// SaveManager: what the game keeps between runs: the save slots with the open slot's document, and the
// device-wide preferences.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "game/data/GameMode.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonObject.h"
#include "game/data/PlacementRecord.h"
#include "game/ui/Localization.h"

namespace game {

class Character;

/// The outcome of one play of a level, as the slot keeps it and the results screen shows it.
struct LevelResult {
    std::string levelName;
    float seconds = 0.0f;
    float meterScore = 0.0f;
    int32_t deaths = 0;
    float damageTaken = 0.0f;
};

/// The key texts of the save document and of the preferences. Frozen: stored slots and preferences hold
/// them.
struct SaveKeys {
    static constexpr std::string_view unlockedModes = "unlockedModes";
    static constexpr std::string_view spareSection = "spareSection";
    static constexpr std::string_view levelResults = "levelResults";
    static constexpr std::string_view lastOpened = "lastOpened";
    static constexpr std::string_view totalTime = "totalTime";
    static constexpr std::string_view currentLevel = "currentLevel";
    static constexpr std::string_view variantByKey = "variantByKey";
    static constexpr std::string_view tipCounter = "tipCounter";
    static constexpr std::string_view mode = "mode";
    static constexpr std::string_view checkpoints = "checkpoints";
    static constexpr std::string_view newUnlockedModes = "newUnlockedModes";
    static constexpr std::string_view pendingNames = "pendingNames";
    static constexpr std::string_view unlockedNames = "unlockedNames";
    static constexpr std::string_view markedNames = "markedNames";
    static constexpr std::string_view selectedCharacter = "selectedCharacter";
    static constexpr std::string_view secondName = "secondName";
    static constexpr std::string_view currency = "currency";
    static constexpr std::string_view recordedNames = "recordedNames";
    static constexpr std::string_view countByKey = "countByKey";
    // Inside `levelResults`.
    static constexpr std::string_view lastPlayed = "lastPlayed";
    static constexpr std::string_view levelName = "levelName";
    static constexpr std::string_view seconds = "seconds";
    static constexpr std::string_view meterScore = "meterScore";
    static constexpr std::string_view deaths = "deaths";
    static constexpr std::string_view damageTaken = "damageTaken";
    static constexpr std::string_view bestScore = "bestScore";
    static constexpr std::string_view completed = "completed";
    // Inside a checkpoint.
    static constexpr std::string_view posX = "posX";
    static constexpr std::string_view posY = "posY";
    static constexpr std::string_view posZ = "posZ";
    static constexpr std::string_view markerName = "markerName";
    static constexpr std::string_view variantName = "variantName";
    // Preferences.
    static constexpr std::string_view optionPreference = "optionValue";
    static constexpr std::string_view sfxVolumePreference = "sfxVolume";
    static constexpr std::string_view musicVolumePreference = "musicVolume";
    static constexpr std::string_view resolutionPreference = "resolutionIndex";
    static constexpr std::string_view languagePreference = "language";
    static constexpr std::string_view experiencePreference = "experience";
    static constexpr std::string_view levelPreference = "level";
};

/// A component of the main scene; `Instance` is set when it wakes, which also loads the preferences.
/// At most one slot is open; every progress query works on its document in memory, which reaches the
/// slot file (the document's text form encrypted with `StringCipher` under the cipher setting) only
/// through `Save`. Preferences are written through `SecurePrefs` on every change. Slot files and
/// preferences are replaced atomically: a failed write leaves the previous file. Main thread only;
/// file work blocks.
class SaveManager : public engine::MonoBehaviour {
    ENGINE_TYPE(SaveManager, engine::MonoBehaviour, "Data.SaveManager")

public:
    static engine::Ref<SaveManager> Instance;
    /// The slot file name is this prefix and the slot number; the cloud copy has the same name.
    static constexpr std::string_view kSlotFilePrefix = "slot";
    /// An unreadable slot file is kept as "<file><suffix>" ("<file><suffix>.2" ... for later ones).
    static constexpr std::string_view kUnreadableSuffix = ".unreadable";
    static constexpr int32_t kKeptUnreadableFiles = 10;
    /// The mode argument that stands for the current mode; also the "no mode" answer.
    static constexpr int32_t kCurrentMode = 3;
    /// Default texts of the preferences never stored.
    static constexpr std::string_view kDefaultSfxVolume = "1";
    static constexpr std::string_view kDefaultMusicVolume = "0.8";
    static constexpr std::string_view kDefaultResolution = "-1";
    /// The overlay effect a level-up shows.
    static constexpr std::string_view kLevelUpEffect = "LevelUp";

    SaveManager();

    /// The password of the slot files and preferences: the cipher setting the host loaded.
    std::string cipherPassword;
    /// The open slot; -1 while none is.
    int32_t currentSlot = -1;
    /// The open slot's document (always an object); null while no slot is open.
    std::shared_ptr<JsonObject> document;
    int32_t optionValue = 0;
    float sfxVolume = 1.0f;
    float musicVolume = 0.8f;
    /// Index into the screen's resolutions; -1 = the last (highest) one, full screen.
    int32_t resolutionIndex = -1;
    GameLanguage language = GameLanguage::English;
    int32_t experience = 0;
    int32_t level = 1;
    /// Put before a recorded name when it is reported as an achievement.
    std::string recordedNamePrefix = "collect_";
    /// Experience needed for each level step, in order; at least one.
    std::vector<int32_t> levelSteps;
    /// Built at start: entry i is the sum of steps 0..i.
    std::vector<int32_t> levelThresholds;
    int32_t maxExperience = 0;
    int32_t maxLevel = 1;
    /// The starting character, unlocked when a slot opens (when the database lists it as an unlockable).
    std::string startName;
    /// Damage factor per game mode, added to hits on players outside the online and special modes.
    std::vector<float> ModeDamageFactors;

    static void Reflect(engine::Reflector<SaveManager>& v);

    /// Publishes the instance, then `LoadPreferences`.
    void Awake() override;
    /// Builds the experience tables, then applies the stored language and resolution. An empty
    /// `levelSteps` raises `InvalidOperationError` before either is applied.
    void Start() override;

    // Save slots.

    /// Makes `slot` current, then `Save`. Meant for a closed slot: with a document open it writes that
    /// document under the new number (development builds flag it with an assertion).
    void SetCurrentSlotAndSave(int32_t slot);
    /// Nothing while no slot is current. Otherwise writes the document (a fresh one first when none is
    /// open: mode 0 unlocked, an empty spare section and no level results) to the slot file, then to the
    /// cloud when the social service offers it. A failed write raises `IOError` and keeps the previous
    /// file. Needs the social service.
    void Save();
    /// Opens `slot` for play: reads its document (`LoadDocument`; a missing file raises
    /// `FileNotFoundError` and leaves the open slot as it was), stamps `lastOpened` with the local time,
    /// gives every roster the selected character and unlocks the start name. Does not save. Needs the
    /// social service, the player slots and the game database.
    void NewGame(int32_t slot);
    /// Closes the slot without writing.
    void UnloadSlot();
    /// The document of `slot` without opening it: the cloud copy when the social service offers one and
    /// it is not empty, else the slot file (`FileNotFoundError` when missing). Content that does not
    /// decrypt, does not parse (a cut-off text included) or holds no JSON object gives a new empty
    /// object; such a file is first moved aside (`kUnreadableSuffix`) with one warning, so the next save
    /// cannot overwrite it. Needs the social service.
    std::shared_ptr<JsonObject> LoadDocument(int32_t slot);
    /// The slot file: the persistent-data folder joined with the prefix and the number.
    static std::string GetSlotPath(int32_t slot);
    static std::string GetSlotCloudName(int32_t slot);
    /// The cloud's answer when the social service offers cloud storage (the file is not consulted then),
    /// else whether the slot file exists. Needs the social service.
    static bool SlotExists(int32_t slot);
    /// Deletes the slot file (a missing one is fine), then the cloud copy when there is cloud storage.
    /// The open document stays. Needs the social service.
    static void DeleteSlot(int32_t slot);
    /// The slot's total play time in seconds (0 when it has none), read through `LoadDocument`.
    float GetSlotTotalTime(int32_t slot);
    /// The slot's `lastOpened` text, none when it has none, read through `LoadDocument`.
    std::optional<std::string> GetSlotTimestamp(int32_t slot);

    // Level results and progress counters. Reading an absent number inserts a 0 leaf; operations that do
    // not name the closed-slot case raise `NullReferenceError` without an open slot.

    /// Sets the current level and makes sure it has a result entry in the current mode.
    void SetCurrentLevel(std::string_view levelName);
    /// "" without an open slot or a current level.
    std::string GetCurrentLevel();
    /// Creates the level's entry and its entry for `mode` (3: the current mode) when missing.
    void EnsureLevelResultEntry(std::string_view levelName, int32_t mode);
    /// Whether the level was ever entered in `mode` (3: the current mode); false without an open slot.
    bool HasLevelResult(std::string_view levelName, int32_t mode);
    /// Whether the level was finished in the current mode.
    bool IsLevelCompleted(std::string_view levelName);
    /// Records a finished play of `result.levelName` in the current mode: one currency point (saved) for
    /// the first completion of the last level of a group, the best score (never below 0 for a first
    /// result), the completion flag and the last-played record. Does not save otherwise. Needs the level
    /// manager.
    void RecordLevelResult(const LevelResult& result);
    /// 10 x meter score - seconds - 20 x deaths - damage taken, in floats: what `RecordLevelResult`
    /// stores and the results screen shows.
    static float ComputeLevelScore(const LevelResult& result);
    /// The last-played record (absent values read as "" and 0, inserted as leaves).
    LevelResult GetLastResult();
    /// "" when there is no last-played record.
    std::string GetLastPlayedLevelName();
    void SetModeIndex(int32_t mode);
    /// 0 when absent.
    int32_t GetModeIndex();
    void AddToTotalTime(float seconds);
    /// 0 without an open slot or a total.
    float GetTotalTime();
    void SetTipCounter(int32_t value);
    int32_t GetTipCounter();
    /// Adds `amount` to the currency (never below 0), then saves.
    void AddCurrency(int32_t amount);
    /// Whether the currency is present and above 0.
    bool HasCurrency();

    // Unlocks, name lists, keyed texts and checkpoints. Names compare exactly (case-sensitive).

    /// Unlocks `mode` (its member name); when it already is, nothing else happens. `alsoNew` queues it
    /// for the announcement; `save` saves.
    void UnlockMode(int32_t mode, bool alsoNew, bool save);
    /// True with the database's unlock-all flag; false without an open slot; else whether it is unlocked.
    bool IsModeUnlocked(int32_t mode);
    bool HasNewUnlockedMode();
    /// The first mode waiting for its announcement, 3 when none. An entry that names no mode is removed
    /// with one warning and the next one is taken.
    int32_t GetFirstNewUnlockedMode();
    /// Removes the first announcement of `mode` (if any) and saves, when the list exists.
    void RemoveNewUnlockedMode(int32_t mode);
    /// Stores `name` as unlocked, only when the database says it needs unlocking and it is not stored yet;
    /// `save` saves then.
    void AddUnlockedName(std::string_view name, bool save);
    /// False without an open slot; true with the unlock-all flag or for a name that needs no unlocking;
    /// else whether it is stored.
    bool IsNameUnlocked(std::string_view name);
    /// A copy of the unlocked names in order; empty when none.
    std::vector<std::string> GetUnlockedNames();
    void AddMarkedName(std::string_view name, bool save);
    /// True with the unlock-all flag; false without an open slot or marks; else whether it is marked.
    bool IsNameMarked(std::string_view name);
    bool HasMarkedNames();
    /// Appends `name` to the announcements (duplicates kept); does not save.
    void AddPendingName(std::string_view name);
    bool HasPendingName();
    /// "" when there is none.
    std::string GetFirstPendingName();
    /// Removes the first announcement equal to `name` (if any) and saves, when the list exists.
    void RemovePendingName(std::string_view name);
    /// Records `name` once: reports `recordedNamePrefix` + `name` as an achievement, then saves. A name
    /// already recorded changes and reports nothing.
    void AddRecordedName(std::string_view name);
    bool IsNameRecorded(std::string_view name);
    /// Stores the selected character and gives it to every roster; `save` saves.
    void SetSelectedCharacterName(std::string_view name, bool save);
    /// "" when none is stored.
    std::string GetSelectedCharacterName();
    bool HasSelectedCharacterName();
    void SetSavedName2(std::string_view name);
    std::string GetSavedName2();
    /// Keyed texts of `variantByKey`; not saved.
    void SetSavedString(std::string_view key, std::string_view value);
    /// "" when the section or the key is absent.
    std::string GetSavedString(std::string_view key);
    /// Keyed texts of `countByKey`; saved at once.
    void SetSavedString2(std::string_view key, std::string_view value);
    std::string GetSavedString2(std::string_view key);
    /// Stores the checkpoint under `key`, replacing an older one; not saved.
    void SetSavedPlacement(std::string_view key, const PlacementRecord& record);
    /// None without an open slot, checkpoints or `key`.
    std::optional<PlacementRecord> GetSavedPlacement(std::string_view key);
    void RemoveSavedPlacement(std::string_view key);

    // Preferences.

    float get_SfxVolume() const noexcept { return sfxVolume; }
    /// Stores the volume, pushes it to both sound players and writes it. Needs both players.
    void set_SfxVolume(float value);
    float get_MusicVolume() const noexcept { return musicVolume; }
    /// Stores the volume, pushes it to both sound players and writes it. Needs both players.
    void set_MusicVolume(float value);
    int32_t get_ResolutionIndex() const noexcept { return resolutionIndex; }
    /// An index below 0 or past the screen's resolutions is -1 (the last one, full screen). The current
    /// index changes nothing; another one is asked of the screen (from the next frame) and written.
    void SetResolutionIndex(int32_t requested);
    GameLanguage get_Language() const noexcept { return language; }
    /// Stores and writes the language (by member name); it does not switch the interface.
    void set_Language(GameLanguage value);
    int32_t get_OptionValue() const noexcept { return optionValue; }
    void set_OptionValue(int32_t value);
    int32_t get_Experience() const noexcept { return experience; }
    void set_Experience(int32_t value);
    int32_t get_Level() const noexcept { return level; }
    void set_Level(int32_t value);
    /// Adds experience (at most `maxExperience`) and levels up when a higher level is reached.
    void AddExperience(int32_t amount);
    /// Shakes the main camera, holds the animated world for 2 s, shows the level-up effect, stores the level
    /// (at most `maxLevel`) and sizes every player's health bar. Needs the main camera's shake, the game
    /// root, the effect spawner and, with players, the HUD and their vitals.
    void LevelUp(int32_t newLevel);
    /// The HUD's health bar of `playerIndex` sized from the maximum health of the character's vitals.
    static void RefreshPlayerHealthBar(int32_t playerIndex, const engine::Ref<Character>& character);
    /// Reads every preference; each one that does not parse takes its default, which is written back
    /// with one warning, and the others still load. Full screen means resolution index -1.
    void LoadPreferences();

private:
    JsonObject& Doc() const;
    /// The list or section (`Kind`) under `key` of `parent`: null when absent; a present entry of another
    /// kind raises `NullReferenceError` naming it.
    template <typename Kind>
    static std::shared_ptr<Kind> Find(JsonNode& parent, std::string_view key);
    /// The same, an empty one put there first when absent.
    template <typename Kind>
    static std::shared_ptr<Kind> Ensure(JsonNode& parent, std::string_view key);
    static bool Contains(const JsonArray& list, std::string_view name);
    static bool RemoveFirst(JsonArray& list, std::string_view name);
    /// Appends `name` to the document's list `key` (made when absent) unless it holds it; true when added.
    bool AddOnce(std::string_view key, std::string_view name);
    /// Whether the document's list `key` is present and holds `name`.
    bool ListHolds(std::string_view key, std::string_view name) const;
    /// Whether the document's list `key` is present and not empty.
    bool ListHasEntries(std::string_view key) const;
    static void SetText(JsonNode& parent, std::string_view key, std::string text);
    /// What `parent` holds under `key` (a pending node when absent); null when `parent` is null or a leaf.
    static JsonNodePtr Child(const JsonNodePtr& parent, std::string_view key);
    /// The entry of `levelName` in `mode` (3: current): created as objects when `create`, else null when
    /// absent.
    JsonNodePtr ModeResult(std::string_view levelName, int32_t mode, bool create);
    static std::string ModeName(int32_t mode);
    void KeepUnreadable(int32_t slot, bool fromCloud, const std::string& problem);

    void WritePreference(std::string_view key, std::string_view text) const;
    /// The stored text of `key` when `parses` accepts it; otherwise its default, written back with one
    /// warning.
    std::string LoadPreferenceText(std::string_view key, std::string_view defaultText,
                                   bool (*parses)(std::string_view text)) const;
    int32_t LoadIntPreference(std::string_view key, std::string_view defaultText) const;
    float LoadFloatPreference(std::string_view key, std::string_view defaultText) const;
    void LoadLanguagePreference();
};

}  // namespace game
