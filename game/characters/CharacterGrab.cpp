// The character's side of being held: letting go.
#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/characters/Character.h"

namespace game {

void Character::Detach(float, float releaseY) {
    if (!attached) {
        return;
    }
    if (motionActive) {
        EndScriptedMotion();
    }
    // A holder destroyed meanwhile leaves the character where it hangs.
    if (savedParent) {
        SetParent(savedParent);
        savedParent = nullptr;
    }
    attached = false;
    engine::CheckNotNull(animator, "Character.animator");
    // Reset first: the trigger fires once even when an earlier release is still pending.
    animator->ResetTrigger(kReleasedTrigger);
    animator->SetTrigger(kReleasedTrigger);
    SetVerticalVelocity(releaseY);
    gravityScale = baseGravityScale;
    engine::CheckNotNull(bodyObject, "Character.bodyObject");
    const engine::Ref<engine::SpriteRenderer> body = bodyObject->GetComponent<engine::SpriteRenderer>();
    engine::CheckNotNull(body, "SpriteRenderer");
    body->set_sortingOrder(bodyRestSortingOrder);
    position = FixInt3::FromVector3(get_transform()->get_position());
}

void Character::DetachIfAliveAndAttached(float releaseX, float releaseY) {
    if (!dead && attached) {
        Detach(releaseX, releaseY);
    }
}

}  // namespace game
