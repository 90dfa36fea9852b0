// SpawnRegistry: the tracked gameplay objects of the level in named groups, with ids and owners.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/SpawnTag.h"

namespace game {

/// A component of the game scene; `Instance` is set when it wakes. Registry order: groups in ascending
/// `OrdinalLess` order, each list in registration order. Ids rise from 1 and are never reused.
class SpawnRegistry : public engine::MonoBehaviour {
    ENGINE_TYPE(SpawnRegistry, engine::MonoBehaviour, "Core.SpawnRegistry")

public:
    static engine::Ref<SpawnRegistry> Instance;

    void Awake() override;

    /// Spawns `prefab` from the pool (no parent, animators stepped by the clock) at (x, y, z), gives its
    /// tag `group` and the next id, lists it, and places its character and its ballistic body there. A
    /// prefab without a `SpawnTag` raises `NullReferenceError` before anything is spawned.
    engine::Ref<engine::GameObject> Spawn(const engine::Ref<engine::GameObject>& prefab,
                                          std::string_view group, float x, float y, float z);
    /// Lists every tag under the loaded stage (inactive subtrees skipped) in its preset group, with a new
    /// id each; nothing is cleared first.
    void RegisterLevelObjects();
    /// Despawns the tag's object through the pool and unlists the tag.
    void Despawn(const engine::Ref<SpawnTag>& tag);
    /// Despawns every listed object that still exists, in registry order, then drops every group. Ids
    /// keep rising.
    void DespawnAll();
    /// With a character: whether it is dead; without one: false when the object carries a
    /// `DefeatBlocker`, else true. A destroyed object counts as defeated.
    static bool IsDefeated(const engine::Ref<engine::Component>& component);
    /// True for an unknown or empty group and when every listed object is defeated.
    bool IsGroupDefeated(std::string_view group) const;
    /// The group's list entries (despawned-through-the-pool ones included); 0 for an unknown group.
    int32_t CountInGroup(std::string_view group) const;
    /// Listed tags of every group whose `spawnName` is `name` (exact).
    int32_t CountByName(std::string_view name) const;
    std::vector<engine::Ref<SpawnTag>> FindAllByName(std::string_view name) const;
    /// The first listed tag with that id, or null.
    engine::Ref<SpawnTag> FindById(int32_t id) const;
    /// The tag of the object that spawned `target` (found by the `ownerId` of the nearest tag on it or its
    /// parents), or null.
    engine::Ref<SpawnTag> FindOwnerTag(const engine::Ref<engine::GameObject>& target) const;
    /// The object of the listed tag named `name` nearest (squared 3D distance) to the group focus of the
    /// camera rig above `Camera.main`; ties keep the earlier tag in registry order; null when none is
    /// named so. A missing main camera or rig raises `NullReferenceError`.
    engine::Ref<engine::GameObject> FindNearestToCamera(std::string_view name) const;
    /// True when any group lists the tag.
    bool Contains(const engine::Ref<SpawnTag>& tag) const;
    /// The last id handed out.
    int32_t get_NextId() const noexcept { return nextId; }

private:
    template <typename F>
    void ForEachLiveTag(const F& visit) const;

    std::map<std::string, std::vector<engine::Ref<SpawnTag>>, engine::OrdinalLessCompare> groups;
    int32_t nextId = 0;
};

}  // namespace game
