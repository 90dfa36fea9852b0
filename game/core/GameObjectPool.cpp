// The pool's spawn, despawn and clean-up.
#include "game/core/GameObjectPool.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "game/core/CommonUtils.h"

namespace game {

namespace {

// Hands out instances of prefabs and takes them back for reuse. Each prefab has an entry with an
// active and an inactive list: Spawn takes from the inactive list or instantiates, and Despawn
// parks the instance and moves it back. Lists and entries are searched by object id. Each spawn
// also gives the instance a fresh serial, kept in a separate map that outlives the move between
// lists.
bool Holds(const std::vector<engine::Ref<engine::GameObject>>& list,
           const engine::Ref<engine::GameObject>& object) {
    return std::any_of(list.begin(), list.end(),
                       [&object](const auto& item) { return item.get_id() == object.get_id(); });
}

bool Remove(std::vector<engine::Ref<engine::GameObject>>& list,
            const engine::Ref<engine::GameObject>& object) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&object](const auto& item) { return item.get_id() == object.get_id(); });
    if (found == list.end()) {
        return false;
    }
    // Erasing in place keeps the remaining instances in order, which matters because Spawn reuses
    // from the back.
    list.erase(found);
    return true;
}

}  // namespace

GameObjectPool* GameObjectPool::Instance = nullptr;

GameObjectPool::GameObjectPool(engine::Ref<engine::GameObject> root, engine::Ref<engine::GameObject> parent)
    : poolRoot(std::move(root)), defaultParent(std::move(parent)) {
    Instance = this;
}

GameObjectPool::~GameObjectPool() {
    // A newer pool may have taken over Instance, and destroying the older one must not clear it.
    if (Instance == this) {
        Instance = nullptr;
    }
}

PoolEntry& GameObjectPool::EntryOf(const engine::Ref<engine::GameObject>& prefab) {
    for (auto& [key, entry] : entries) {
        if (key.get_id() == prefab.get_id()) {
            return entry;
        }
    }
    // Adding an entry can move the vector's storage, so a reference returned earlier must not be
    // used after a call that adds a prefab.
    entries.emplace_back(prefab, PoolEntry());
    return entries.back().second;
}

engine::Ref<engine::GameObject> GameObjectPool::Spawn(const engine::Ref<engine::GameObject>& prefab,
                                                      const engine::Ref<engine::Transform>& parent,
                                                      bool animatorsDriven) {
    engine::CheckNotNull(prefab, "prefab");
    PoolEntry& entry = EntryOf(prefab);
    engine::Ref<engine::GameObject> instance;
    // With A and a destroyed B parked in that order, the loop pops B, finds it empty, then pops A
    // and stops. If none is left, the instance stays empty and a new one is made below.
    while (!instance && !entry.inactive.empty()) {
        // A parked instance destroyed by something else is dropped, not handed out.
        instance = entry.inactive.back();
        entry.inactive.pop_back();
    }
    if (!instance) {
        instance = engine::Object::Instantiate(prefab);
    }
    entry.active.push_back(instance);
    // Incremented before it is stored, so the first spawn gets 1 and 0 stays free to mean never
    // spawned. A reused instance has its old number overwritten.
    spawnSerials[instance.get_id()] = ++lastSerial;
    // Done before activation, so driven animators are already off when the instance becomes
    // active. Passing false leaves them as they are.
    if (animatorsDriven) {
        for (const engine::Ref<engine::Animator>& animator :
             CommonUtils::GetComponentsInChildrenList<engine::Animator>(instance, true)) {
            animator->set_enabled(false);
        }
    }
    instance->SetActive(true);
    const engine::Ref<engine::Transform> transform = instance->get_transform();
    transform->SetParent(parent ? parent : defaultParent->get_transform(), true);
    const engine::Ref<engine::Transform> original = prefab->get_transform();
    // Local values are relative to the parent, so they are copied after SetParent; this also
    // clears whatever placement a reused instance had.
    transform->set_localPosition(original->get_localPosition());
    transform->set_localScale(original->get_localScale());
    transform->set_localRotation(original->get_localRotation());
    // Sent last, so handlers find the instance active, parented and placed.
    CommonUtils::BroadcastRecursive(instance, kSpawnMessage, CommonUtils::noArgs);
    return instance;
}

void GameObjectPool::Park(const engine::Ref<engine::GameObject>& instance) {
    // Must precede deactivation, because the message reaches active objects only.
    CommonUtils::BroadcastRecursive(instance, kDespawnMessage, CommonUtils::noArgs);
    instance->SetActive(false);
    if (poolRoot) {
        instance->get_transform()->SetParent(poolRoot->get_transform(), true);
    }
}

void GameObjectPool::Despawn(const engine::Ref<engine::GameObject>& instance) {
    Park(instance);
    for (auto& [key, entry] : entries) {
        if (Remove(entry.active, instance)) {
            entry.inactive.push_back(instance);
            return;
        }
    }
    for (const auto& [key, entry] : entries) {
        // The instance is already parked, so it is not listed again; a second listing would let
        // two spawns hand out the same object.
        if (Holds(entry.inactive, instance)) {
            return;
        }
    }
    engine::Object::Destroy(instance);
}

bool GameObjectPool::Contains(const engine::Ref<engine::GameObject>& instance) const {
    for (const auto& [key, entry] : entries) {
        if (Holds(entry.active, instance) || Holds(entry.inactive, instance)) {
            return true;
        }
    }
    return false;
}

void GameObjectPool::DestroyPooled(const engine::Ref<engine::GameObject>& instance) {
    Park(instance);
    // Goes through the entries without stopping, since the instance may be in either list of any
    // prefab.
    for (auto& [key, entry] : entries) {
        Remove(entry.active, instance);
        Remove(entry.inactive, instance);
    }
    spawnSerials.erase(instance.get_id());
    engine::Object::Destroy(instance);
}

// Handed-out instances keep their serials but lose their entry, so a later Despawn of one destroys
// it instead of parking it. The serial counter carries on, so old numbers are not reused.
void GameObjectPool::Clear() {
    for (const auto& [key, entry] : entries) {
        for (const engine::Ref<engine::GameObject>& parked : entry.inactive) {
            spawnSerials.erase(parked.get_id());
            engine::Object::Destroy(parked);
        }
    }
    entries.clear();
}

uint64_t GameObjectPool::GetSpawnSerial(const engine::Ref<engine::GameObject>& instance) const {
    const auto found = spawnSerials.find(instance.get_id());
    return found == spawnSerials.end() ? 0 : found->second;
}

}  // namespace game
