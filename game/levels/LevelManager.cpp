// The level manager's lookups, its level load and the completion of a level.
#include "game/levels/LevelManager.h"

#include <memory>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/Debug.h"
#include "game/analytics/TallyvoxBridge.h"
#include "game/characters/Character.h"
#include "game/core/GameObjectPool.h"
#include "game/core/GameRoot.h"
#include "game/core/SceneInstance.h"
#include "game/core/SharedNames.h"
#include "game/core/SpawnTag.h"
#include "game/core/WaitForNextTick.h"
#include "game/data/GameDatabase.h"
#include "game/data/PlayStatsTracker.h"
#include "game/data/SaveManager.h"
#include "game/input/PlayerSlotManager.h"
#include "game/objects/ThresholdCounter.h"

namespace game {

namespace {

// Moves the game from one level to the next and records what was achieved in between. A load runs
// as a single coroutine that takes the old scene down before it brings the new one up, and leaves
// the stage it found in `currentStage`. Completion starts from that stage's name, gathers the
// figures of the run and writes them to the save, but leaves loading to the caller. Both lean on
// linear lookups over two tables: `levels` pairs level names with scenes, `groups` gives the play
// order.
PlayerSlotManager& Slots() {
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    return *PlayerSlotManager::Instance;
}

SaveManager& Save() {
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    return *SaveManager::Instance;
}

/// The name the play statistics count the first player's deaths and damage under: the spawn name of the
/// first default player prefab.
std::string FirstPlayerStatsKey() {
    // The key is read from the prefab and not from a live player, so it can be had even when no
    // player is registered.
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const std::vector<engine::Ref<engine::GameObject>>& prefabs = GameRoot::Instance->playerPrefabs;
    if (prefabs.empty()) {
        throw engine::NullReferenceError("LevelManager::CompleteLevel: GameRoot.playerPrefabs is empty");
    }
    engine::CheckNotNull(prefabs.front(), "GameRoot.playerPrefabs[0]");
    const engine::Ref<SpawnTag> tag = prefabs.front()->GetComponentInChildren<SpawnTag>(true);
    engine::CheckNotNull(tag, "SpawnTag of GameRoot.playerPrefabs[0]");
    return tag->spawnName;
}

}  // namespace

engine::Ref<LevelManager> LevelManager::Instance;

void LevelManager::Reflect(engine::Reflector<LevelManager>& v) {
    v.runtimeField("currentStage", &LevelManager::currentStage)
        .runtimeField("isLoading", &LevelManager::isLoading)
        .field("homeLevel", &LevelManager::homeLevel)
        .field("afterGroupLevel", &LevelManager::afterGroupLevel)
        .field("failLevel", &LevelManager::failLevel)
        .field("levels", &LevelManager::levels)
        .field("groups", &LevelManager::groups);
}

void LevelManager::Awake() {
    PublishInstance(Instance, this, "game.LevelManager");
}

void LevelManager::LoadLevel(const std::string& levelName, int32_t, TickAction onUnloaded,
                             TickAction onLoaded, bool) {
    // A request made during a load is dropped, not queued: neither of its callbacks will run. That
    // includes a call made from `onUnloaded`.
    if (isLoading) {
        return;
    }
    if (loadRoutine) {
        StopCoroutine(loadRoutine);
    }
    loadRoutine = LoadRoutine(levelName, std::move(onUnloaded), std::move(onLoaded));
    StartCoroutine(loadRoutine);
}

// The name and callbacks are taken by value because the coroutine outlives the `LoadLevel` call
// that starts it; references to the caller's arguments could dangle after the first suspension.
engine::Routine LevelManager::LoadRoutine(std::string levelName, TickAction onUnloaded, TickAction onLoaded) {
    isLoading = true;
    Slots().SetInputBlocked(true);
    // The previous level's scene; never the scene the manager lives in (a stage placed there stays).
    std::string previousScene;
    if (currentStage && currentStage->get_gameObject()->get_scene() != get_gameObject()->get_scene()) {
        previousScene = currentStage->get_gameObject()->get_scene().get_name();
    }
    // The scene name was copied above because the stage is let go here, before the wait, so that
    // nobody reads a stage whose scene is being unloaded.
    currentStage = nullptr;
    if (!previousScene.empty() && engine::SceneManager::GetSceneByName(previousScene).get_isLoaded()) {
        // Waiting for the unload to end keeps the tag search further down from finding the stage
        // of the scene that is going away.
        co_yield std::static_pointer_cast<engine::AsyncOperation>(
            engine::SceneManager::UnloadSceneAsync(previousScene));
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    // Players are moved before `onUnloaded` runs, so a position set by that callback is not
    // overwritten by this step.
    GameRoot::Instance->ForEachPlayer([](int32_t, const engine::Ref<Character>& character) {
        GameRoot::PlaceCharacter(character, engine::Vector3::zero);
    });
    if (onUnloaded) {
        onUnloaded();
    }

    const std::string sceneName = GetSceneOfLevel(levelName);
    std::shared_ptr<engine::SceneOperation> load;
    // A level without a record gives an empty scene name and leaves `load` null. The wait and the
    // stage search are then skipped, and the routine still reaches the cleanup before it reports
    // the error.
    if (!sceneName.empty()) {
        load = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    }
    while (load && !load->get_isDone()) {
        co_yield WaitForNextTick();
    }
    // A failed load, a missing tagged object and a tagged object without a `StageController` all
    // leave `currentStage` null, so one check below covers the three.
    if (load && load->get_error().empty()) {
        if (const engine::Ref<engine::GameObject> stage =
                engine::GameObject::FindGameObjectWithTag(SharedNames::kStageTag)) {
            currentStage = stage->GetComponent<StageController>();
        }
    }
    if (currentStage) {
        // The name comes from the first record with this scene and replaces the stage's serialized
        // one. If two records share a scene, both loads give the stage the first record's name,
        // whichever level was asked for.
        currentStage->levelName = GetLevelNameOfScene(sceneName);
    }
    if (GameObjectPool::Instance != nullptr) {
        GameObjectPool::Instance->Clear();
    }
    // The state is reset before the stage check, so a load that found no stage still gives input
    // back and lets the next request in. It also precedes `onLoaded`, so that callback may call
    // `LoadLevel` itself: `isLoading` is false, and the empty `loadRoutine` keeps that call from
    // stopping the coroutine it is running in.
    Slots().SetInputBlocked(false);
    isLoading = false;
    loadRoutine = engine::Routine();
    if (!currentStage) {
        engine::Debug::LogError("LevelManager::LoadRoutine: level \"" + levelName + "\" (scene \"" +
                                sceneName + "\") has no stage; the load ends here");
        co_return;
    }
    if (onLoaded) {
        onLoaded();
    }
}

// Needs a loaded stage. The result is gathered in full before the save is touched, so a missing
// stage, tracker, counter or player prefab throws while the save is still unchanged.
void LevelManager::CompleteLevel() {
    engine::CheckNotNull(currentStage, "LevelManager.currentStage");
    const std::string levelName = currentStage->levelName;
    engine::CheckNotNull(PlayStatsTracker::Instance, "PlayStatsTracker.Instance");
    engine::CheckNotNull(ThresholdCounter::Instance, "ThresholdCounter.Instance");
    LevelResult result;
    result.levelName = levelName;
    result.seconds = PlayStatsTracker::Instance->GetTimerElapsed(PlayStatsTracker::kLevelTimerName);
    result.meterScore = ThresholdCounter::Instance->get_Total();
    const std::string statsKey = FirstPlayerStatsKey();
    result.deaths = PlayStatsTracker::Instance->GetCounter(statsKey);
    result.damageTaken = PlayStatsTracker::Instance->GetNestedSum(statsKey);

    TallyvoxBridge::OnPassFail(1);
    SaveManager& save = Save();
    save.RecordLevelResult(result);
    Slots().StoreAllRosterStats();
    save.SetSavedString(levelName, "");
    save.RemoveSavedPlacement(levelName);
    // After the very last level there is no next one and the saved current level stays as it was.
    // With groups {a, b} and {c}, completing b sets c, and completing c sets nothing.
    if (const std::string next = GetNextLevel(levelName); !next.empty()) {
        save.SetCurrentLevel(next);
    }
    if (IsFinalLevel(levelName)) {
        engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
        const int32_t mode = save.GetModeIndex();
        for (const CharacterRecord& record : GameDatabase::Instance->characters) {
            // Only records of the saved mode with unlock kind 1 qualify. The marked check keeps a
            // name from being put on the pending list again when the final level is completed
            // another time.
            if (record.unlockKind == 1 && record.mode == mode && !save.IsNameMarked(record.name)) {
                save.AddMarkedName(record.name, true);
                save.AddPendingName(record.name);
            }
        }
    }
    // One write at the end covers all the changes above; a change added after this line would have
    // to wait for another save.
    save.Save();
}

std::string LevelManager::GetSceneOfLevel(std::string_view levelName) const {
    for (const LevelRecord& record : levels) {
        if (record.levelName == levelName) {
            return record.sceneName;
        }
    }
    return "";
}

std::string LevelManager::GetLevelNameOfScene(std::string_view sceneName) const {
    for (const LevelRecord& record : levels) {
        if (record.sceneName == sceneName) {
            return record.levelName;
        }
    }
    return "";
}

std::string LevelManager::GetGroupOfLevel(std::string_view levelName) const {
    for (const LevelGroup& group : groups) {
        for (const std::string& name : group.levelNames) {
            if (name == levelName) {
                return group.groupName;
            }
        }
    }
    return "";
}

// The outputs are zeroed first, so an unlisted level reads the same as the first level of the
// first group. A caller that must tell them apart needs another lookup, such as `GetGroupOfLevel`.
void LevelManager::GetLevelIndices(std::string_view levelName, int32_t& group, int32_t& level) const {
    group = 0;
    level = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::string>& names = groups[g].levelNames;
        for (size_t l = 0; l < names.size(); ++l) {
            if (names[l] == levelName) {
                group = static_cast<int32_t>(g);
                level = static_cast<int32_t>(l);
                return;
            }
        }
    }
}

std::string LevelManager::GetNextLevel(std::string_view levelName) const {
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::string>& names = groups[g].levelNames;
        for (size_t l = 0; l < names.size(); ++l) {
            if (names[l] != levelName) {
                continue;
            }
            if (l + 1 < names.size()) {
                return names[l + 1];
            }
            // The last of its group: the next group's first, or walk on (a later duplicate may match).
            if (g + 1 < groups.size() && !groups[g + 1].levelNames.empty()) {
                return groups[g + 1].levelNames.front();
            }
        }
    }
    return "";
}

bool LevelManager::IsLastLevelOfGroup(std::string_view levelName) const {
    // Keeps the answer false for an empty name even if a group's last entry is itself empty.
    if (levelName.empty()) {
        return false;
    }
    for (const LevelGroup& group : groups) {
        if (!group.levelNames.empty() && group.levelNames.back() == levelName) {
            return true;
        }
    }
    return false;
}

bool LevelManager::IsFinalLevel(std::string_view levelName) const {
    // The emptiness checks must come first, as `back()` on an empty vector is undefined. While the
    // last group is empty, no level counts as final.
    return !groups.empty() && !groups.back().levelNames.empty() &&
           groups.back().levelNames.back() == levelName;
}

}  // namespace game
