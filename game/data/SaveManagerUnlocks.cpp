// The save document's name lists and keyed records: unlocked and announced modes, unlocked, marked,
// pending and recorded names, the selected character, keyed texts and checkpoints.
#include "game/data/SaveManager.h"

#include <exception>

#include "engine/base/EnumTable.h"
#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "game/data/GameDatabase.h"
#include "game/input/PlayerSlotManager.h"
#include "game/online/SocialService.h"

namespace game {

namespace {

// Dereferences the instance directly, so the database has to exist before unlocks are queried or
// names added.
GameDatabase& Database() {
    return *GameDatabase::Instance;
}

// A restored coordinate can differ slightly from the saved one: 1.23456 is kept as 1.235.
std::string CoordinateText(float value) {
    return engine::NumberText::FormatFixed(value, 3);
}

}  // namespace

// Modes.

void SaveManager::UnlockMode(int32_t mode, bool alsoNew, bool save) {
    const std::string name = ModeName(mode);
    // AddOnce reports whether the name was new. A mode already unlocked ends here, so it is
    // neither announced a second time nor saved again.
    if (!AddOnce(SaveKeys::unlockedModes, name)) {
        return;
    }
    if (alsoNew) {
        Ensure<JsonArray>(Doc(), SaveKeys::newUnlockedModes)->Add(JsonNode::FromString(name));
    }
    if (save) {
        Save();
    }
}

bool SaveManager::IsModeUnlocked(int32_t mode) {
    // Answered before the document is looked at, so with unlockAll set every mode is open even
    // when no document is loaded.
    if (Database().unlockAll) {
        return true;
    }
    return document != nullptr &&
           Contains(*Ensure<JsonArray>(Doc(), SaveKeys::unlockedModes), ModeName(mode));
}

bool SaveManager::HasNewUnlockedMode() {
    return ListHasEntries(SaveKeys::newUnlockedModes);
}

// Returns the first announced mode but leaves it in the list, so the same mode comes back until
// RemoveNewUnlockedMode is called. Names that match no mode are dropped from the front until a
// known one turns up.
int32_t SaveManager::GetFirstNewUnlockedMode() {
    const std::shared_ptr<JsonArray> fresh = Find<JsonArray>(Doc(), SaveKeys::newUnlockedModes);
    while (fresh != nullptr && fresh->get_Count() > 0) {
        const std::string name = JsonNode::TextOf(fresh->Get(0)).value_or(std::string());
        // A failed parse passes through the empty catch blocks to the removal below, and the loop
        // then tries the next name.
        try {
            return static_cast<int32_t>(engine::EnumParse<GameMode>(name));
        } catch (const engine::ArgumentError&) {
        } catch (const engine::OverflowError&) {
        }
        // One unknown name would otherwise fail every announcement from now on.
        fresh->Remove(0);
        engine::Log::Write(engine::LogType::Warning,
                           "SaveManager::GetFirstNewUnlockedMode: \"" + name +
                               "\" names no mode; removed from the announcements",
                           "");
    }
    // Means that nothing is left to announce; callers must test for it before using the result as
    // a mode.
    return kCurrentMode;
}

// Takes out one matching entry and saves even if none matched; without a list it does nothing.
void SaveManager::RemoveNewUnlockedMode(int32_t mode) {
    if (const std::shared_ptr<JsonArray> fresh = Find<JsonArray>(Doc(), SaveKeys::newUnlockedModes)) {
        RemoveFirst(*fresh, ModeName(mode));
        Save();
    }
}

// Unlocked and marked names.

void SaveManager::AddUnlockedName(std::string_view name, bool save) {
    // The order of the tests matters: a name unknown to the database is not listed, and AddOnce
    // runs before save is tested, so the name is added even when saving is not wanted.
    if (Database().HasUnlockable(name) && AddOnce(SaveKeys::unlockedNames, name) && save) {
        Save();
    }
}

// Without a document the answer is false even under unlockAll, unlike IsModeUnlocked and
// IsNameMarked. A name the database does not list as unlockable needs no unlocking and counts as
// unlocked.
bool SaveManager::IsNameUnlocked(std::string_view name) {
    if (document == nullptr) {
        return false;
    }
    if (Database().unlockAll || !Database().HasUnlockable(name)) {
        return true;
    }
    return ListHolds(SaveKeys::unlockedNames, name);
}

// Null entries become empty strings, so the result has as many items as the stored list.
std::vector<std::string> SaveManager::GetUnlockedNames() {
    std::vector<std::string> names;
    if (const std::shared_ptr<JsonArray> unlocked = Find<JsonArray>(Doc(), SaveKeys::unlockedNames)) {
        for (const JsonNodePtr& item : *unlocked) {
            names.push_back(item == nullptr ? std::string() : item->get_Value());
        }
    }
    return names;
}

// Unlike AddUnlockedName, this takes names without asking the database.
void SaveManager::AddMarkedName(std::string_view name, bool save) {
    if (AddOnce(SaveKeys::markedNames, name) && save) {
        Save();
    }
}

bool SaveManager::IsNameMarked(std::string_view name) {
    if (Database().unlockAll) {
        return true;
    }
    if (document == nullptr) {
        return false;
    }
    return ListHolds(SaveKeys::markedNames, name);
}

// Looks at the list alone; unlockAll makes each name count as marked but does not change this
// answer.
bool SaveManager::HasMarkedNames() {
    return ListHasEntries(SaveKeys::markedNames);
}

// Pending and recorded names.

void SaveManager::AddPendingName(std::string_view name) {
    // A plain Add, so a name can be pending several times, and each RemovePendingName call takes
    // out one of them. The document is not saved here.
    Ensure<JsonArray>(Doc(), SaveKeys::pendingNames)->Add(JsonNode::FromString(std::string(name)));
}

bool SaveManager::HasPendingName() {
    return ListHasEntries(SaveKeys::pendingNames);
}

// Reads the oldest entry without removing it; the caller passes the name to RemovePendingName once
// it is dealt with.
std::string SaveManager::GetFirstPendingName() {
    const std::shared_ptr<JsonArray> pending = Find<JsonArray>(Doc(), SaveKeys::pendingNames);
    return pending == nullptr ? std::string() : JsonNode::TextOf(pending->Get(0)).value_or(std::string());
}

void SaveManager::RemovePendingName(std::string_view name) {
    if (const std::shared_ptr<JsonArray> pending = Find<JsonArray>(Doc(), SaveKeys::pendingNames)) {
        RemoveFirst(*pending, name);
        Save();
    }
}

void SaveManager::AddRecordedName(std::string_view name) {
    // Lets the achievement call through only the first time a name is recorded.
    if (!AddOnce(SaveKeys::recordedNames, name)) {
        return;
    }
    engine::CheckNotNull(SocialService::Instance, "SocialService::Instance");
    // The achievement's identifier is the prefix plus the recorded name, so changing either one
    // addresses a different achievement.
    SocialService::Instance->UnlockAchievement(recordedNamePrefix + std::string(name));
    Save();
}

bool SaveManager::IsNameRecorded(std::string_view name) {
    return ListHolds(SaveKeys::recordedNames, name);
}

// The selected character and the second name.

void SaveManager::SetSelectedCharacterName(std::string_view name, bool save) {
    SetText(Doc(), SaveKeys::selectedCharacter, std::string(name));
    // The rosters change together with the document, whether or not the choice is saved now.
    PlayerSlotManager::Instance->SetAllRosters(name);
    if (save) {
        Save();
    }
}

std::string SaveManager::GetSelectedCharacterName() {
    return Doc().Get(SaveKeys::selectedCharacter)->get_Value();
}

// Tells a choice never made from a stored one, which the text from GetSelectedCharacterName alone
// may not show.
bool SaveManager::HasSelectedCharacterName() {
    return !JsonNode::IsNull(Doc().Get(SaveKeys::selectedCharacter));
}

void SaveManager::SetSavedName2(std::string_view name) {
    SetText(Doc(), SaveKeys::secondName, std::string(name));
}

std::string SaveManager::GetSavedName2() {
    return Doc().Get(SaveKeys::secondName)->get_Value();
}

// Keyed texts.

void SaveManager::SetSavedString(std::string_view key, std::string_view value) {
    // SetSavedString and SetSavedString2 write to separate objects, so the same key can hold a
    // different text in each. This one leaves saving to the caller, while the other saves at once.
    SetText(*Ensure<JsonObject>(Doc(), SaveKeys::variantByKey), key, std::string(value));
}

// A missing key and a stored empty text give the same result.
std::string SaveManager::GetSavedString(std::string_view key) {
    const JsonNodePtr value = Child(Doc().Get(SaveKeys::variantByKey), key);
    return value == nullptr ? std::string() : value->get_Value();
}

void SaveManager::SetSavedString2(std::string_view key, std::string_view value) {
    SetText(*Ensure<JsonObject>(Doc(), SaveKeys::countByKey), key, std::string(value));
    Save();
}

std::string SaveManager::GetSavedString2(std::string_view key) {
    const JsonNodePtr value = Child(Doc().Get(SaveKeys::countByKey), key);
    return value == nullptr ? std::string() : value->get_Value();
}

// Checkpoints.

void SaveManager::SetSavedPlacement(std::string_view key, const PlacementRecord& record) {
    // A fresh object is filled and then set under the key, so an earlier checkpoint is replaced
    // whole and none of its fields linger. Saving is left to the caller.
    const std::shared_ptr<JsonObject> placement = JsonObject::New();
    SetText(*placement, SaveKeys::posX, CoordinateText(record.position.x));
    SetText(*placement, SaveKeys::posY, CoordinateText(record.position.y));
    SetText(*placement, SaveKeys::posZ, CoordinateText(record.position.z));
    SetText(*placement, SaveKeys::markerName, record.checkpointName);
    SetText(*placement, SaveKeys::variantName, record.variantName);
    Ensure<JsonObject>(Doc(), SaveKeys::checkpoints)->Set(key, placement);
}

// Each lookup depends on the one before, and a missing document, checkpoint list or key ends in
// nullopt. Nothing is created on the way, so asking does not change the document.
std::optional<PlacementRecord> SaveManager::GetSavedPlacement(std::string_view key) {
    const std::shared_ptr<JsonObject> checkpoints =
        document == nullptr ? nullptr : Find<JsonObject>(*document, SaveKeys::checkpoints);
    const std::shared_ptr<JsonObject> placement =
        checkpoints == nullptr ? nullptr : Find<JsonObject>(*checkpoints, key);
    if (placement == nullptr) {
        return std::nullopt;
    }
    PlacementRecord record;
    record.position.x = placement->Get(SaveKeys::posX)->get_AsFloat();
    record.position.y = placement->Get(SaveKeys::posY)->get_AsFloat();
    record.position.z = placement->Get(SaveKeys::posZ)->get_AsFloat();
    record.checkpointName = placement->Get(SaveKeys::markerName)->get_Value();
    record.variantName = placement->Get(SaveKeys::variantName)->get_Value();
    return record;
}

// Changes the document only; the removal is not saved until a later Save. Without a checkpoint
// list there is nothing to do.
void SaveManager::RemoveSavedPlacement(std::string_view key) {
    if (const std::shared_ptr<JsonObject> checkpoints = Find<JsonObject>(Doc(), SaveKeys::checkpoints)) {
        checkpoints->Remove(key);
    }
}

}  // namespace game
