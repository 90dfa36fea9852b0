// The stage's serialized fields, the players' entry points, its target names and the health music.
#include "game/levels/StageController.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/core/SharedNames.h"
#include "game/core/SpawnRegistry.h"
#include "game/objects/FmodSoundPlayer.h"

namespace game {

// Gives a loaded level its spawn positions, its named targets and its health-driven music. Waking
// turns the serialized target list into a map, which target lookups then search before they turn
// to the players or the spawned objects. The resolving itself is static and takes the map as an
// argument, so level scripts can apply the same rules to their own names.
void StageController::Reflect(engine::Reflector<StageController>& v) {
    v.field("levelName", &StageController::levelName)
        .field("spawnPoints", &StageController::spawnPoints)
        .field("useStoredViewBounds", &StageController::useStoredViewBounds)
        .field("keepCharactersInBounds", &StageController::keepCharactersInBounds)
        .field("boundsMin", &StageController::boundsMin)
        .field("boundsMax", &StageController::boundsMax)
        .field("namedTargets", &StageController::namedTargets)
        .field("healthParameter", &StageController::healthParameter);
}

void StageController::Awake() {
    targetsByName.clear();
    for (const NamedObject& entry : namedTargets) {
        // For a repeated name the first entry stays, since `emplace` does not overwrite.
        targetsByName.emplace(entry.name, entry.value.As<engine::GameObject>());
    }
}

engine::Vector3 StageController::GetPlayerSpawnPosition(int32_t index) const {
    if (spawnPoints.empty() || index < 0) {
        return engine::Vector3::zero;
    }
    // Indices wrap around: with 3 spawn points, player 5 gets point 2. Negative ones were turned
    // away above because a truncating remainder could stay negative and become a huge `size_t`.
    const engine::Ref<engine::Transform>& point =
        spawnPoints[static_cast<size_t>(engine::ModTrunc(index, static_cast<int32_t>(spawnPoints.size())))];
    engine::CheckNotNull(point, "StageController.spawnPoints");
    return point->get_position();
}

engine::Ref<engine::GameObject> StageController::FindTarget(std::string_view name,
                                                            const engine::Vector3& point) const {
    return ResolveTarget(targetsByName, name, point);
}

engine::Ref<engine::GameObject> StageController::ResolveTarget(
    const std::map<std::string, engine::Ref<engine::GameObject>, engine::OrdinalLessCompare>& names,
    std::string_view name, const engine::Vector3& point) {
    const auto found = names.find(std::string(name));
    // A listed name wins over the player tag and over spawn names. An entry that holds a null
    // object also ends the search, with null.
    if (found != names.end()) {
        return found->second;
    }
    if (name == SharedNames::kPlayerTag) {
        engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
        const engine::Ref<Character> player = GameRoot::Instance->GetNearestPlayer(point);
        return player ? player->get_gameObject() : engine::Ref<engine::GameObject>();
    }
    if (name.empty()) {
        return {};
    }
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    return SpawnRegistry::Instance->FindNearestToCamera(name);
}

void StageController::UpdateHealthMusic() const {
    if (healthParameter.empty()) {
        return;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const GameRoot& root = *GameRoot::Instance;
    // Without players the average below would divide by zero, so the parameter keeps its last
    // value.
    if (root.get_PlayerCount() == 0) {
        return;
    }
    float sum = 0.0f;
    root.ForEachPlayer([&sum](int32_t, const engine::Ref<Character>& player) {
        const engine::Ref<Vitals> vitals = player->get_gameObject()->GetComponentInChildren<Vitals>();
        engine::CheckNotNull(vitals, "Vitals");
        sum += vitals->GetHealthFraction();
    });
    // Two players at 1.0 and 0.5 average 0.75, which sets the parameter to 10 - 7.5 = 2.5.
    const float average = sum / static_cast<float>(root.get_PlayerCount());
    engine::CheckNotNull(FmodSoundPlayer::Instance, "FmodSoundPlayer.Instance");
    FmodSoundPlayer::Instance->SetMusicParameter(healthParameter, 10.0f - 10.0f * average);
}

}  // namespace game
