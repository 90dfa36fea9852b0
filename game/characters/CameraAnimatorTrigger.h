// CameraAnimatorTrigger: a trigger volume that fires an animator trigger on the main camera or on itself.
#pragma once

#include <string>

#include "engine/animation/Animator.h"
#include "game/levels/TriggerBase.h"

namespace game {

/// When it fires it sets `TriggerName` on the chosen animator; with `WaitForAnimation` it then waits for
/// the animator's current animation (two ticks and the state's length) and returns its object to the
/// pool. Main thread only.
class CameraAnimatorTrigger : public TriggerBase {
    ENGINE_TYPE(CameraAnimatorTrigger, TriggerBase, "Characters.CameraAnimatorTrigger")

public:
    /// The main camera's animator instead of this object's.
    bool UseMainCamera = false;
    bool WaitForAnimation = true;
    std::string TriggerName;
    /// The animator of the last firing.
    engine::Ref<engine::Animator> CachedAnimator;

    static void Reflect(engine::Reflector<CameraAnimatorTrigger>& v);

    void OnFire(const engine::Ref<engine::GameObject>& obj) override;
    /// The step after the animation: back to the pool.
    void Despawn();
};

}  // namespace game
