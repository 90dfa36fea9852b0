// LevelManager: loads levels behind the loading screens; here, the loaded stage the clock visits and the
// level groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "game/levels/StageController.h"

namespace game {

/// An ordered group of levels: the order of the groups and inside each group is the play order.
struct LevelGroup {
    static constexpr const char* kRecordName = "LevelGroup";
    std::string groupName;
    std::vector<std::string> levelNames;
    static void Reflect(engine::Reflector<LevelGroup>& v) {
        v.field("groupName", &LevelGroup::groupName).field("levelNames", &LevelGroup::levelNames);
    }
};

/// A permanent component of the game scene; `Instance` is set when it wakes.
class LevelManager : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelManager, engine::MonoBehaviour, "Levels.LevelManager")

public:
    static engine::Ref<LevelManager> Instance;

    /// The stage of the loaded level; null while no level is loaded.
    engine::Ref<StageController> currentStage;
    /// Set while a level load runs.
    bool isLoading = false;
    std::vector<LevelGroup> groups;

    static void Reflect(engine::Reflector<LevelManager>& v);

    void Awake() override;

    /// True when `levelName` is the last entry of any group; false for "".
    bool IsLastLevelOfGroup(std::string_view levelName) const;
};

}  // namespace game
