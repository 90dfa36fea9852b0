// GameDatabase: what exists in the game (characters, unlockables, spawnable units, display objects,
// report codes, loading tips, a few level names) and one JSON data file of named tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "game/data/JsonObject.h"

namespace game {

/// Records are configured on the component; lookups compare `name` exactly.
struct CharacterRecord {
    static constexpr const char* kRecordName = "CharacterRecord";
    std::string name;
    /// The character a player's roster adds under this name.
    engine::Ref<engine::GameObject> prefab;
    /// 1: unlocked by completing the final level of mode `mode`.
    int32_t unlockKind = 0;
    int32_t mode = 0;
    /// Never offered by the unlock notices.
    bool excluded = false;
    /// The notices offer it once the last played level's group index reaches this.
    int32_t requiredGroup = 0;
    static void Reflect(engine::Reflector<CharacterRecord>& v) {
        v.field("name", &CharacterRecord::name)
            .field("prefab", &CharacterRecord::prefab)
            .field("unlockKind", &CharacterRecord::unlockKind)
            .field("mode", &CharacterRecord::mode)
            .field("excluded", &CharacterRecord::excluded)
            .field("requiredGroup", &CharacterRecord::requiredGroup);
    }
};

struct UnlockableRecord {
    static constexpr const char* kRecordName = "UnlockableRecord";
    std::string name;
    bool requiresUnlock = false;
    /// The energy a move costs when played.
    float cost = 0.0f;
    /// Never offered by the unlock notices.
    bool excluded = false;
    /// The notices offer it once the last played level's group index reaches this.
    int32_t requiredGroup = 0;
    static void Reflect(engine::Reflector<UnlockableRecord>& v) {
        v.field("name", &UnlockableRecord::name)
            .field("requiresUnlock", &UnlockableRecord::requiresUnlock)
            .field("cost", &UnlockableRecord::cost)
            .field("excluded", &UnlockableRecord::excluded)
            .field("requiredGroup", &UnlockableRecord::requiredGroup);
    }
};

struct SpawnableRecord {
    static constexpr const char* kRecordName = "SpawnableRecord";
    std::string name;
    engine::Ref<engine::GameObject> prefab;
    std::vector<engine::Ref<engine::GameObject>> variants;
    static void Reflect(engine::Reflector<SpawnableRecord>& v) {
        v.field("name", &SpawnableRecord::name)
            .field("prefab", &SpawnableRecord::prefab)
            .field("variants", &SpawnableRecord::variants);
    }
};

struct DisplayRecord {
    static constexpr const char* kRecordName = "DisplayRecord";
    std::string name;
    static void Reflect(engine::Reflector<DisplayRecord>& v) { v.field("name", &DisplayRecord::name); }
};

/// A loading tip; `name` is also its text key.
struct TipRecord {
    static constexpr const char* kRecordName = "TipRecord";
    std::string name;
    std::vector<std::string> previewLevels;
    static void Reflect(engine::Reflector<TipRecord>& v) {
        v.field("name", &TipRecord::name).field("previewLevels", &TipRecord::previewLevels);
    }
};

struct ReportCodeRecord {
    static constexpr const char* kRecordName = "ReportCodeRecord";
    std::string name;
    int32_t code = 0;
    static void Reflect(engine::Reflector<ReportCodeRecord>& v) {
        v.field("name", &ReportCodeRecord::name).field("code", &ReportCodeRecord::code);
    }
};

/// A tip pinned to one loading-screen count.
struct OrderedTip {
    static constexpr const char* kRecordName = "OrderedTip";
    int32_t order = 0;
    std::string tipName;
    static void Reflect(engine::Reflector<OrderedTip>& v) {
        v.field("order", &OrderedTip::order).field("tipName", &OrderedTip::tipName);
    }
};

/// Tips for the loading-screen counts from `min` to `max`, both included.
struct TipRangedOrderDisplay {
    static constexpr const char* kRecordName = "TipRangedOrderDisplay";
    int32_t min = 0;
    int32_t max = 0;
    std::vector<std::string> tipKeys;
    static void Reflect(engine::Reflector<TipRangedOrderDisplay>& v) {
        v.field("min", &TipRangedOrderDisplay::min)
            .field("max", &TipRangedOrderDisplay::max)
            .field("tipKeys", &TipRangedOrderDisplay::tipKeys);
    }
};

/// A component of the game scene; `Instance` is set when it wakes, which also starts reading the data
/// file. Random choices draw from the simulation's generator. Main thread only.
class GameDatabase : public engine::MonoBehaviour {
    ENGINE_TYPE(GameDatabase, engine::MonoBehaviour, "Data.GameDatabase")

public:
    static engine::Ref<GameDatabase> Instance;
    /// The data file, in the streaming-assets folder.
    static constexpr const char* kDataFileName = "gamedata.json";
    /// The code of `GetRecord5Code` for a name without a record: no report.
    static constexpr int32_t kNoReportCode = 11;

    GameDatabase();

    /// Every mode, name and mark counts as unlocked and every unlockable costs 0.
    bool unlockAll = false;
    float lootBlend = 0.66f;
    int32_t spareCount = 6;
    std::vector<CharacterRecord> characters;
    std::vector<SpawnableRecord> spawnables;
    std::vector<UnlockableRecord> unlockables;
    std::vector<DisplayRecord> displayObjects;
    std::vector<TipRecord> tips;
    std::vector<std::string> defaultPreviewLevels;
    std::vector<OrderedTip> tipsByOrder;
    std::vector<TipRangedOrderDisplay> tipRanges;
    std::vector<std::string> fallbackTipNames;
    /// The data file's object; null until it is read, and when it is missing or holds no object.
    std::shared_ptr<JsonObject> data;
    std::vector<ReportCodeRecord> reportCodes;
    /// Set once reading the data file has finished, with or without success.
    bool loaded = false;
    std::string levelNameA;
    std::string levelNameB;
    std::string levelNameC;
    /// The name marker shown over a player's character in online play (a `UiTextSetter` with a `Text`).
    engine::Ref<engine::GameObject> playerMarkerPrefab;

    static void Reflect(engine::Reflector<GameDatabase>& v);

    /// Publishes the instance and starts reading the data file: on the download platform at once
    /// through a blocking request, elsewhere on a worker, `loaded` being set by the completion. A file
    /// that cannot be read or parsed is logged and leaves `data` as it was.
    void Awake() override;

    const CharacterRecord* FindCharacter(std::string_view name) const;
    const UnlockableRecord* FindUnlockable(std::string_view name) const;
    /// The first unlockable's `requiresUnlock`; false without one.
    bool HasUnlockable(std::string_view name) const;
    /// 0 with `unlockAll`, else the first unlockable's cost, 0 without one.
    float GetUnlockableCost(std::string_view name) const;
    const SpawnableRecord* FindRecord3(std::string_view name) const;
    /// A random variant of the first spawnable whose prefab is `prefab` and that has variants; null
    /// when none has.
    engine::Ref<engine::GameObject> GetRandomVariant(const engine::Ref<engine::GameObject>& prefab) const;
    const DisplayRecord* FindRecord4(std::string_view name) const;
    /// The first report code record's code, `kNoReportCode` without one.
    int32_t GetRecord5Code(std::string_view name) const;
    const TipRecord* FindTip(std::string_view name) const;
    /// The tip for loading-screen count `order`: a pinned one (no draw), else a random one of the first
    /// range holding it that has keys, else a random fallback (an empty fallback list raises
    /// `IndexOutOfRangeError`). Null when the chosen name has no record.
    const TipRecord* GetTip(int32_t order) const;
    /// A random default preview level (an empty list raises `IndexOutOfRangeError`).
    const std::string& GetRandomPreviewLevel() const;
    /// data[table] when it is an object, else null. Raises `NullReferenceError` before the data is read.
    std::shared_ptr<JsonObject> GetTableObject(std::string_view table) const;

private:
    void Load();
};

}  // namespace game
