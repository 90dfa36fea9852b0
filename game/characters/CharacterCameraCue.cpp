// The death cue's check and its release event.
#include "game/characters/CharacterCameraCue.h"

#include "engine/animation/Animator.h"
#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/render/Camera.h"
#include "game/characters/AnimEventReceiver.h"
#include "game/characters/Character.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"

namespace game {

// Watches one character and sets a trigger on a camera's animator the first tick that character is
// found dead; separately, an animation event text can release it. Awake builds the key that
// OnEnable registers the tick handler under and OnDisable removes it by, so the key must stay
// unchanged in between.
void CharacterCameraCue::Reflect(engine::Reflector<CharacterCameraCue>& v) {
    v.field("WatchedCharacter", &CharacterCameraCue::WatchedCharacter)
        .runtimeField("Fired", &CharacterCameraCue::Fired)
        .runtimeField("ObjectKey", &CharacterCameraCue::ObjectKey)
        .method(AnimEventReceiver::kEventMessage, &CharacterCameraCue::OnEvent);
}

void CharacterCameraCue::Awake() {
    ObjectKey = ObjectUtil::ObjectKey(this);
}

void CharacterCameraCue::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(ObjectKey, engine::MakeDelegate(this, &CharacterCameraCue::OnTick));
}

void CharacterCameraCue::OnDisable() {
    // During teardown the scheduler may already be gone, so a missing one is skipped here, while
    // OnEnable treats it as an error.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(ObjectKey,
                                            engine::MakeDelegate(this, &CharacterCameraCue::OnTick));
    }
}

void CharacterCameraCue::OnTick(float) {
    engine::CheckNotNull(WatchedCharacter, "CharacterCameraCue.WatchedCharacter");
    if (Fired || !WatchedCharacter->dead) {
        return;
    }
    if (const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(get_gameObject())) {
        if (const engine::Ref<engine::Animator> animator = camera->GetComponent<engine::Animator>()) {
            animator->SetTrigger(kCueTrigger);
        }
    }
    // Set even when no camera or animator was found, so a missed cue is not retried on later
    // ticks.
    Fired = true;
}

void CharacterCameraCue::OnEvent(const std::string& text) {
    if (text == kReleaseWord) {
        engine::CheckNotNull(WatchedCharacter, "CharacterCameraCue.WatchedCharacter");
        WatchedCharacter->Release();
    }
}

}  // namespace game
