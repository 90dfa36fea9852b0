// The end-of-animation despawner's watch.
#include "game/characters/AnimationEndDespawner.h"

#include "engine/base/Exception.h"
#include "engine/runtime/YieldInstruction.h"
#include "game/core/GameObjectPool.h"

namespace game {

// Polls an object's animator and gives the object up once its first layer has played through.
// Awake caches the animator, each enable restarts the single watch coroutine, and the watch either
// calls OnFinished or despawns through the pool.
void AnimationEndDespawner::Reflect(engine::Reflector<AnimationEndDespawner>& v) {
    v.field("CheckInterval", &AnimationEndDespawner::CheckInterval);
}

void AnimationEndDespawner::Awake() {
    Animator = GetComponent<engine::Animator>();
}

void AnimationEndDespawner::OnEnable() {
    // A disabled component's watch goes on; enabling it again must not start a second one.
    StopCoroutine(watch);
    watch = StartCoroutine(Watch());
}

engine::Routine AnimationEndDespawner::Watch() {
    for (;;) {
        // The wait comes before the check, so at the default 0.5 an animation ending after 0.6
        // seconds is noticed at about 1.0.
        co_yield engine::WaitForSeconds(CheckInterval);
        engine::CheckNotNull(Animator, "AnimationEndDespawner.Animator");
        // The whole part of normalizedTime counts loops, so a looping state also qualifies after
        // its first pass.
        if (Animator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1.0f) {
            if (OnFinished) {
                OnFinished(get_gameObject());
            } else {
                engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
                GameObjectPool::Instance->Despawn(get_gameObject());
            }
        }
    }
}

}  // namespace game
