// Update lists and pending Starts, kept from the lifecycle's enable, disable and destroy notices.
#include "engine/runtime/UpdateLists.h"

#include "engine/object/CallbackGuard.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/TypeInfo.h"
#include "engine/runtime/CoroutineScheduler.h"

namespace engine {

// Turns enable, disable and destroy notices into ordered lists that RunPendingStarts and
// RunUpdates walk. Each behaviour remembers its order and slot, so EntryOf finds its entry without
// scanning the group. Slots hold still during a pass: a destroyed behaviour's entry is only
// emptied and counted, and Compact renumbers the survivors outside passes. SetLive records, at an
// entry's first change within a pass, whether it was live when the pass began, and later changes
// leave that record alone. A behaviour disabled and enabled again before its turn in pass 7
// therefore still gets its call.
void UpdateLists::SetLive(Entry& entry, bool live) noexcept {
    if (inPass_ && entry.recordedPass != pass_) {
        entry.liveAtPassStart = entry.live;
        entry.recordedPass = pass_;
    }
    entry.live = live;
}

UpdateLists::Entry* UpdateLists::EntryOf(const MonoBehaviour& behaviour) {
    if (behaviour.updateSlot_ < 0) {
        return nullptr;
    }
    const auto group = groups_.find(behaviour.updateOrder_);
    const auto slot = static_cast<size_t>(behaviour.updateSlot_);
    // The slot is stored on the behaviour and may come from other lists, so it counts only if the
    // entry found there carries this behaviour's id.
    if (group == groups_.end() || slot >= group->second.size() ||
        group->second[slot].behaviour.get_id() != behaviour.GetObjectId()) {
        return nullptr;
    }
    return &group->second[slot];
}

void UpdateLists::BehaviourEnabled(MonoBehaviour& behaviour, bool first) {
    Entry* known = EntryOf(behaviour);
    if (known == nullptr) {
        // Dropped entries are cleared away as the lists grow (and after passes), not as behaviours go:
        // a frame destroying many then renumbers only the survivors of all of them, once.
        if (!inPass_) {
            // Must come before the group is looked up and its size read, since compacting can
            // erase groups and shift slots. During a pass it would also move entries under the
            // index walk.
            Compact();
        }
        const int32_t order = ProjectSettings::ExecutionOrderOf(behaviour.GetType());
        Group& group = groups_[order];
        behaviour.updateOrder_ = order;
        behaviour.updateSlot_ = static_cast<int32_t>(group.size());
        Entry entry;
        entry.behaviour = Ref<MonoBehaviour>(&behaviour);
        // Cached so that a pass can skip a behaviour without the call by testing one bit, without
        // touching the object.
        entry.calls = behaviour.GetType().get_frameCalls();
        // Keyed during a pass: not live when that pass began.
        entry.recordedPass = inPass_ ? pass_ : 0;
        group.push_back(entry);
        ++entries_;
        known = &group.back();
    }
    SetLive(*known, true);
    if (first) {
        // Keyed by order and then first-enable sequence, so walking the map gives the order in
        // which Starts are due.
        pendingStarts_[Key(behaviour.updateOrder_, behaviour.get_firstEnableSequence())] =
            Ref<MonoBehaviour>(&behaviour);
    }
}

void UpdateLists::BehaviourDisabled(MonoBehaviour& behaviour) {
    if (Entry* entry = EntryOf(behaviour)) {
        // The entry keeps its slot, so enabling again restores the old place in the order. A
        // pending Start is kept as well, and routines are left alone here, unlike on deactivation.
        SetLive(*entry, false);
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
    Entry* entry = EntryOf(behaviour);
    if (entry == nullptr) {
        return;
    }
    SetLive(*entry, false);
    // Emptied, not erased, because erasing would shift the slots that later behaviours in the
    // group have stored.
    entry->behaviour = Ref<MonoBehaviour>();
    pendingStarts_.erase(Key(behaviour.updateOrder_, behaviour.get_firstEnableSequence()));
    behaviour.updateSlot_ = -1;
    ++dropped_;
}

void UpdateLists::Compact() {
    // Dropped entries are cleared away once they are half of all, which keeps this linear overall.
    if (dropped_ * 2 <= entries_ || dropped_ < 64) {
        return;
    }
    for (auto group = groups_.begin(); group != groups_.end();) {
        Group& entries = group->second;
        size_t kept = 0;
        for (Entry& entry : entries) {
            MonoBehaviour* behaviour = entry.behaviour.Get();
            if (behaviour == nullptr) {
                continue;
            }
            behaviour->updateSlot_ = static_cast<int32_t>(kept);
            // kept never runs ahead of the entry being read, so survivors slide down in place and
            // keep their order.
            entries[kept++] = std::move(entry);
        }
        entries.resize(kept);
        group = entries.empty() ? groups_.erase(group) : std::next(group);
    }
    entries_ -= dropped_;
    dropped_ = 0;
}

void UpdateLists::RunPendingStarts() {
    bool ranAny = true;
    while (ranAny && !pendingStarts_.empty()) {
        ranAny = false;
        // Works on a copy because a Start can enable or destroy behaviours and so change the map.
        // Each key is then looked up again, which skips those removed since the copy was made.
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
                // Does not set ranAny, so a round that finds only waiting behaviours ends the loop
                // instead of spinning.
                continue;
            }
            // Removed before the call, so a Start that throws or causes another round is not run
            // twice.
            pendingStarts_.erase(entry);
            ranAny = true;
            CallGuarded(*behaviour, "Start", [&] { behaviour->Start(); });
        }
    }
}

void UpdateLists::RunUpdates(Call call) {
    // Counting starts at 1, so a recordedPass of 0 means no change was recorded in any pass.
    ++pass_;
    inPass_ = true;
    // A destructor does this so that the lists leave pass mode on every way out, and compaction
    // waits until the walk has finished.
    struct PassGuard {
        UpdateLists& lists;
        ~PassGuard() {
            lists.inPass_ = false;
            lists.Compact();
        }
    } guard{*this};
    const uint8_t bit = call == Call::FixedUpdate ? TypeInfo::kFixedUpdate
                        : call == Call::Update    ? TypeInfo::kUpdate
                                                  : TypeInfo::kLateUpdate;
    // Groups and entries added during the pass are reached (a map keeps its nodes, and the index walk
    // sees appended entries), but they were not live when it began, so they are skipped.
    for (auto group = groups_.begin(); group != groups_.end(); ++group) {
        for (size_t i = 0; i < group->second.size(); ++i) {
            const Entry& entry = group->second[i];
            if ((entry.calls & bit) == 0) {
                continue;
            }
            // An entry with no change recorded in this pass still has its starting state in live.
            const bool wasLive = entry.recordedPass == pass_ ? entry.liveAtPassStart : entry.live;
            if (!wasLive) {
                continue;
            }
            // The entry reference is not used after the call below, because a callback that
            // enables a new behaviour can make the vector reallocate.
            MonoBehaviour* behaviour = entry.behaviour.Get();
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
}

std::vector<Ref<MonoBehaviour>> UpdateLists::get_live() const {
    // Returns copied handles, so a caller may enable or destroy behaviours while going through the
    // result.
    std::vector<Ref<MonoBehaviour>> live;
    for (const auto& [order, group] : groups_) {
        for (const Entry& entry : group) {
            if (entry.live && entry.behaviour) {
                live.push_back(entry.behaviour);
            }
        }
    }
    return live;
}

}  // namespace engine
