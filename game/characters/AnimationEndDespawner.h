// AnimationEndDespawner: returns an effect object to the pool once its animation has played out.
#pragma once

#include <functional>

#include "engine/animation/Animator.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Routine.h"

namespace game {

/// Every `CheckInterval` seconds of scaled game time it looks at the first layer's state; once its
/// normalized time reaches 1 the object is despawned (or handed to `OnFinished`). The watch starts on
/// every enable, so a pooled effect handed out again is watched again. Presentation only. Main thread only.
class AnimationEndDespawner : public engine::MonoBehaviour {
    ENGINE_TYPE(AnimationEndDespawner, engine::MonoBehaviour, "Characters.AnimationEndDespawner")

public:
    float CheckInterval = 0.5f;
    /// Called instead of despawning when set.
    std::function<void(const engine::Ref<engine::GameObject>&)> OnFinished;
    engine::Ref<engine::Animator> Animator;

    static void Reflect(engine::Reflector<AnimationEndDespawner>& v);

    void Awake() override;
    void OnEnable() override;
    void SetOnFinished(std::function<void(const engine::Ref<engine::GameObject>&)> callback) {
        OnFinished = std::move(callback);
    }

private:
    engine::Routine Watch();
    engine::Coroutine watch;
};

}  // namespace game
