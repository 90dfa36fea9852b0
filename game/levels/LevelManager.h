// LevelManager: knows every level and its group, loads a level's scene additively and records the
// completion of a level; here, the lookups, the load without fades or loading panels, and the
// completion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "game/core/TickHandlerOp.h"
#include "game/levels/StageController.h"

namespace game {

/// A level: the engine scene that holds it and how its loads and stages behave.
struct LevelRecord {
    static constexpr const char* kRecordName = "LevelRecord";
    std::string sceneName;
    /// The key of groups, save data, statistics and titles.
    std::string levelName;
    bool isGameplayLevel = true;
    bool setsCurrentLevel = true;
    bool showsLoadingTips = false;
    bool showsNumberInTitle = true;
    static void Reflect(engine::Reflector<LevelRecord>& v) {
        v.field("sceneName", &LevelRecord::sceneName)
            .field("levelName", &LevelRecord::levelName)
            .field("isGameplayLevel", &LevelRecord::isGameplayLevel)
            .field("setsCurrentLevel", &LevelRecord::setsCurrentLevel)
            .field("showsLoadingTips", &LevelRecord::showsLoadingTips)
            .field("showsNumberInTitle", &LevelRecord::showsNumberInTitle);
    }
};

/// An ordered group of levels: the order of the groups and inside each group is the play order.
struct LevelGroup {
    static constexpr const char* kRecordName = "LevelGroup";
    std::string groupName;
    std::vector<std::string> levelNames;
    static void Reflect(engine::Reflector<LevelGroup>& v) {
        v.field("groupName", &LevelGroup::groupName).field("levelNames", &LevelGroup::levelNames);
    }
};

/// A permanent component of the game scene; `Instance` is set when it wakes. Lookups compare names
/// exactly and take the first match. Main thread only.
class LevelManager : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelManager, engine::MonoBehaviour, "Levels.LevelManager")

public:
    static engine::Ref<LevelManager> Instance;

    /// The stage of the loaded level; null while no level is loaded.
    engine::Ref<StageController> currentStage;
    /// Set while a level load runs.
    bool isLoading = false;
    /// The load that runs (or ran last without ending).
    engine::Routine loadRoutine;
    /// The level of the menus.
    std::string homeLevel;
    /// Loaded after the last level of a group has been completed.
    std::string afterGroupLevel;
    /// Loaded after every player has been defeated.
    std::string failLevel;
    std::vector<LevelRecord> levels;
    std::vector<LevelGroup> groups;

    static void Reflect(engine::Reflector<LevelManager>& v);

    void Awake() override;

    /// Nothing while a load runs. Otherwise stops the previous load and starts a new one: input blocked,
    /// the stage dropped and its scene unloaded, the players moved to the origin, `onUnloaded`, the scene
    /// of `levelName` loaded additively and its stage found, input unblocked, `onLoaded`. Either callback
    /// may be null. `fadeStyle` (0-3) and `showGroupEnd` are for the screens around the load. A level
    /// without a scene or stage ends the load with one error, without `onLoaded`.
    virtual void LoadLevel(const std::string& levelName, int32_t fadeStyle, TickAction onUnloaded,
                           TickAction onLoaded, bool showGroupEnd);
    /// Records the completion of the loaded stage's level (analytics, best result, roster values, next
    /// level, character unlocks of the final level) and saves; loads nothing.
    void CompleteLevel();

    /// The scene of the first record of `levelName`; "" when none.
    std::string GetSceneOfLevel(std::string_view levelName) const;
    /// The level of the first record of `sceneName`; "" when none.
    std::string GetLevelNameOfScene(std::string_view sceneName) const;
    /// The name of the first group listing `levelName`; "" when none.
    std::string GetGroupOfLevel(std::string_view levelName) const;
    /// The group index and the index inside the group of the first occurrence; (0, 0) when none.
    void GetLevelIndices(std::string_view levelName, int32_t& group, int32_t& level) const;
    /// The level after `levelName` in play order (the next group's first after a group's last); "" after
    /// the last level of the last group and for a level no group lists.
    std::string GetNextLevel(std::string_view levelName) const;
    /// True when `levelName` is the last entry of any group; false for "".
    bool IsLastLevelOfGroup(std::string_view levelName) const;
    /// True when `levelName` is the last entry of the last group.
    bool IsFinalLevel(std::string_view levelName) const;

private:
    engine::Routine LoadRoutine(std::string levelName, TickAction onUnloaded, TickAction onLoaded);
};

}  // namespace game
