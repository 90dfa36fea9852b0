// OffscreenDespawner: returns its object to the pool once it leaves the view; here, the callback that
// replaces the despawn.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "game/core/TickHandlerOp.h"

namespace game {

class OffscreenDespawner : public engine::MonoBehaviour {
    ENGINE_TYPE(OffscreenDespawner, engine::MonoBehaviour, "Objects.OffscreenDespawner")

public:
    /// Called instead of despawning when the object leaves the view (null: despawn).
    void SetOffscreenCallback(TickAction callback) { offscreenCallback = std::move(callback); }
    const TickAction& get_OffscreenCallback() const noexcept { return offscreenCallback; }

private:
    TickAction offscreenCallback;
};

}  // namespace game
