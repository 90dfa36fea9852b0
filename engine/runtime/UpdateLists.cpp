// Update lists and pending Starts, kept from the lifecycle's enable, disable and destroy notices.
#include "engine/runtime/UpdateLists.h"

#include "engine/object/CallbackGuard.h"
#include "engine/object/ProjectSettings.h"
#include "engine/runtime/CoroutineScheduler.h"

namespace engine {

void UpdateLists::BehaviourEnabled(MonoBehaviour& behaviour, bool first) {
    const ObjectId id = behaviour.GetObjectId();
    auto known = keys_.find(id);
    if (known == keys_.end()) {
        const Key key(ProjectSettings::ExecutionOrderOf(behaviour.GetType()),
                      behaviour.get_firstEnableSequence());
        known = keys_.emplace(id, key).first;
    }
    live_[known->second] = Ref<MonoBehaviour>(&behaviour);
    if (first) {
        pendingStarts_[known->second] = Ref<MonoBehaviour>(&behaviour);
    }
}

void UpdateLists::BehaviourDisabled(MonoBehaviour& behaviour) {
    auto known = keys_.find(behaviour.GetObjectId());
    if (known != keys_.end()) {
        live_.erase(known->second);
    }
}

void UpdateLists::BehaviourDeactivated(MonoBehaviour& behaviour) {
    coroutines_.StopAll(behaviour);
    coroutines_.CancelInvoke(behaviour);
}

void UpdateLists::BehaviourDestroyed(MonoBehaviour& behaviour) {
    // Routines started in OnDestroy stop too.
    coroutines_.StopAll(behaviour);
    coroutines_.CancelInvoke(behaviour);
    auto known = keys_.find(behaviour.GetObjectId());
    if (known != keys_.end()) {
        live_.erase(known->second);
        pendingStarts_.erase(known->second);
        keys_.erase(known);
    }
}

void UpdateLists::RunPendingStarts() {
    bool ranAny = true;
    while (ranAny && !pendingStarts_.empty()) {
        ranAny = false;
        std::vector<std::pair<Key, Ref<MonoBehaviour>>> pending(pendingStarts_.begin(), pendingStarts_.end());
        for (const auto& [key, handle] : pending) {
            MonoBehaviour* behaviour = handle.Get();
            auto entry = pendingStarts_.find(key);
            if (entry == pendingStarts_.end() || !(entry->second == handle)) {
                continue;
            }
            if (behaviour == nullptr) {
                pendingStarts_.erase(entry);
                continue;
            }
            if (!behaviour->get_isLive()) {
                continue;
            }
            pendingStarts_.erase(entry);
            ranAny = true;
            CallGuarded(*behaviour, "Start", [&] { behaviour->Start(); });
        }
    }
}

void UpdateLists::RunUpdates(Call call) {
    const std::vector<Ref<MonoBehaviour>> snapshot = get_live();
    for (const Ref<MonoBehaviour>& handle : snapshot) {
        MonoBehaviour* behaviour = handle.Get();
        if (behaviour == nullptr || !behaviour->get_isLive()) {
            continue;
        }
        switch (call) {
            case Call::FixedUpdate:
                CallGuarded(*behaviour, "FixedUpdate", [&] { behaviour->FixedUpdate(); });
                break;
            case Call::Update:
                CallGuarded(*behaviour, "Update", [&] { behaviour->Update(); });
                break;
            case Call::LateUpdate:
                CallGuarded(*behaviour, "LateUpdate", [&] { behaviour->LateUpdate(); });
                break;
        }
    }
}

std::vector<Ref<MonoBehaviour>> UpdateLists::get_live() const {
    std::vector<Ref<MonoBehaviour>> live;
    live.reserve(live_.size());
    for (const auto& [key, handle] : live_) {
        live.push_back(handle);
    }
    return live;
}

}  // namespace engine
