// StageController: the stage of a loaded level, the root of its objects.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"

#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "game/core/NamedObject.h"

namespace game {

class StageController : public engine::MonoBehaviour {
    ENGINE_TYPE(StageController, engine::MonoBehaviour, "Levels.StageController")

public:
    /// The level name of the stage.
    std::string levelName;
    /// Where the players enter the level.
    std::vector<engine::Ref<engine::Transform>> spawnPoints;
    /// The level's view rectangle is `boundsMin`..`boundsMax` instead of the camera's; characters also
    /// keep their x inside it.
    bool useStoredViewBounds = false;
    /// Every character clamps its x, y and z into `boundsMin`..`boundsMax` (the boxed arena).
    bool keepCharactersInBounds = false;
    engine::Vector3 boundsMin;
    engine::Vector3 boundsMax;
    /// Level objects findable by name (names are unique).
    std::vector<NamedObject> namedTargets;
    /// `namedTargets` by name, built when the stage wakes.
    std::map<std::string, engine::Ref<engine::GameObject>, engine::OrdinalLessCompare> targetsByName;
    /// The music parameter driven by the players' health ("" switches it off).
    std::string healthParameter;

    static void Reflect(engine::Reflector<StageController>& v);

    void Awake() override;

    /// Where player `index` enters: spawn point [index mod count]; (0, 0, 0) without spawn points or for a
    /// negative index.
    engine::Vector3 GetPlayerSpawnPosition(int32_t index) const;
    /// `ResolveTarget` over `targetsByName`.
    engine::Ref<engine::GameObject> FindTarget(std::string_view name, const engine::Vector3& point) const;
    /// A target name: an entry of `names`; the player tag: the registered player nearest to `point`;
    /// any other non-empty name: the spawned object of that spawn name nearest to the camera's focus;
    /// the empty name: null.
    static engine::Ref<engine::GameObject> ResolveTarget(
        const std::map<std::string, engine::Ref<engine::GameObject>, engine::OrdinalLessCompare>& names,
        std::string_view name, const engine::Vector3& point);
    /// The health parameter = 10 - 10 x the registered players' average health fraction (0 at full
    /// health, 10 when all are down); nothing without a parameter name or without players.
    void UpdateHealthMusic() const;
};

}  // namespace game
