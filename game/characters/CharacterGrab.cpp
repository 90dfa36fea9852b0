// The character's side of being held: caught, held at a random offset, let go.
#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/characters/Character.h"
#include "game/characters/GrabZone.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"

namespace game {

namespace {

engine::SpriteRenderer& BodyRenderer(const engine::Ref<engine::GameObject>& bodyObject) {
    engine::CheckNotNull(bodyObject, "Character.bodyObject");
    const engine::Ref<engine::SpriteRenderer> body = bodyObject->GetComponent<engine::SpriteRenderer>();
    engine::CheckNotNull(body, "SpriteRenderer");
    return *body;
}

}  // namespace

void Character::AttachTo(bool holderOnLeft, const engine::Ref<engine::Transform>& holder, bool playTrigger) {
    engine::CheckNotNull(holder, "holder");
    if (motionActive) {
        EndScriptedMotion();
    }
    // Caught again while held: the parent to go back to is still the one before the first grab.
    if (!attached) {
        savedParent = get_transform()->get_parent();
    }
    for (const engine::Ref<GrabZone>& zone :
         CommonUtils::GetComponentsInChildrenList<GrabZone>(get_gameObject(), false)) {
        zone->ReleaseAll(true, 0.0f, 0.0f);
    }
    SetParent(holder);
    // Two draws in this order: x, then y; they are part of the shared sequence.
    const float rx = FixedMath::RandomRange(-kHoldOffset, kHoldOffset);
    const float ry = FixedMath::RandomRange(-kHoldOffset, kHoldOffset);
    get_transform()->set_localPosition({rx, ry, 0.0f});
    attached = true;
    SetVerticalVelocity(0.0f);
    gravityScale = 0.0f;
    ApplyFacing(!holderOnLeft);
    BodyRenderer(bodyObject).set_sortingOrder(kHeldSortingOrder);
    if (playTrigger) {
        engine::CheckNotNull(animator, "Character.animator");
        animator->SetTrigger(kGrabbedTrigger);
    }
}

void Character::AttachToIfAlive(bool holderOnLeft, const engine::Ref<engine::Transform>& holder,
                                bool playTrigger) {
    if (!dead) {
        AttachTo(holderOnLeft, holder, playTrigger);
    }
}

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
    BodyRenderer(bodyObject).set_sortingOrder(bodyRestSortingOrder);
    position = FixInt3::FromVector3(get_transform()->get_position());
}

void Character::DetachIfAliveAndAttached(float releaseX, float releaseY) {
    if (!dead && attached) {
        Detach(releaseX, releaseY);
    }
}

}  // namespace game
