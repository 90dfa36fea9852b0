// TriggerContactHelper: per-tick contact tracking of one collider against the level's trigger colliders.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace engine {
class Collider2D;
}

namespace game {

/// Contacts are found on the tick clock, in list order, never through physics callbacks. The shared
/// candidate list is rebuilt by the first update of each tick and is stale for the rest of it by design:
/// objects activated later in the tick are first seen next tick, destroyed ones are skipped. A candidate
/// counts when it is an enabled trigger other than the tracked collider, its layer collides with the
/// tracked one's and the rounded bounds overlap (edges do not touch). The tracked collider may be of
/// either kind. Main thread only, inside tick handlers.
class TriggerContactHelper {
public:
    using Callback = std::function<void(const engine::Ref<engine::Collider2D>&)>;

    engine::Ref<engine::Collider2D> Collider;
    /// A contact that is new this update.
    Callback OnEnter;
    /// A contact of the previous update that is gone; one destroyed meanwhile is dropped without it.
    Callback OnExit;
    /// Every contact of this update.
    Callback OnStay;
    std::vector<engine::Ref<engine::Collider2D>> PreviousContacts;
    /// Empty between updates.
    std::vector<engine::Ref<engine::Collider2D>> CurrentContacts;
    /// The tracked collider's enabled state at the previous update.
    bool WasEnabled = false;

    /// Every collider of the level, rebuilt once per tick, and the tick it was built at (-1: none).
    static std::vector<engine::Ref<engine::Collider2D>> AllColliders;
    static int32_t LastTick;

    explicit TriggerContactHelper(engine::Ref<engine::Collider2D> collider);

    TriggerContactHelper& SetOnEnter(Callback callback);
    TriggerContactHelper& SetOnExit(Callback callback);
    TriggerContactHelper& SetOnStay(Callback callback);

    /// The owner's per-tick step: the contacts of this tick, then enter, stay and exit callbacks in list
    /// order. A collider switched off forgets its contacts without exits and reports nothing until it is
    /// on again, when every present contact enters. Needs the clock, the game root, the level manager and
    /// the level preview manager.
    void Update();
    /// Owners call it when they are disabled or reset.
    void Reset() { ClearContacts(); }
    /// Empties both contact lists without callbacks.
    void ClearContacts();

    /// Forces a rebuild at the next update; the clock calls it when it restarts.
    static void ResetStatics();
    /// Appends the colliders under `component`'s object (inactive subtrees skipped) to the shared list.
    static void CollectCollidersUnder(const engine::Ref<engine::Component>& component);

private:
    static void RebuildIfStale();
};

}  // namespace game
