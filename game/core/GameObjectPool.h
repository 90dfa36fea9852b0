// GameObjectPool: spawns and parks instances of prefabs so play reuses them instead of making new ones.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace game {

/// The instances of one prefab: handed out (in spawn order) and parked (the last parked is reused first).
struct PoolEntry {
    std::vector<engine::Ref<engine::GameObject>> active;
    std::vector<engine::Ref<engine::GameObject>> inactive;
};

/// A plain object the game root makes at start-up; `Instance` is the pool constructed last (until it is
/// destroyed). Spawning and parking tell the instance's components through the `OnSpawned` and
/// `OnDespawned` messages (to active objects only). Main thread only.
class GameObjectPool {
public:
    static GameObjectPool* Instance;
    /// The message sent to a spawned instance (after it is activated) and to a parked one (before).
    static constexpr std::string_view kSpawnMessage = "OnSpawned";
    static constexpr std::string_view kDespawnMessage = "OnDespawned";

    /// Parks despawned instances under `poolRoot` (none: they stay where they are) and puts spawned ones
    /// without a parent under `defaultParent`. Becomes `Instance`.
    GameObjectPool(engine::Ref<engine::GameObject> poolRoot, engine::Ref<engine::GameObject> defaultParent);
    ~GameObjectPool();
    GameObjectPool(const GameObjectPool&) = delete;
    GameObjectPool& operator=(const GameObjectPool&) = delete;

    /// Reuses the last parked instance of `prefab` (parked instances destroyed elsewhere are dropped) or
    /// makes a new one; with `animatorsDriven` switches off every animator in it (inactive ones too) so
    /// the clock steps them; activates it under `parent` (or the default parent) with the prefab's local
    /// placement; sends the spawn message. A null prefab raises `NullReferenceError`.
    engine::Ref<engine::GameObject> Spawn(const engine::Ref<engine::GameObject>& prefab,
                                          const engine::Ref<engine::Transform>& parent, bool animatorsDriven);
    /// Sends the despawn message, deactivates and parks the instance; a second despawn parks it once;
    /// an object the pool never handed out is destroyed.
    void Despawn(const engine::Ref<engine::GameObject>& instance);
    /// True when any entry lists the instance, handed out or parked.
    bool Contains(const engine::Ref<engine::GameObject>& instance) const;
    /// Sends the despawn message, deactivates, parks it under the pool root when there is one, forgets
    /// it and destroys it.
    void DestroyPooled(const engine::Ref<engine::GameObject>& instance);
    /// Destroys every parked instance and forgets every entry; handed-out instances stay in the scene.
    void Clear();
    /// The number of the instance's latest spawn (rising from 1 over every spawn of this pool), which
    /// tells one use of a reused instance from the next; 0 for an object this pool never spawned.
    uint64_t GetSpawnSerial(const engine::Ref<engine::GameObject>& instance) const;

private:
    PoolEntry& EntryOf(const engine::Ref<engine::GameObject>& prefab);
    void Park(const engine::Ref<engine::GameObject>& instance);

    engine::Ref<engine::GameObject> poolRoot;
    engine::Ref<engine::GameObject> defaultParent;
    // Keyed by prefab identity, scanned in insertion order.
    std::vector<std::pair<engine::Ref<engine::GameObject>, PoolEntry>> entries;
    // Looked up by instance, never walked.
    std::unordered_map<engine::ObjectId, uint64_t> spawnSerials;
    uint64_t lastSerial = 0;
};

}  // namespace game
