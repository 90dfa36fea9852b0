// The contact helper's per-tick update and its shared collider list.
#include "game/characters/TriggerContactHelper.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/core/CommonUtils.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"

namespace game {

namespace {

// Reports when other trigger colliders begin, continue and stop overlapping one collider, by
// polling instead of physics callbacks. Each update gathers the current overlaps, compares them
// with those of the update before, and fires the callbacks from the difference. The candidates
// come from one static list that all helpers share and that is rebuilt once per tick. Update has
// to be called regularly, as contacts change only there or through a clear.
bool Contains(const std::vector<engine::Ref<engine::Collider2D>>& list,
              const engine::Ref<engine::Collider2D>& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// The flag outlives a statics reset, so the reset handler is registered a single time however
// often the list is rebuilt.
void RegisterStatics() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::StaticsRegistry::Register("game.TriggerContactHelper",
                                          [] { TriggerContactHelper::ResetStatics(); });
    }
}

}  // namespace

std::vector<engine::Ref<engine::Collider2D>> TriggerContactHelper::AllColliders;
int32_t TriggerContactHelper::LastTick = -1;

TriggerContactHelper::TriggerContactHelper(engine::Ref<engine::Collider2D> collider)
    : Collider(std::move(collider)) {}

TriggerContactHelper& TriggerContactHelper::SetOnEnter(Callback callback) {
    OnEnter = std::move(callback);
    return *this;
}

TriggerContactHelper& TriggerContactHelper::SetOnExit(Callback callback) {
    OnExit = std::move(callback);
    return *this;
}

TriggerContactHelper& TriggerContactHelper::SetOnStay(Callback callback) {
    OnStay = std::move(callback);
    return *this;
}

void TriggerContactHelper::Update() {
    engine::CheckNotNull(Collider, "TriggerContactHelper.Collider");
    const bool enabled = Collider->get_enabled();
    // Switching the collider off forgets its contacts without calling OnExit. Anything still
    // overlapping when it is switched on again is reported through OnEnter as new.
    if (WasEnabled && !enabled) {
        ClearContacts();
    }
    WasEnabled = enabled;
    if (!enabled) {
        return;
    }

    RebuildIfStale();
    const int32_t ownLayer = Collider->get_gameObject()->get_layer();
    for (const engine::Ref<engine::Collider2D>& c : AllColliders) {
        // Destroyed since the rebuild: skipped. Switched off: skipped too, since a disabled collider's
        // bounds stay valid and an object makes itself unhittable by switching its hurtbox off.
        if (!c || c == Collider || !c->get_isTrigger() || !c->get_enabled()) {
            continue;
        }
        if (engine::Physics2D::GetIgnoreLayerCollision(ownLayer, c->get_gameObject()->get_layer())) {
            continue;
        }
        // Overlap is judged on bounds, not exact shapes. The Contains test keeps a collider that
        // is listed twice from being reported twice.
        if (!ObjectUtil::BoundsOverlap(Collider, c) || Contains(CurrentContacts, c)) {
            continue;
        }
        CurrentContacts.push_back(c);
    }

    // A callback may clear this helper or destroy a contact, so each pass walks the list as it stands, and
    // a contact destroyed meanwhile is dropped silently: dead handles all compare equal, so nobody could
    // tell which one left.
    if (OnEnter) {
        // Indexing with the size read on each pass stays valid when a callback empties the list,
        // where an iterator would dangle.
        for (size_t i = 0; i < CurrentContacts.size(); ++i) {
            if (CurrentContacts[i] && !Contains(PreviousContacts, CurrentContacts[i])) {
                OnEnter(CurrentContacts[i]);
            }
        }
    }
    if (OnStay) {
        for (size_t i = 0; i < CurrentContacts.size(); ++i) {
            if (CurrentContacts[i]) {
                OnStay(CurrentContacts[i]);
            }
        }
    }
    // With A and B before and B and C now, C enters, B and C stay, and A exits. A new contact thus
    // gets both OnEnter and OnStay in the same update.
    if (OnExit) {
        for (size_t i = 0; i < PreviousContacts.size(); ++i) {
            if (PreviousContacts[i] && !Contains(CurrentContacts, PreviousContacts[i])) {
                OnExit(PreviousContacts[i]);
            }
        }
    }
    // This must follow all three passes, which need both lists. If a callback cleared the helper,
    // an empty list is stored and the remaining overlaps enter again next time.
    PreviousContacts.assign(CurrentContacts.begin(), CurrentContacts.end());
    CurrentContacts.clear();
}

void TriggerContactHelper::ClearContacts() {
    PreviousContacts.clear();
    CurrentContacts.clear();
}

void TriggerContactHelper::ResetStatics() {
    AllColliders.clear();
    // Reset along with the list: keeping the old tick could make a helper in a tick of the same
    // number accept the emptied list as current.
    LastTick = -1;
}

// Appends to the shared list without touching the tick, so the additions are seen by all helpers
// and last until the next rebuild.
void TriggerContactHelper::CollectCollidersUnder(const engine::Ref<engine::Component>& component) {
    CommonUtils::CollectComponentsRecursive<engine::Collider2D>(component->get_transform(), AllColliders,
                                                                false);
}

void TriggerContactHelper::RebuildIfStale() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    const int32_t tick = TickScheduler::Instance->get_CurrentTick();
    // The first helper to update in a tick pays for the scan and the others reuse it. Colliders
    // created later in that tick are missed until the next one, unless CollectCollidersUnder adds
    // them.
    if (LastTick == tick) {
        return;
    }
    RegisterStatics();
    AllColliders.clear();
    ObjectUtil::CollectLevelColliders(AllColliders);
    LastTick = tick;
}

}  // namespace game
