// The game database's data file read, its record lookups and the loading-tip choice.
#include "game/data/GameDatabase.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Path.h"
#include "engine/system/Application.h"
#include "engine/system/Debug.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/SceneInstance.h"
#include "game/data/JsonNode.h"

namespace game {

namespace {

// Loads the game's data file and answers lookups in the record lists that content fills in. Awake
// publishes the instance and starts Load, which either downloads the text directly or has a worker
// read it and a completion store it. Both ways end by setting loaded, and the parsed tables are
// then reached through GetTableObject. The name lookups need only the record lists, not the file.
// Random picks draw from the shared FixedMath generator, so each one shifts the draws that follow.
template <typename Record>
const Record* FindByName(const std::vector<Record>& records, std::string_view name) {
    return CommonUtils::FindByNameInList(records, name);
}

template <typename T>
const T& RandomElement(const std::vector<T>& list) {
    const int32_t at = FixedMath::RandomInt(0, static_cast<int32_t>(list.size()));
    // An empty list has no valid index, so this raises before the element is touched. Callers that
    // must not raise test for empty first.
    engine::CheckIndex(at, static_cast<long long>(list.size()));
    return list[static_cast<size_t>(at)];
}

std::shared_ptr<JsonObject> ParseObject(const std::string& text) {
    // Text that parses to something other than an object, such as an array, gives null rather than
    // an error.
    return std::dynamic_pointer_cast<JsonObject>(JsonNode::Parse(text));
}

// What the worker hands the main thread.
struct ReadResult {
    // Stays false when the file does not exist, which the completion treats as no data and no
    // error.
    bool found = false;
    std::shared_ptr<JsonObject> data;
    // Non-empty when reading or parsing threw. The worker carries the error over as text, and the
    // completion logs it.
    std::string failure;
};

std::string Describe(const std::exception& error) {
    return std::string(engine::ExceptionTypeName(error)) + ": " + error.what();
}

}  // namespace

engine::Ref<GameDatabase> GameDatabase::Instance;

GameDatabase::GameDatabase() : levelNameA("waves"), levelNameB("boss"), levelNameC("arena") {}

void GameDatabase::Reflect(engine::Reflector<GameDatabase>& v) {
    v.field("unlockAll", &GameDatabase::unlockAll)
        .field("lootBlend", &GameDatabase::lootBlend)
        .field("spareCount", &GameDatabase::spareCount)
        .field("characters", &GameDatabase::characters)
        .field("spawnables", &GameDatabase::spawnables)
        .field("unlockables", &GameDatabase::unlockables)
        .field("displayObjects", &GameDatabase::displayObjects)
        .field("tips", &GameDatabase::tips)
        .field("defaultPreviewLevels", &GameDatabase::defaultPreviewLevels)
        .field("tipsByOrder", &GameDatabase::tipsByOrder)
        .field("tipRanges", &GameDatabase::tipRanges)
        .field("fallbackTipNames", &GameDatabase::fallbackTipNames)
        .field("reportCodes", &GameDatabase::reportCodes)
        .field("playerMarkerPrefab", &GameDatabase::playerMarkerPrefab);
    v.runtimeField("loaded", &GameDatabase::loaded)
        .runtimeField("levelNameA", &GameDatabase::levelNameA)
        .runtimeField("levelNameB", &GameDatabase::levelNameB)
        .runtimeField("levelNameC", &GameDatabase::levelNameC);
}

void GameDatabase::Awake() {
    PublishInstance(Instance, this, "game.GameDatabase");
    Load();
}

void GameDatabase::Load() {
    const std::string path =
        engine::Path::Combine(engine::Application::get_streamingAssetsPath(), kDataFileName);
    if (engine::Application::get_platform() == engine::RuntimePlatform::AssetDownloadPlayer) {
        // No worker is used on this platform: the download result is handled in place, so loaded
        // is already true when Load returns.
        const std::optional<std::string> text = CommonUtils::DownloadText(path);
        if (text.has_value()) {
            try {
                data = ParseObject(*text);
            } catch (const std::exception& error) {
                engine::Debug::LogError("GameDatabase::Load: \"" + path +
                                        "\" does not parse: " + Describe(error));
            }
        }
        // Set even when the download or the parse failed. It tells that the attempt has ended, not
        // that data holds something.
        loaded = true;
        return;
    }
    // The worker only reads and parses; the completion stores the result if the database still lives.
    const auto result = std::make_shared<ReadResult>();
    const engine::Ref<GameDatabase> self(this);
    MainThreadDispatcher::RunAsync(
        [path, result] {
            if (!engine::File::Exists(path)) {
                return;
            }
            result->found = true;
            try {
                result->data = ParseObject(engine::File::ReadAllText(path));
            } catch (const std::exception& error) {
                result->failure = Describe(error);
            }
        },
        [self, path, result](bool) {
            // The database may have been destroyed while the worker was reading; its members must
            // not be touched then.
            if (!self) {
                return;
            }
            if (!result->failure.empty()) {
                engine::Debug::LogError("GameDatabase::Load: \"" + path +
                                        "\" cannot be read: " + result->failure);
            } else if (result->found) {
                self->data = result->data;
            }
            // Set after data, so code that sees loaded also sees the outcome of the read.
            self->loaded = true;
        });
}

const CharacterRecord* GameDatabase::FindCharacter(std::string_view name) const {
    return FindByName(characters, name);
}

const UnlockableRecord* GameDatabase::FindUnlockable(std::string_view name) const {
    return FindByName(unlockables, name);
}

// True needs both a record and its requiresUnlock flag; a listed item without the flag counts as
// false. The unlockAll switch plays no part here.
bool GameDatabase::HasUnlockable(std::string_view name) const {
    const UnlockableRecord* record = FindUnlockable(name);
    return record != nullptr && record->requiresUnlock;
}

// A cost of 0 can mean that everything is unlocked, that the name is unknown, or that the record
// itself costs nothing.
float GameDatabase::GetUnlockableCost(std::string_view name) const {
    if (unlockAll) {
        return 0.0f;
    }
    const UnlockableRecord* record = FindUnlockable(name);
    return record == nullptr ? 0.0f : record->cost;
}

const SpawnableRecord* GameDatabase::FindRecord3(std::string_view name) const {
    return FindByName(spawnables, name);
}

engine::Ref<engine::GameObject> GameDatabase::GetRandomVariant(
    const engine::Ref<engine::GameObject>& prefab) const {
    for (const SpawnableRecord& record : spawnables) {
        // A matching record without variants does not end the search, so a later record for the
        // same prefab can still supply one. Null means that none did.
        if (record.prefab == prefab && !record.variants.empty()) {
            return RandomElement(record.variants);
        }
    }
    return nullptr;
}

const DisplayRecord* GameDatabase::FindRecord4(std::string_view name) const {
    return FindByName(displayObjects, name);
}

int32_t GameDatabase::GetRecord5Code(std::string_view name) const {
    const ReportCodeRecord* record = FindByName(reportCodes, name);
    return record == nullptr ? kNoReportCode : record->code;
}

const TipRecord* GameDatabase::FindTip(std::string_view name) const {
    return FindByName(tips, name);
}

// Tries pinned tips, then ranges, then the fallback list. A pinned order draws no random number,
// and if its name is unknown the result is null, with no move on to the ranges.
const TipRecord* GameDatabase::GetTip(int32_t order) const {
    for (const OrderedTip& pinned : tipsByOrder) {
        if (pinned.order == order) {
            return FindTip(pinned.tipName);
        }
    }
    for (const TipRangedOrderDisplay& range : tipRanges) {
        // Both ends are inclusive and the first fitting range wins: with 1 to 5 before 5 to 9,
        // order 5 uses the first. A range without keys is passed over.
        if (range.min <= order && order <= range.max && !range.tipKeys.empty()) {
            return FindTip(RandomElement(range.tipKeys));
        }
    }
    // Reached when nothing above fits; the fallback list must not be empty, or the pick raises.
    return FindTip(RandomElement(fallbackTipNames));
}

const std::string& GameDatabase::GetRandomPreviewLevel() const {
    return RandomElement(defaultPreviewLevels);
}

std::shared_ptr<JsonObject> GameDatabase::GetTableObject(std::string_view table) const {
    // Raises until a load has stored an object, and also after a load that ended without one, so
    // loaded alone does not make this call valid.
    engine::CheckNotNull(data, "GameDatabase.data");
    // An entry that is not a JSON object comes back as null, which callers have to check.
    return std::dynamic_pointer_cast<JsonObject>(data->Get(table));
}

}  // namespace game
