// The camera animator trigger's firing and its follow-up.
#include "game/characters/CameraAnimatorTrigger.h"

#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/render/Camera.h"
#include "game/core/GameObjectPool.h"
#include "game/core/TickScheduler.h"

namespace game {

// Fires an animator trigger and, when asked to wait, gives the object back to the pool afterwards.
// `OnFire` picks the animator, keeps it in `CachedAnimator`, sets the trigger and starts a
// coroutine whose delegate leads to `Despawn`.
void CameraAnimatorTrigger::Reflect(engine::Reflector<CameraAnimatorTrigger>& v) {
    v.field("UseMainCamera", &CameraAnimatorTrigger::UseMainCamera)
        .field("WaitForAnimation", &CameraAnimatorTrigger::WaitForAnimation)
        .field("TriggerName", &CameraAnimatorTrigger::TriggerName)
        .method("Despawn", &CameraAnimatorTrigger::Despawn);
}

void CameraAnimatorTrigger::OnFire(const engine::Ref<engine::GameObject>&) {
    if (UseMainCamera) {
        // Looked up at each firing, so a change of main camera is followed; the branch for the
        // object's own animator searches only while nothing is cached.
        const engine::Ref<engine::Camera> camera = engine::Camera::get_main();
        engine::CheckNotNull(camera, "Camera.main");
        CachedAnimator = camera->GetComponent<engine::Animator>();
    } else if (!CachedAnimator) {
        CachedAnimator = GetComponent<engine::Animator>();
    }
    engine::CheckNotNull(CachedAnimator, "CameraAnimatorTrigger.CachedAnimator");
    CachedAnimator->SetTrigger(TriggerName);
    // Without the wait, this method starts no follow-up and leaves the object in place.
    if (WaitForAnimation) {
        StartCoroutine(TickScheduler::AfterCurrentAnimation(
            CachedAnimator, engine::MakeDelegate(this, &CameraAnimatorTrigger::Despawn), false));
    }
}

void CameraAnimatorTrigger::Despawn() {
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    GameObjectPool::Instance->Despawn(get_gameObject());
}

}  // namespace game
