// The save manager's life, its document helpers and the save slots: files, cloud copies, opening, saving,
// probing and deleting.
#include "game/data/SaveManager.h"

#include <exception>
#include <type_traits>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/base/Path.h"
#include "engine/system/Application.h"
#include "engine/system/Debug.h"
#include "game/core/SceneInstance.h"
#include "game/data/CipherSettings.h"
#include "game/data/JsonText.h"
#include "game/data/StringCipher.h"
#include "game/input/PlayerSlotManager.h"
#include "game/online/SocialService.h"

namespace game {

namespace {

// Reads, writes, probes and deletes encrypted save slots, and gives the rest of the class helpers
// for lists and sections of the open document. NewGame sets currentSlot and document together and
// UnloadSlot clears both; changes in between stay in memory until Save encrypts the document.
// Saving writes the file before the cloud copy, while loading asks the cloud first and falls back
// to the file. LoadDocument leaves the open slot alone, so the probes can call it for any slot.
// The social service must exist before a slot is saved, loaded, probed or deleted.
SocialService& Social() {
    engine::CheckNotNull(SocialService::Instance, "SocialService::Instance");
    return *SocialService::Instance;
}

}  // namespace

engine::Ref<SaveManager> SaveManager::Instance;

// The password is copied once here, so the cipher setting must be loaded before the manager is
// constructed.
SaveManager::SaveManager() : cipherPassword(CipherSettings::get_Current().get_password()) {}

void SaveManager::Reflect(engine::Reflector<SaveManager>& v) {
    v.field("recordedNamePrefix", &SaveManager::recordedNamePrefix)
        .field("levelSteps", &SaveManager::levelSteps)
        .field("startName", &SaveManager::startName)
        .field("ModeDamageFactors", &SaveManager::ModeDamageFactors)
        .runtimeField("currentSlot", &SaveManager::currentSlot)
        .runtimeField("optionValue", &SaveManager::optionValue)
        .runtimeField("sfxVolume", &SaveManager::sfxVolume)
        .runtimeField("musicVolume", &SaveManager::musicVolume)
        .runtimeField("resolutionIndex", &SaveManager::resolutionIndex)
        .runtimeField("experience", &SaveManager::experience)
        .runtimeField("level", &SaveManager::level)
        .runtimeField("levelThresholds", &SaveManager::levelThresholds)
        .runtimeField("maxExperience", &SaveManager::maxExperience)
        .runtimeField("maxLevel", &SaveManager::maxLevel);
}

void SaveManager::Awake() {
    PublishInstance(Instance, this, "game.SaveManager");
    LoadPreferences();
}

// Document helpers.

JsonObject& SaveManager::Doc() const {
    engine::CheckNotNull(document, "SaveManager::document (no save slot is open)");
    return *document;
}

template <typename Kind>
std::shared_ptr<Kind> SaveManager::Find(JsonNode& parent, std::string_view key) {
    const JsonNodePtr node = parent.Get(key);
    // Get answers an absent key with a pending node, so a plain comparison with nullptr would not
    // detect it.
    if (JsonNode::IsNull(node)) {
        return nullptr;
    }
    std::shared_ptr<Kind> found = std::dynamic_pointer_cast<Kind>(node);
    if (found == nullptr) {
        throw engine::NullReferenceError("SaveManager: the save entry \"" + std::string(key) +
                                         "\" is not a " +
                                         (std::is_same_v<Kind, JsonArray> ? "list" : "section"));
    }
    return found;
}

// An entry of another kind raises an error through Find instead of being replaced by an empty one.
template <typename Kind>
std::shared_ptr<Kind> SaveManager::Ensure(JsonNode& parent, std::string_view key) {
    if (std::shared_ptr<Kind> found = Find<Kind>(parent, key)) {
        return found;
    }
    std::shared_ptr<Kind> made = Kind::New();
    parent.Set(key, made);
    return made;
}

// The templates are defined in this source file, so other source files can link only against the
// kinds instantiated here; a new kind needs its own line.
template std::shared_ptr<JsonArray> SaveManager::Find<JsonArray>(JsonNode&, std::string_view);
template std::shared_ptr<JsonObject> SaveManager::Find<JsonObject>(JsonNode&, std::string_view);
template std::shared_ptr<JsonArray> SaveManager::Ensure<JsonArray>(JsonNode&, std::string_view);
template std::shared_ptr<JsonObject> SaveManager::Ensure<JsonObject>(JsonNode&, std::string_view);

bool SaveManager::Contains(const JsonArray& list, std::string_view name) {
    for (const JsonNodePtr& item : list) {
        if (item != nullptr && item->get_Value() == name) {
            return true;
        }
    }
    return false;
}

bool SaveManager::RemoveFirst(JsonArray& list, std::string_view name) {
    for (int32_t i = 0; i < list.get_Count(); ++i) {
        const JsonNodePtr item = list.Get(i);
        if (item != nullptr && item->get_Value() == name) {
            // Returning right after the removal means the shifted indexes are never used, and
            // later duplicates stay in the list.
            list.Remove(i);
            return true;
        }
    }
    return false;
}

bool SaveManager::AddOnce(std::string_view key, std::string_view name) {
    const std::shared_ptr<JsonArray> list = Ensure<JsonArray>(Doc(), key);
    if (Contains(*list, name)) {
        return false;
    }
    list->Add(JsonNode::FromString(std::string(name)));
    return true;
}

bool SaveManager::ListHolds(std::string_view key, std::string_view name) const {
    // Uses Find rather than Ensure so that a query never adds an empty list to the document.
    const std::shared_ptr<JsonArray> list = Find<JsonArray>(Doc(), key);
    return list != nullptr && Contains(*list, name);
}

bool SaveManager::ListHasEntries(std::string_view key) const {
    const std::shared_ptr<JsonArray> list = Find<JsonArray>(Doc(), key);
    return list != nullptr && list->get_Count() > 0;
}

JsonNodePtr SaveManager::Child(const JsonNodePtr& parent, std::string_view key) {
    return parent == nullptr ? nullptr : parent->Get(key);
}

void SaveManager::SetText(JsonNode& parent, std::string_view key, std::string text) {
    parent.Set(key, JsonText::New(std::move(text)));
}

// Save slots.

void SaveManager::SetCurrentSlotAndSave(int32_t slot) {
    if constexpr (engine::Debug::get_isDebugBuild()) {
        // The slot screens close the slot first; otherwise the open document goes under the new number.
        ENGINE_ASSERT(document == nullptr || slot == currentSlot);
    }
    currentSlot = slot;
    Save();
}

void SaveManager::Save() {
    if (currentSlot == -1) {
        return;
    }
    if (document == nullptr) {
        // The document has to be in place before UnlockMode, which works on the open document.
        // Passing false for save keeps it from calling Save again from inside this one.
        document = JsonObject::New();
        document->Set(SaveKeys::unlockedModes, JsonArray::New());
        UnlockMode(static_cast<int32_t>(GameMode::Normal), false, false);
        document->Set(SaveKeys::spareSection, JsonObject::New());
        document->Set(SaveKeys::levelResults, JsonObject::New());
    }
    // File and cloud receive the same encrypted text. If the file write raises an error, the cloud
    // copy is not touched.
    const std::string cipherText = StringCipher().Encrypt(document->ToString(), cipherPassword);
    engine::File::WriteAllText(GetSlotPath(currentSlot), cipherText);
    SocialService& social = Social();
    if (social.IsCloudAvailable()) {
        social.CloudSave(GetSlotCloudName(currentSlot), cipherText);
    }
}

void SaveManager::NewGame(int32_t slot) {
    // Held in a local until the load succeeds, since LoadDocument can throw and the two members
    // must change together.
    std::shared_ptr<JsonObject> opened = LoadDocument(slot);
    currentSlot = slot;
    document = std::move(opened);
    SetText(*document, SaveKeys::lastOpened, engine::Clock::LocalNow().ToString());
    // The selected character comes from the document just opened, so this has to follow the
    // assignment above; earlier it would read the previous slot's.
    PlayerSlotManager::Instance->SetAllRosters(GetSelectedCharacterName());
    AddUnlockedName(startName, false);
}

void SaveManager::UnloadSlot() {
    currentSlot = -1;
    document = nullptr;
}

std::shared_ptr<JsonObject> SaveManager::LoadDocument(int32_t slot) {
    std::string cipherText;
    SocialService& social = Social();
    if (social.IsCloudAvailable()) {
        social.CloudLoad(GetSlotCloudName(slot), cipherText);
    }
    // Empty text stands for no usable cloud copy, and this flag later decides whether a local file
    // may be moved aside.
    const bool fromCloud = !cipherText.empty();
    if (!fromCloud) {
        // Outside the try block, so a missing file reaches the caller instead of opening as an
        // empty document.
        cipherText = engine::File::ReadAllText(GetSlotPath(slot));
    }
    std::string plainText;
    // Each failure only sets problem and falls through to the shared fallback at the end. A
    // top-level list, for example, parses but fails the cast to JsonObject.
    std::string problem;
    if (!StringCipher().Decrypt(cipherText, cipherPassword, plainText)) {
        problem = "does not decrypt";
    } else {
        try {
            if (std::shared_ptr<JsonObject> opened =
                    std::dynamic_pointer_cast<JsonObject>(JsonNode::ParseClosed(plainText))) {
                return opened;
            }
            problem = "holds no JSON object";
        } catch (const engine::FormatError& error) {
            problem = std::string("does not parse (") + error.what() + ")";
        }
    }
    KeepUnreadable(slot, fromCloud, problem);
    return JsonObject::New();
}

void SaveManager::KeepUnreadable(int32_t slot, bool fromCloud, const std::string& problem) {
    const std::string slotText = engine::NumberText::Format(slot);
    // The local file was not read in this case, so it stays where it is.
    if (fromCloud) {
        engine::Log::Write(engine::LogType::Warning,
                           "SaveManager::LoadDocument: the cloud copy \"" + GetSlotCloudName(slot) + "\" " +
                               problem + "; opening an empty document",
                           "");
        return;
    }
    const std::string path = GetSlotPath(slot);
    std::string kept;
    // A failed move is reported in the same warning and does not stop the slot from opening.
    try {
        kept = "kept as \"" + engine::File::MoveAside(path, kKeptUnreadableFiles, kUnreadableSuffix) + "\"";
    } catch (const engine::IOError& error) {
        kept = std::string("it could not be moved aside (") + error.what() + ")";
    }
    engine::Log::Write(engine::LogType::Warning,
                       "SaveManager::LoadDocument: slot " + slotText + " (\"" + path + "\") " + problem +
                           "; " + kept + "; opening an empty document",
                       "");
}

std::string SaveManager::GetSlotPath(int32_t slot) {
    return engine::Path::Combine(engine::Application::get_persistentDataPath(), GetSlotCloudName(slot));
}

std::string SaveManager::GetSlotCloudName(int32_t slot) {
    return std::string(kSlotFilePrefix) + engine::NumberText::Format(slot);
}

bool SaveManager::SlotExists(int32_t slot) {
    SocialService& social = Social();
    if (social.IsCloudAvailable()) {
        return social.CloudExists(GetSlotCloudName(slot));
    }
    return engine::File::Exists(GetSlotPath(slot));
}

void SaveManager::DeleteSlot(int32_t slot) {
    engine::File::Delete(GetSlotPath(slot));
    // Both copies must go: LoadDocument prefers the cloud copy, so one left behind would bring the
    // slot back.
    SocialService& social = Social();
    if (social.IsCloudAvailable()) {
        social.CloudDelete(GetSlotCloudName(slot));
    }
}

float SaveManager::GetSlotTotalTime(int32_t slot) {
    // The 0 leaf inserted for a missing total lands in a temporary document, so the stored slot is
    // unchanged. Loading can still move an unreadable file aside.
    return LoadDocument(slot)->Get(SaveKeys::totalTime)->get_AsFloat();
}

std::optional<std::string> SaveManager::GetSlotTimestamp(int32_t slot) {
    // A slot with unreadable content loads as an empty object and therefore has no timestamp; a
    // missing file still raises an error.
    return JsonNode::TextOf(LoadDocument(slot)->Get(SaveKeys::lastOpened));
}

}  // namespace game
