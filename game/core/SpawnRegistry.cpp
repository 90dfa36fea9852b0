// The registry's spawning, registration, despawning and queries.
#include "game/core/SpawnRegistry.h"

#include <algorithm>

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameObjectPool.h"
#include "game/core/SceneInstance.h"
#include "game/levels/LevelManager.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"

namespace game {

// Tracks spawned and preset objects through their SpawnTag, in lists keyed by group name. Spawn
// and RegisterLevelObjects add tags and draw ids from one shared counter; Despawn and DespawnAll
// return objects to the pool and unlist them. The name, id and distance queries share
// ForEachLiveTag, which passes over tags that no longer exist, while the group queries read a list
// directly and see those entries too. The object pool has to exist before anything is spawned or
// despawned, and the stage before its objects are registered.
engine::Ref<SpawnRegistry> SpawnRegistry::Instance;

void SpawnRegistry::Awake() {
    PublishInstance(Instance, this, "game.SpawnRegistry");
    groups.clear();
}

// The visitor returns true to go on and false to end the whole walk, not just the current group.
// It must not add or remove tags, since the loops hold iterators into the groups.
template <typename F>
void SpawnRegistry::ForEachLiveTag(const F& visit) const {
    for (const auto& [name, tags] : groups) {
        for (const engine::Ref<SpawnTag>& tag : tags) {
            if (tag && !visit(tag)) {
                return;
            }
        }
    }
}

engine::Ref<engine::GameObject> SpawnRegistry::Spawn(const engine::Ref<engine::GameObject>& prefab,
                                                     std::string_view group, float x, float y, float z) {
    engine::CheckNotNull(prefab, "prefab");
    // Checked before the counter and the pool are touched, so a rejected prefab uses up no id and
    // leaves no instance behind.
    if (!prefab->GetComponent<SpawnTag>()) {
        throw engine::NullReferenceError("SpawnRegistry::Spawn: prefab '" + prefab->get_name() +
                                         "' has no SpawnTag");
    }
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    nextId = engine::WrapAdd(nextId, 1);
    const engine::Ref<engine::GameObject> instance = GameObjectPool::Instance->Spawn(prefab, nullptr, true);
    instance->get_transform()->set_position({x, y, z});
    const engine::Ref<SpawnTag> tag = instance->GetComponent<SpawnTag>();
    tag->group = std::string(group);
    tag->id = nextId;
    // The list is chosen by the tag's own group text, and Despawn looks it up the same way, so
    // that text must not change while the tag is listed.
    groups[tag->group].push_back(tag);
    if (const engine::Ref<Character> character = instance->GetComponent<Character>()) {
        character->SetPosition(x, y, z);
    }
    if (const engine::Ref<BallisticBody> body = instance->GetComponent<BallisticBody>()) {
        body->SetPosition({x, y, z});
    }
    return instance;
}

// Meant to run once per loaded stage: a second run would list each tag again and replace its id.
// With the counter at 5, three tags get 6, 7 and 8.
void SpawnRegistry::RegisterLevelObjects() {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    const engine::Ref<StageController> stage = LevelManager::Instance->currentStage;
    engine::CheckNotNull(stage, "LevelManager.currentStage");
    for (const engine::Ref<SpawnTag>& tag :
         CommonUtils::GetComponentsInChildrenList<SpawnTag>(stage->get_gameObject(), false)) {
        groups[tag->group].push_back(tag);
        nextId = engine::WrapAdd(nextId, 1);
        tag->id = nextId;
    }
}

void SpawnRegistry::Despawn(const engine::Ref<SpawnTag>& tag) {
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    GameObjectPool::Instance->Despawn(tag->get_gameObject());
    const auto found = groups.find(tag->group);
    // The object has already gone back to the pool here; an unknown group only means there is no
    // entry to remove.
    if (found == groups.end()) {
        return;
    }
    std::vector<engine::Ref<SpawnTag>>& list = found->second;
    // Compares the identity of the references, not the registry's `id` field, and removes the
    // first match only.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&tag](const auto& item) { return item.get_id() == tag.get_id(); });
    if (at != list.end()) {
        list.erase(at);
    }
}

void SpawnRegistry::DespawnAll() {
    // A snapshot: despawn messages may change the groups.
    std::vector<engine::Ref<SpawnTag>> listed;
    for (const auto& [name, tags] : groups) {
        listed.insert(listed.end(), tags.begin(), tags.end());
    }
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    for (const engine::Ref<SpawnTag>& tag : listed) {
        // An object in the snapshot may have been destroyed earlier, or by a despawn made earlier
        // in this loop.
        if (tag) {
            GameObjectPool::Instance->Despawn(tag->get_gameObject());
        }
    }
    groups.clear();
}

bool SpawnRegistry::IsDefeated(const engine::Ref<engine::Component>& component) {
    if (!component) {
        return true;
    }
    // A character decides alone: once it is dead the object counts as defeated, even if it also
    // carries a DefeatBlocker.
    if (const engine::Ref<Character> character = component->GetComponent<Character>()) {
        return character->get_IsDead();
    }
    return !component->GetComponent<DefeatBlocker>();
}

bool SpawnRegistry::IsGroupDefeated(std::string_view group) const {
    const auto found = groups.find(group);
    if (found == groups.end()) {
        return true;
    }
    // A dead character, a destroyed object and a prop without a blocker together give true; one
    // living character makes it false. Destroyed entries need no filtering, because IsDefeated
    // accepts a null reference.
    return std::all_of(found->second.begin(), found->second.end(),
                       [](const engine::Ref<SpawnTag>& tag) { return IsDefeated(tag); });
}

int32_t SpawnRegistry::CountInGroup(std::string_view group) const {
    const auto found = groups.find(group);
    // Entries whose object was destroyed still count here, unlike in CountByName: three entries
    // with one destroyed give 3.
    return found == groups.end() ? 0 : static_cast<int32_t>(found->second.size());
}

int32_t SpawnRegistry::CountByName(std::string_view name) const {
    int32_t count = 0;
    ForEachLiveTag([&](const engine::Ref<SpawnTag>& tag) {
        if (tag->spawnName == name) {
            ++count;
        }
        return true;
    });
    return count;
}

std::vector<engine::Ref<SpawnTag>> SpawnRegistry::FindAllByName(std::string_view name) const {
    std::vector<engine::Ref<SpawnTag>> found;
    ForEachLiveTag([&](const engine::Ref<SpawnTag>& tag) {
        if (tag->spawnName == name) {
            found.push_back(tag);
        }
        return true;
    });
    return found;
}

engine::Ref<SpawnTag> SpawnRegistry::FindById(int32_t id) const {
    engine::Ref<SpawnTag> found;
    ForEachLiveTag([&](const engine::Ref<SpawnTag>& tag) {
        if (tag->id == id) {
            found = tag;
            // Ends the walk at the first match, so later groups are not searched.
            return false;
        }
        return true;
    });
    return found;
}

// `target` must not be null. The result is also null when the owner has since been unlisted.
engine::Ref<SpawnTag> SpawnRegistry::FindOwnerTag(const engine::Ref<engine::GameObject>& target) const {
    const engine::Ref<SpawnTag> own = target->GetComponentInParent<SpawnTag>(true);
    if (!own) {
        return nullptr;
    }
    // An ownerId of 0 finds nothing, because the ids handed out start at 1.
    return FindById(own->ownerId);
}

engine::Ref<engine::GameObject> SpawnRegistry::FindNearestToCamera(std::string_view name) const {
    const engine::Ref<engine::Camera> camera = engine::Camera::get_main();
    engine::CheckNotNull(camera, "Camera.main");
    const engine::Ref<CameraController> rig = camera->GetComponentInParent<CameraController>(true);
    engine::CheckNotNull(rig, "CameraController");
    // Taken once before the walk, so every candidate is measured against the same point.
    const engine::Vector3 focus = rig->ComputeGroupFocus();
    engine::Ref<engine::GameObject> best;
    // Starts at the largest finite float, so the first ordinary distance replaces it.
    float bestDistance = 3.4028235e38f;
    ForEachLiveTag([&](const engine::Ref<SpawnTag>& tag) {
        if (tag->spawnName == name) {
            const float d = (tag->get_transform()->get_position() - focus).get_sqrMagnitude();
            // The strict comparison keeps the earlier tag on a tie: squared distances 9, 4 and 4
            // select the second tag.
            if (bestDistance > d) {
                best = tag->get_gameObject();
                bestDistance = d;
            }
        }
        return true;
    });
    return best;
}

// Searches every group instead of trusting the tag's group text, so a listed tag is found even if
// that text was changed.
bool SpawnRegistry::Contains(const engine::Ref<SpawnTag>& tag) const {
    for (const auto& [name, tags] : groups) {
        for (const engine::Ref<SpawnTag>& listed : tags) {
            if (listed.get_id() == tag.get_id()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace game
