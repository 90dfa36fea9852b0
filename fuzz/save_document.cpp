// Fuzz target: a save slot whose decrypted text is the input, opened as the game opens it, every query and
// change of the document over it, and a save that must open again without being set aside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/EngineModules.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/Text.h"
#include "engine/object/GameObject.h"
#include "engine/system/PersistentDataFolder.h"
#include "fuzz/RunFolder.h"
#include "game/data/GameDatabase.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonObject.h"
#include "game/data/SaveManager.h"
#include "game/data/StringCipher.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/online/SocialService.h"

namespace {

constexpr int32_t kSlot = 1;
constexpr const char* kPassword = "fuzz password";

const std::string& Folder() {
    return fuzz::RunFolder("save-fuzz");
}

// The save manager and the singletons it asks, on an inactive object so that nothing wakes (no
// preferences, no data file read): the instances are set by hand.
struct Scene {
    Scene() {
        game::RegisterModuleTypes();
        holder = engine::GameObject::Create("Managers");
        holder->SetActive(false);
        save = holder->AddComponent<game::SaveManager>();
        save->cipherPassword = kPassword;
        save->startName = "hero";
        game::SaveManager::Instance = save;
        const engine::Ref<game::GameDatabase> database = holder->AddComponent<game::GameDatabase>();
        database->unlockables = {{"hero", true, 0.0f}, {"rogue", true, 1.0f}};
        game::GameDatabase::Instance = database;
        const engine::Ref<game::LevelManager> levels = holder->AddComponent<game::LevelManager>();
        levels->groups = {{"forest", {"f1", "f2"}}};
        game::LevelManager::Instance = levels;
        game::PlayerSlotManager::Instance = holder->AddComponent<game::PlayerSlotManager>();
        social = game::SocialService::Create<game::SocialService>();
    }

    engine::Ref<engine::GameObject> holder;
    engine::Ref<game::SaveManager> save;
    std::unique_ptr<game::SocialService> social;
};

// A call that may meet an entry of the wrong kind: that is a null reference, anything else a fault.
void Try(const std::function<void()>& call) {
    try {
        call();
    } catch (const engine::NullReferenceError&) {
    }
}

void QueryAndChange(game::SaveManager& save, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        Try([&] { save.HasLevelResult(name, 0); });
        Try([&] { save.IsLevelCompleted(name); });
        Try([&] { save.GetSavedPlacement(name); });
        Try([&] { save.GetSavedString(name); });
        Try([&] { save.GetSavedString2(name); });
        Try([&] { save.IsNameUnlocked(name); });
        Try([&] { save.IsNameMarked(name); });
        Try([&] { save.IsNameRecorded(name); });
    }
    Try([&] { save.GetCurrentLevel(); });
    Try([&] { save.GetModeIndex(); });
    Try([&] { save.GetLastResult(); });
    Try([&] { save.GetLastPlayedLevelName(); });
    Try([&] { save.GetTotalTime(); });
    Try([&] { save.GetTipCounter(); });
    Try([&] { save.HasCurrency(); });
    for (int32_t mode = 0; mode <= game::SaveManager::kCurrentMode; ++mode) {
        Try([&] { save.IsModeUnlocked(mode); });
        Try([&] { save.HasLevelResult("f1", mode); });
    }
    Try([&] { save.HasNewUnlockedMode(); });
    Try([&] { save.GetFirstNewUnlockedMode(); });
    Try([&] { save.GetUnlockedNames(); });
    Try([&] { save.HasMarkedNames(); });
    Try([&] { save.HasPendingName(); });
    Try([&] { save.GetFirstPendingName(); });
    Try([&] { save.GetSelectedCharacterName(); });
    Try([&] { save.HasSelectedCharacterName(); });
    Try([&] { save.GetSavedName2(); });

    Try([&] { save.SetCurrentLevel("f2"); });
    Try([&] { save.RecordLevelResult({"f2", 12.5f, 3.0f, 1, 2.0f}); });
    Try([&] { save.AddToTotalTime(1.5f); });
    Try([&] { save.SetTipCounter(save.GetTipCounter() + 1); });
    Try([&] { save.AddCurrency(-1); });
    Try([&] { save.UnlockMode(1, true, false); });
    Try([&] { save.RemoveNewUnlockedMode(1); });
    Try([&] { save.AddUnlockedName("rogue", false); });
    Try([&] { save.AddMarkedName("rogue", false); });
    Try([&] { save.AddPendingName("rogue"); });
    Try([&] { save.RemovePendingName("rogue"); });
    Try([&] { save.AddRecordedName("gem"); });
    Try([&] { save.SetSelectedCharacterName("rogue", false); });
    Try([&] { save.SetSavedName2("mage"); });
    Try([&] { save.SetSavedString("f1", "night"); });
    Try([&] { save.SetSavedString2("f1", "3"); });
    Try([&] { save.SetSavedPlacement("f1", {{1.0f, 2.0f, 3.0f}, "gate", "night"}); });
    Try([&] { save.RemoveSavedPlacement("f2"); });
}

/// True when a name in the tree has blanks at either end. The reader keeps such a name as written
/// when a comma ends its pair and trims it before a closing bracket, so the document read back from
/// its own text may name that pair otherwise.
bool HasBlankEdgedName(const game::JsonNodePtr& node) {
    if (const auto object = std::dynamic_pointer_cast<game::JsonObject>(node)) {
        for (const auto& pair : *object) {
            if (engine::Trim(pair.first) != pair.first || HasBlankEdgedName(pair.second)) {
                return true;
            }
        }
    } else if (const auto array = std::dynamic_pointer_cast<game::JsonArray>(node)) {
        for (int32_t i = 0; i < array->get_Count(); ++i) {
            if (HasBlankEdgedName(array->Get(i))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::set_StderrEnabled(false);
        return true;
    }();
    (void)quiet;
    engine::PersistentDataFolder::set_path(Folder());
    static Scene scene;
    game::SaveManager& save = *scene.save;
    const std::string path = game::SaveManager::GetSlotPath(kSlot);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    const std::string plainText(reinterpret_cast<const char*>(data), size);
    engine::File::WriteAllText(path, game::StringCipher().Encrypt(plainText, kPassword));

    save.UnloadSlot();
    Try([&] { save.NewGame(kSlot); });
    if (save.document == nullptr) {
        return 0;
    }
    // An unreadable input is set aside by the first opening; the saves below must not be.
    std::filesystem::remove(path + std::string(game::SaveManager::kUnreadableSuffix), ignored);
    std::vector<std::string> names = {"f1", "hero"};
    for (const auto& pair : *save.document) {
        if (names.size() >= 6) {
            break;
        }
        names.push_back(pair.first);
    }
    QueryAndChange(save, names);
    // Whatever the manager saves opens again as a document; nothing is set aside.
    save.Save();
    const std::string saved = save.document->ToString();
    const bool namesMayChange = HasBlankEdgedName(save.document);
    const std::string again = save.LoadDocument(kSlot)->ToString();
    if ((again != saved && !namesMayChange) ||
        engine::File::Exists(path + std::string(game::SaveManager::kUnreadableSuffix))) {
        std::abort();
    }
    return 0;
}
