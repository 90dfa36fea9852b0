// The character's lifecycle, state behaviours, speed, reset, placement and facing.
#include "game/characters/Character.h"

#include "engine/animation/Animator.h"
#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/CharacterAfterimageState.h"
#include "game/characters/CharacterStateFlags.h"
#include "game/characters/GroundShadow.h"
#include "game/characters/SpeedSyncState.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "game/core/GameObjectPool.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"
#include "game/core/UiTextSetter.h"
#include "game/levels/LevelScriptRunner.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/AttackHitbox.h"
#include "game/objects/CurveMotionState.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/MoveRestrictionState.h"
#include "game/objects/OffscreenDespawner.h"
#include "game/objects/SlowMotionState.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

// Builds, resets and places a pooled actor. `Awake` collects the parts and saves the rest values,
// `OnEnable` registers the tick handler, and `Initialize`, run from `Start` and `Reinitialize`,
// sets speed and facing. `Reset` brings the run-time state back, using the values `Awake` saved.
// `SetPosition` brings the fixed-point position and the transform together, while `PlaceAt` writes
// the transform alone. The setters for facing, walking and backing away test the state flags and
// then call their `Apply` counterparts, which test none.
std::vector<engine::Ref<Character>> Character::AllCharacters;
int32_t Character::AllCharactersTick = -1;

Character::Character() = default;

Character::~Character() = default;

void Character::Reflect(engine::Reflector<Character>& v) {
    v.field("bodyCollider", &Character::bodyCollider)
        .field("bodyObject", &Character::bodyObject)
        .field("moveSpeed", &Character::moveSpeed)
        .field("gravityScale", &Character::gravityScale)
        .field("defaultLayerName", &Character::defaultLayerName)
        .field("controllable", &Character::controllable)
        .field("transformTable", &Character::transformTable)
        .field("motionOffset", &Character::motionOffset)
        .field("pushSeconds", &Character::pushSeconds)
        .field("pushSpeed", &Character::pushSpeed)
        .field("bounceEffect", &Character::bounceEffect)
        .field("bounceSound", &Character::bounceSound)
        .field("lastBounceSound", &Character::lastBounceSound)
        .field("tumbleSpeedScale", &Character::tumbleSpeedScale)
        .field("bounceCooldownSeconds", &Character::bounceCooldownSeconds)
        .field("collisionsEnabled", &Character::collisionsEnabled)
        .field("escapeCost", &Character::escapeCost)
        .field("boostCost", &Character::boostCost)
        .field("boostDrainPerSecond", &Character::boostDrainPerSecond)
        .field("boostSpeedBonus", &Character::boostSpeedBonus)
        .field("initialBoolA", &Character::initialBoolA)
        .field("initialBoolB", &Character::initialBoolB)
        .field("baseSpeedMultiplier", &Character::baseSpeedMultiplier)
        .field("stateSpeedTable", &Character::stateSpeedTable)
        .field("specialRange", &Character::specialRange)
        .field("keepFacingInActions", &Character::keepFacingInActions)
        .field("hiddenWhileReset", &Character::hiddenWhileReset)
        .field("portraitNormal", &Character::portraitNormal)
        .field("portraitHurt", &Character::portraitHurt)
        .field("portraitAlternate", &Character::portraitAlternate)
        .runtimeField("facingLeft", &Character::facingLeft)
        .runtimeField("dead", &Character::dead)
        .method("Reinitialize", &Character::Reinitialize)
        .method("ResetAndRelease", &Character::ResetAndRelease)
        .method("FinishDeath", &Character::FinishDeath)
        .method("SetVerticalVelocity", &Character::SetVerticalVelocity)
        .method("LockMovement", &Character::LockMovement)
        .method("UnlockMovement", &Character::UnlockMovement)
        .method("LockAttack", &Character::LockAttack)
        .method("UnlockAttack", &Character::UnlockAttack)
        .method("LockJump", &Character::LockJump)
        .method("UnlockJump", &Character::UnlockJump)
        .method("SetInvulnerable", &Character::SetInvulnerable)
        .method("ClearInvulnerable", &Character::ClearInvulnerable)
        .method("ClearInvulnerableUnlessPlayer", &Character::ClearInvulnerableUnlessPlayer)
        .method("SetExposed", &Character::SetExposed)
        .method("ClearExposed", &Character::ClearExposed)
        .method("SetHitImmune", &Character::SetHitImmune)
        .method("ClearHitImmune", &Character::ClearHitImmune)
        .method("SetBusy", &Character::SetBusy)
        .method("ClearBusy", &Character::ClearBusy)
        .method("SetHitTurnLock", &Character::SetHitTurnLock)
        .method("ClearHitTurnLock", &Character::ClearHitTurnLock)
        .method("RaiseExtraBool", &Character::RaiseExtraBool)
        .method("LowerExtraBool", &Character::LowerExtraBool)
        .method("SetQueuedAnimation", &Character::SetQueuedAnimation)
        .method("SetQueuedSecondaryAnimation", &Character::SetQueuedSecondaryAnimation)
        .method("PinInPlace", &Character::PinInPlace)
        .method("FireExtraTrigger", &Character::FireExtraTrigger)
        .method("StartAfterimage", &Character::StartAfterimage)
        .method("StopAfterimage", &Character::StopAfterimage);
}

void Character::ResetStaticState() {
    AllCharactersTick = -1;
    AllCharacters.clear();
}

engine::Ref<Character> Character::FromGameObject(const engine::Ref<engine::GameObject>& object) {
    engine::CheckNotNull(object, "object");
    return object->GetComponentInParent<Character>();
}

// `missingPart` keeps the first gap found: each later test writes it only while it is still empty,
// so a prefab without both animator and collider names the animator.
void Character::Awake() {
    const engine::Ref<engine::GameObject> self = get_gameObject();
    // Added before any state behaviour is set up, because `InitStateBehaviours` and `RefreshSpeed`
    // read the base speed from this component without a null test.
    if (self->GetComponent<engine::Animator>() && !self->GetComponent<AnimatorSpeedModifiers>()) {
        self->AddComponent<AnimatorSpeedModifiers>();
    }
    animator = GetComponent<engine::Animator>();
    if (animator) {
        animator->set_enabled(false);
    } else {
        missingPart = "an Animator";
    }

    // The buffers get their sizes here: one slot for each of the four side probes and
    // `CastBufferSize` (10) for the general casts.
    groundHits.assign(1, engine::RaycastHit2D());
    ceilingHits.assign(1, engine::RaycastHit2D());
    frontHits.assign(1, engine::RaycastHit2D());
    rearHits.assign(1, engine::RaycastHit2D());
    castHits.assign(CastBufferSize, engine::RaycastHit2D());
    layerStack.clear();

    startLayer = self->get_layer();
    const engine::Ref<engine::SpriteRenderer> body = bodyObject
                                                         ? bodyObject->GetComponent<engine::SpriteRenderer>()
                                                         : engine::Ref<engine::SpriteRenderer>();
    if (body) {
        // Read before play changes the body. `Reset` puts the sprite and rotation back, and
        // `EndTumble` the rotation.
        bodyRestSortingOrder = body->get_sortingOrder();
        bodyRestSprite = body->get_sprite();
        bodyRestRotation = bodyObject->get_transform()->get_localRotation();
    } else if (missingPart.empty()) {
        missingPart = "a body object with a SpriteRenderer";
    }
    if (!bodyCollider && missingPart.empty()) {
        missingPart = "a body collider";
    }

    // Keeps the configured gravity, which `Reset` copies back into `gravityScale`.
    baseGravityScale = gravityScale;
    blockedMoves.clear();
    blockedUntilLanding.clear();
    afterimage = GetComponent<AfterimageTrail>();
    // `get_StatusEffects` fails its check until this exists, and `RefreshSpeed` calls it during
    // `Initialize`.
    statusEffects = std::make_unique<StatusEffectList>(engine::Ref<Character>(this));
    // `OnEnable` and `OnDisable` both pass this key to the scheduler, so it must be set before the
    // first registration and stay the same until the matching removal.
    objectKey = ObjectUtil::ObjectKey(this);
    interactables.clear();

    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    // Converted once here; neither `Reset` nor `Initialize` converts `pushSeconds` again.
    pushDuration = TickScheduler::Instance->SecondsToFixedTicks(pushSeconds);

    const engine::Vector3 at = get_transform()->get_position();
    SetPosition(at.x, at.y, at.z);
}

void Character::Start() {
    Initialize();
}

void Character::Reinitialize() {
    Initialize();
}

void Character::Initialize() {
    InitStateBehaviours();
    speedMultiplier = baseSpeedMultiplier;
    // Has to follow `InitStateBehaviours`, which set the walk factor from the multiplier as it
    // stood on entry. This call recomputes the multiplier with the current bonuses and sets the
    // walk factor again.
    RefreshSpeed();
    dead = false;
    // Only a y angle of exactly 0 counts as facing right. Another angle, such as 90, is turned to
    // the 180 degrees of facing left.
    ApplyFacing(get_transform()->get_rotation().get_eulerAngles().y == 0.0f);
    if (const engine::Ref<OffscreenDespawner> despawner = GetComponent<OffscreenDespawner>()) {
        despawner->SetOffscreenCallback(engine::MakeDelegate(this, &Character::Release));
    }
}

void Character::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(objectKey, engine::MakeDelegate(this, &Character::OnTick));
    // `Start` runs once per object, so a pooled character that is switched on again gets its
    // owners and start bools from this call.
    InitStateBehaviours();
}

void Character::OnDisable() {
    // Lets a character be disabled after the scheduler is gone, for example during shutdown;
    // `OnEnable` insists on a scheduler instead.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(objectKey, engine::MakeDelegate(this, &Character::OnTick));
    }
}

// Can be repeated: it fetches the behaviours afresh, overwrites their owners and replaces
// `curveRunner`, so after a controller change the character works with the new controller's
// behaviours.
void Character::InitStateBehaviours() {
    // A prefab without its animator is reported by the tick handler, not here: one line per character.
    if (!animator) {
        return;
    }
    const engine::Ref<Character> self(this);
    for (const engine::Ref<CharacterStateFlags>& flags : animator->GetBehaviours<CharacterStateFlags>()) {
        flags->owner = self;
    }
    for (const engine::Ref<MoveRestrictionState>& restriction :
         animator->GetBehaviours<MoveRestrictionState>()) {
        restriction->owner = self;
    }
    const engine::Ref<AnimatorSpeedModifiers> modifiers = GetComponent<AnimatorSpeedModifiers>();
    for (const engine::Ref<SpeedSyncState>& sync : animator->GetBehaviours<SpeedSyncState>()) {
        sync->Owner = self;
        // Cleared first, so a label that matches neither the walk state nor the table ends up
        // without a factor.
        sync->Disable();
        if (sync->Label == kWalkingBool) {
            // Dividing by the current base speed cancels it once the factor is multiplied by that
            // base: a multiplier of 1.2 over a base of 2 gives 0.6, and 0.6 times 2 is 1.2 again.
            // The base must not be 0.
            sync->Enable(speedMultiplier / modifiers->get_CurrentBaseSpeed());
            // Walk behaviours skip the table, so an entry carrying the walk label has no effect.
            continue;
        }
        // The loop does not stop at a match; when a state name is listed twice, the later entry is
        // enabled last.
        for (const StateSpeed& entry : stateSpeedTable) {
            if (entry.stateName == sync->Label) {
                sync->Enable(entry.factor);
            }
        }
    }
    for (const engine::Ref<CharacterAfterimageState>& trail :
         animator->GetBehaviours<CharacterAfterimageState>()) {
        trail->owner = self;
    }
    for (const engine::Ref<SlowMotionState>& slow : animator->GetBehaviours<SlowMotionState>()) {
        slow->owner = self;
    }
    const std::vector<engine::Ref<CurveMotionState>> runners = animator->GetBehaviours<CurveMotionState>();
    // Only the first curve behaviour is kept and given an owner, so a controller should not rely
    // on a second one being bound here.
    curveRunner = runners.empty() ? engine::Ref<CurveMotionState>() : runners.front();
    if (curveRunner) {
        curveRunner->owner = self;
    } else if (missingPart.empty()) {
        missingPart = "a CurveMotionState on its animator";
    }

    const engine::Ref<SpawnTag> tag = GetComponent<SpawnTag>();
    if (tag) {
        // Written in both cases, so a reused animator does not keep a true value from earlier; a
        // tag named "heroB" gives true and other names give false.
        animator->SetBool(kVariantBool, tag->spawnName == kVariantSpawnName);
    } else if (missingPart.empty()) {
        missingPart = "its own SpawnTag";
    }
    animator->SetBool(kInitialBoolA, initialBoolA);
    animator->SetBool(kInitialBoolB, initialBoolB);
    // Changes the animator's bool only; the field `dead` is cleared in `Initialize`.
    animator->SetBool(kDeadBool, false);
    animator->SetBool(kTumbleBool, false);
}

void Character::RefreshSpeed() {
    float bonus = get_StatusEffects().speedBonus;
    if (const engine::Ref<Vitals> vitals = get_gameObject()->GetComponentInChildren<Vitals>();
        vitals && vitals->get_IsBoostActive()) {
        bonus += boostSpeedBonus;
    }
    // Bonuses are summed before they multiply the base: with base 2, a status bonus of 0.1 and a
    // boost bonus of 0.2, the result is 2 x 1.3 = 2.6. It is stored before the animator test, so
    // the field is right even without an animator.
    speedMultiplier = baseSpeedMultiplier * (1.0f + bonus);
    if (!animator) {
        return;
    }
    const engine::Ref<AnimatorSpeedModifiers> modifiers = GetComponent<AnimatorSpeedModifiers>();
    const engine::Ref<Character> self(this);
    for (const engine::Ref<SpeedSyncState>& sync : animator->GetBehaviours<SpeedSyncState>()) {
        sync->Owner = self;
        sync->Disable();
        if (sync->Label == kWalkingBool) {
            sync->Enable(speedMultiplier / modifiers->get_CurrentBaseSpeed());
        }
    }
}

StatusEffectList& Character::get_StatusEffects() const {
    engine::CheckNotNull(statusEffects.get(), "Character.statusEffects");
    return *statusEffects;
}

// The write is dropped, not kept for later, while the animator is absent or uninitialized. This
// lets `Reset` run at such a time.
void Character::SetAnimatorBool(const char* name, bool value) {
    if (animator && animator->get_isInitialized()) {
        animator->SetBool(name, value);
    }
}

// Needs `Awake` to have saved the start layer, body sprite, body rotation and gravity. It does not
// touch `dead` or the facing; `Initialize` sets those, so a character going back into play needs
// that step too.
void Character::Reset() {
    // The subclass hook runs first and still sees the state from before the reset.
    ResetExtras();

    movementLocked = false;
    SetAnimatorBool(kMovementLockBool, false);
    attackLocked = false;
    jumpLocked = false;
    invulnerable = false;
    exposed = false;
    hitImmune = false;
    busy = false;
    hitTurnLock = false;
    SetAnimatorBool(kHitTurnLockBool, false);

    curveActive = false;
    // This copies the last motion speed into `velocity`, so it must stay ahead of the lines below
    // that set the velocities to zero; otherwise the reset character would keep moving.
    EndScriptedMotion();
    powerUpActive = false;
    powerUpElapsed = 0;
    powerUpDuration = 0;
    // Called after `powerUpActive` is cleared, so that this character no longer counts as having a
    // power-up when the shared camera and sound effects are decided.
    UpdatePowerUpEffects();

    blockedMoves.clear();
    blockedUntilLanding.clear();
    attached = false;
    currentMoveSpeed = 0;
    moving = false;
    backingAway = false;
    zoneVelocity = FixInt2::Zero;
    motionVelocity = FixInt2::Zero;
    velocity = FixInt2::Zero;
    // Zero only for the rest of this method: its last lines read both positions back from the
    // transform.
    position = FixInt3::Zero;
    previousPosition = FixInt3::Zero;

    get_gameObject()->set_layer(startLayer);
    queuedPrimaryAnimation.clear();
    queuedSecondaryAnimation.clear();

    // A move cut off midway may have left a hitbox on. The attack colliders are switched off and,
    // below, the collider of the `Vitals` is switched on, so the character starts able to be hit
    // but not hitting.
    for (const engine::Ref<AttackHitbox>& hitbox :
         get_gameObject()->GetComponentsInChildren<AttackHitbox>()) {
        if (const engine::Ref<engine::Collider2D> collider = hitbox->GetComponent<engine::Collider2D>()) {
            collider->set_enabled(false);
        }
    }
    if (const engine::Ref<Vitals> vitals = get_gameObject()->GetComponentInChildren<Vitals>()) {
        if (const engine::Ref<engine::Collider2D> collider = vitals->GetComponent<engine::Collider2D>()) {
            collider->set_enabled(true);
        }
        // Inside the test because the layer stack applies to the object that holds the `Vitals`.
        ResetLayers();
    }

    for (const engine::Ref<engine::GameObject>& hidden : hiddenWhileReset) {
        if (hidden) {
            hidden->SetActive(false);
        }
    }
    engine::CheckNotNull(bodyObject, "Character.bodyObject");
    // The death blink toggles the body, so it is made visible again. Below, only the alpha is
    // raised to 1, and the red, green and blue of the tint stay as they are.
    bodyObject->SetActive(true);
    const engine::Ref<engine::SpriteRenderer> body = bodyObject->GetComponent<engine::SpriteRenderer>();
    engine::CheckNotNull(body, "SpriteRenderer");
    engine::Color tint = body->get_color();
    tint.a = 1.0f;
    body->set_color(tint);
    body->set_sprite(bodyRestSprite);

    wasGrounded = false;
    EndTumble();
    deathBlink = engine::Coroutine();
    afterimageElapsed = 0;
    if (afterimage) {
        afterimage->SetTrailEnabled(false);
    }

    deathProcessed = false;
    gravityScale = baseGravityScale;
    get_StatusEffects().Clear();
    grounded = false;
    wallAhead = false;
    wallBehind = false;
    ceilingHit = false;
    bounceReadyLeft = 0;
    bounceReadyRight = 0;
    bounceReadyTop = 0;
    bounceReadyBottom = 0;

    // Repeated here because `EndTumble` returns early when no tumble runs and then leaves the
    // rotation alone.
    bodyObject->get_transform()->set_localRotation(bodyRestRotation);
    if (marker) {
        engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
        GameObjectPool::Instance->Despawn(marker->get_gameObject());
        // Forgetting the marker keeps a second `Reset` from giving the same object to the pool
        // twice.
        marker = nullptr;
    }

    // The transform is the source here, so a reset leaves the character where it stands and only
    // rebuilds the fixed-point values from it.
    const engine::Vector3 at = get_transform()->get_position();
    SetPosition(at.x, at.y, at.z);
}

void Character::ResetAndRelease() {
    Reset();
    Release();
}

// The base class ignores the name and asks for an unlock for every move; an override can exempt
// some.
bool Character::RequiresUnlock(std::string_view) {
    return true;
}

void Character::SetPosition(float x, float y, float z) {
    position = FixInt3::FromVector3({x, y, z});
    // Equal positions make a placement a jump with no movement behind it, so the next step does
    // not measure a path from the old place. An x of 1.2345 is stored as 1234 in both, while the
    // transform keeps 1.2345.
    previousPosition = position;
    get_transform()->set_position({x, y, z});
}

void Character::ApplyFacing(bool faceRight) {
    facingLeft = !faceRight;
    const engine::Ref<engine::Transform> transform = get_transform();
    const engine::Vector3 e = transform->get_rotation().get_eulerAngles();
    // The y angle is set outright, not turned by a further 180, so facing the same way twice
    // changes nothing. The x and z angles pass through.
    transform->set_rotation(engine::Quaternion::Euler(e.x, facingLeft ? 180.0f : 0.0f, e.z));
}

void Character::PlaceAt(bool faceLeft, bool local, float x, float y) {
    if (attached) {
        return;
    }
    const engine::Ref<engine::Transform> transform = get_transform();
    if (local) {
        transform->set_localPosition({x, y, transform->get_localPosition().z});
    } else {
        transform->set_position({x, y, transform->get_position().z});
    }
    // Calls the unguarded form, so a placement also turns a character that is dead, locked or
    // busy.
    ApplyFacing(!faceLeft);
}

void Character::SetFacing(bool faceRight, bool force) {
    // Tested apart from the locks, so `force` cannot turn a dead character.
    if (dead) {
        return;
    }
    if ((movementLocked || busy) && !force) {
        return;
    }
    ApplyFacing(faceRight);
}

void Character::SetMoving(bool value) {
    if (movementLocked || dead || busy) {
        return;
    }
    ApplyMoving(value);
}

// Writes to the animator directly, without the initialized test in `SetAnimatorBool`. The null
// check stands before both writes, so the bool and `moving` change together.
void Character::ApplyMoving(bool value) {
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetBool(kWalkingBool, value);
    moving = value;
}

void Character::SetBackingAway(bool value, bool force) {
    // Here `force` overrides `dead` as well, unlike in `SetFacing`.
    if ((movementLocked || dead || busy) && !force) {
        return;
    }
    ApplyBackingAway(value);
}

void Character::ApplyBackingAway(bool value) {
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetBool(kBackingAwayBool, value);
    backingAway = value;
}

void Character::SetVerticalVelocity(float v) {
    // Replaces the vertical part alone, so the horizontal speed is kept; 2.5 units per second is
    // stored as 2500.
    velocity.y = FixedMath::ToFixed(v);
}

void Character::SetParent(const engine::Ref<engine::Transform>& parent) {
    const engine::Ref<engine::Transform> transform = get_transform();
    // Points of a world-space motion do not depend on the parent and need no change. Local ones go
    // out through the old parent and in through the new one: with unrotated, unscaled parents at x
    // 10 and x 5, a local x of 2 becomes world 12 and then local 7.
    if (motionActive && motionLocal) {
        // A root's local space is the world's.
        const engine::Ref<engine::Transform> old = transform->get_parent();
        const engine::Vector3 fromWorld = old ? old->TransformPoint(motionFrom) : motionFrom;
        const engine::Vector3 toWorld = old ? old->TransformPoint(motionTo) : motionTo;
        motionFrom = parent ? parent->InverseTransformPoint(fromWorld) : fromWorld;
        motionTo = parent ? parent->InverseTransformPoint(toWorld) : toWorld;
    }
    // Must come after the conversion, which still needs `get_parent` to return the old parent.
    transform->SetParent(parent, true);
}

void Character::SetComponentEnabled(bool value) {
    const engine::Ref<GroundShadow> shadow = GetComponent<GroundShadow>();
    // The shadow is required even when switching off; a character without one fails here.
    engine::CheckNotNull(shadow, "GroundShadow");
    shadow->set_enabled(value);
}

void Character::SetControllable(bool value, bool notify) {
    // Stored before the script is told, so its step for each player already sees the new value.
    controllable = value;
    if (!notify) {
        return;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<LevelScriptRunner> script = GameRoot::Instance->activeScript;
    if (script && GameRoot::Instance->ContainsPlayer(engine::Ref<Character>(this))) {
        script->ForEachPlayer();
    }
}

void Character::EndScriptedMotion() {
    motionActive = false;
    motionOffset = engine::Vector3::zero;
    // Hands over the speed and then clears its source. A second call in a row would therefore set
    // `velocity` to zero, so call this once per motion unless a standstill is wanted.
    velocity = motionVelocity;
    motionVelocity = FixInt2::Zero;
}

void Character::EndTumble() {
    if (!tumbling) {
        return;
    }
    engine::CheckNotNull(bodyObject, "Character.bodyObject");
    const engine::Ref<engine::Transform> body = bodyObject->get_transform();
    body->set_localRotation(bodyRestRotation);
    // Only the rotation has a saved rest value. The position goes back to zero, so the body object
    // has to rest at its parent's origin.
    body->set_localPosition(engine::Vector3::zero);
    tumbling = false;
    bouncesLeft = 0;
    tumbleVelocity = FixInt2::Zero;
    SetAnimatorBool(kTumbleBool, false);
    tumbleStartGrounded = false;
    tumbleLeftStart = false;
}

}  // namespace game
