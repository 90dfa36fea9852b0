// UpdateLists: which script behaviours get Start and the update calls, in execution and first-enable order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/object/Lifecycle.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class CoroutineScheduler;

/// The frame loop's lifecycle observer. A behaviour is keyed once, at its first enable, by (its class's
/// execution order, its first-enable sequence); live behaviours get the update calls in key order, and
/// a pending `Start` runs, in the same order, before the behaviour's first update call of any kind.
class UpdateLists final : public LifecycleObserver {
public:
    /// Which update call a pass makes.
    enum class Call { FixedUpdate, Update, LateUpdate };

    explicit UpdateLists(CoroutineScheduler& coroutines) noexcept : coroutines_(coroutines) {}

    void BehaviourEnabled(MonoBehaviour& behaviour, bool first) override;
    void BehaviourDisabled(MonoBehaviour& behaviour) override;
    void BehaviourDeactivated(MonoBehaviour& behaviour) override;
    void BehaviourDestroyed(MonoBehaviour& behaviour) override;

    /// Calls `Start` on every live behaviour whose `Start` is pending, again until none is left (a `Start`
    /// may make more). A pending behaviour that is not live keeps waiting.
    void RunPendingStarts();
    /// Calls `call` on the behaviours live when the pass begins, skipping those no longer live when
    /// their turn comes; each call is a catch boundary. The pass walks the lists themselves: what goes
    /// live during it waits for the next pass.
    void RunUpdates(Call call);
    /// The live behaviours in update order.
    std::vector<Ref<MonoBehaviour>> get_live() const;
    /// Behaviours whose `Start` has not run yet.
    size_t get_pendingStartCount() const noexcept { return pendingStarts_.size(); }

private:
    using Key = std::pair<int32_t, uint64_t>;

    /// One keyed behaviour; its place in its group never changes while it lives (a dropped entry stays
    /// until the group is compacted between passes).
    struct Entry {
        Ref<MonoBehaviour> behaviour;
        bool live = false;
        /// Whether it was live when pass `recordedPass` began, recorded at its first change in that pass.
        bool liveAtPassStart = false;
        uint64_t recordedPass = 0;
        /// The class's `TypeInfo::FrameCall` bits: passes skip a call it leaves empty.
        uint8_t calls = 0;
    };
    /// Behaviours of one execution order, by first-enable sequence (so new ones append).
    using Group = std::vector<Entry>;

    /// The behaviour's entry in these lists, or null (never keyed, or keyed by an earlier player's lists).
    Entry* EntryOf(const MonoBehaviour& behaviour);
    void SetLive(Entry& entry, bool live) noexcept;
    void Compact();

    CoroutineScheduler& coroutines_;
    std::map<int32_t, Group> groups_;
    std::map<Key, Ref<MonoBehaviour>> pendingStarts_;
    uint64_t pass_ = 0;
    bool inPass_ = false;
    size_t dropped_ = 0;
    size_t entries_ = 0;
};

}  // namespace engine
