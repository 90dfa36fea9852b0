// Character: the actor component that players and enemy units share: a fixed-point position moved on
// the tick clock, facing, contacts, the animation-driven state flags and the lifecycle of a pooled actor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Routine.h"
#include "game/core/FixInt2.h"
#include "game/core/FixInt3.h"
#include "game/core/SharedNames.h"
#include "game/core/TickHandlerOp.h"

namespace engine {
class Animator;
class BinaryReader;
class BinaryWriter;
class Collider2D;
class Sprite;
}  // namespace engine

namespace game {

class AfterimageTrail;
class CurveMotionState;
class StatusEffectList;
class UiTextSetter;

/// A replacement prefab by key.
struct CharacterTransform {
    std::string name;
    engine::Ref<engine::GameObject> prefab;

    static void Reflect(engine::Reflector<CharacterTransform>& v) {
        v.field("name", &CharacterTransform::name).field("prefab", &CharacterTransform::prefab);
    }
};

/// The animation speed factor of the animator states whose speed behaviour carries `stateName`.
struct StateSpeed {
    std::string stateName;
    float factor = 1.0f;

    static void Reflect(engine::Reflector<StateSpeed>& v) {
        v.field("stateName", &StateSpeed::stateName).field("factor", &StateSpeed::factor);
    }
};

/// The engine transform only mirrors `position` (thousandths of a world unit); every decision about
/// where a character is computes in wrapping 32-bit integers so lockstep peers and replays agree.
/// Velocities are thousandths per second; timers count thousandths of ticks, advanced by the
/// slow-motion-scaled tick amount. The prefab must carry an animator (with a `CurveMotionState`), a body
/// object with a `SpriteRenderer`, a body collider and its own `SpawnTag`; while one is missing the tick
/// handler fails (logged once by the clock) and the other characters tick on. Main thread only.
class Character : public engine::MonoBehaviour {
    ENGINE_TYPE(Character, engine::MonoBehaviour, "Characters.Character")

public:
    static constexpr int32_t CastBufferSize = 10;

    // Animator parameters the character sets.
    static constexpr const char* kWalkingBool = "Walking";
    static constexpr const char* kBackingAwayBool = "BackingAway";
    static constexpr const char* kMovementLockBool = "MovementLocked";
    static constexpr const char* kHitTurnLockBool = "HitTurnLock";
    static constexpr const char* kDeadBool = "Dead";
    static constexpr const char* kTumbleBool = "Tumble";
    static constexpr const char* kGroundedBool = "Grounded";
    static constexpr const char* kWallAheadBool = "WallAhead";
    static constexpr const char* kWallBehindBool = "WallBehind";
    static constexpr const char* kCeilingBool = "Ceiling";
    static constexpr const char* kInitialBoolA = "InitialA";
    static constexpr const char* kInitialBoolB = "InitialB";
    /// True for the character whose own spawn tag is named `kVariantSpawnName`.
    static constexpr const char* kVariantBool = "Variant";
    static constexpr const char* kVariantSpawnName = "heroB";
    /// The boost's trigger; its name is also the key of the boost's animator speed factor.
    static constexpr const char* kBoostTrigger = "Boost";
    /// Fired on every release from a holder.
    static constexpr const char* kReleasedTrigger = "Released";
    /// Fired when a grab zone catches the character (when the zone asks for it).
    static constexpr const char* kGrabbedTrigger = "Grabbed";
    /// A held character hangs up to this far (world units, each axis) from the attach point.
    static constexpr float kHoldOffset = 0.3f;
    /// The body's drawing order while held: behind the holder.
    static constexpr int32_t kHeldSortingOrder = -10;
    // Hit reaction triggers; a light hit fires the same text as the default hurtbox layer.
    static constexpr const char* kLaunchTrigger = "Launch";
    static constexpr const char* kLightHitTrigger = SharedNames::kHurtName;
    /// A heavy hit's trigger (and the clip slot whose override selects it); knock-down otherwise.
    static constexpr const char* kHeavyHitTrigger = "HeavyHit";
    /// Knock-downs and deaths.
    static constexpr const char* kKnockDownTrigger = "KnockDown";
    static constexpr const char* kBlockTrigger = "Block";
    /// Broadcast over the stage when a player is out (with the player id) and when all are.
    static constexpr const char* kPlayerOutMessage = "OnPlayerOut";
    static constexpr const char* kAllPlayersOutMessage = "OnAllPlayersOut";
    /// The death blink: this many toggles of the body, this many ticks apart.
    static constexpr int32_t kDeathBlinkToggles = 15;
    static constexpr int32_t kDeathBlinkTicks = 5;
    /// The camera animator's bool while a player's power-up runs.
    static constexpr const char* kPowerUpCameraBool = "PowerUp";
    /// The hurtbox layer while no animation state pushed one.
    static constexpr const char* kDefaultLayerName = SharedNames::kHurtName;
    /// The hurtbox layer a joining or switched-in player holds while it appears.
    static constexpr const char* kEntranceLayerName = "Entrance";
    // Action triggers and the pick-up move (texts of the animator controllers).
    static constexpr const char* kPrimaryTrigger = "Primary";
    static constexpr const char* kSecondaryTrigger = "Secondary";
    static constexpr const char* kSpecialTrigger = "Special";
    static constexpr const char* kPickUpTrigger = "PickUp";
    static constexpr const char* kJumpTrigger = "Jump";
    static constexpr const char* kGroundTrigger = "Ground";
    static constexpr const char* kEscapeTrigger = "Escape";
    static constexpr const char* kExtraTrigger = "Extra";
    /// The move whose play first looks for a pickup to collect.
    static constexpr const char* kPickUpMoveName = "Interact";
    /// The bool `RaiseExtraBool` and `LowerExtraBool` set.
    static constexpr const char* kExtraBool = "ExtraFlag";
    /// UTF-16 units of a session name the name marker shows at most.
    static constexpr int32_t kMarkerNameLimit = 24;
    /// The layers whose colliders stop a character (the ground layer also carries it).
    static constexpr const char* kSolidLayerNames[3] = {"Wall", "PlayerWall", "EnemyWall"};

    // Serialized and run-time state, in the order of the data model.
    engine::Ref<engine::Collider2D> bodyCollider;
    engine::Ref<engine::GameObject> bodyObject;
    bool facingLeft = false;
    /// Walking speed, world units per second.
    float moveSpeed = 0.0f;
    int32_t moveSpeedFixed = 0;
    int32_t currentMoveSpeed = 0;
    FixInt2 zoneVelocity;
    FixInt2 velocity;
    bool wasGrounded = false;
    FixInt3 position;
    FixInt3 previousPosition;
    float gravityScale = 4.0f;
    int32_t gravityScaleFixed = 0;
    bool grounded = false;
    bool wallAhead = false;
    bool wallBehind = false;
    bool ceilingHit = false;
    std::vector<engine::RaycastHit2D> groundHits;
    std::vector<engine::RaycastHit2D> ceilingHits;
    std::vector<engine::RaycastHit2D> frontHits;
    std::vector<engine::RaycastHit2D> rearHits;
    std::vector<engine::RaycastHit2D> castHits;
    bool dead = false;
    engine::Ref<engine::Animator> animator;
    bool movementLocked = false;
    bool attackLocked = false;
    bool jumpLocked = false;
    bool invulnerable = false;
    bool exposed = false;
    bool hitImmune = false;
    bool busy = false;
    bool hitTurnLock = false;
    std::string queuedPrimaryAnimation;
    std::string queuedSecondaryAnimation;
    /// Hurtbox layer names pushed by animation states, top last.
    std::vector<std::string> layerStack;
    std::string defaultLayerName = kDefaultLayerName;
    int32_t startLayer = 0;
    bool controllable = true;
    float baseGravityScale = 4.0f;
    engine::Quaternion bodyRestRotation;
    int32_t bodyRestSortingOrder = 0;
    engine::Ref<engine::Sprite> bodyRestSprite;
    bool moving = false;
    bool backingAway = false;
    bool attached = false;
    engine::Ref<engine::Transform> savedParent;
    std::vector<CharacterTransform> transformTable;
    // Scripted motion.
    bool motionActive = false;
    engine::Vector3 motionTo;
    int32_t motionDuration = 0;
    int32_t motionElapsed = 0;
    engine::Vector3 motionOffset;
    engine::Vector3 motionFrom;
    bool motionLocal = false;
    FixInt2 motionVelocity;
    bool motionMirrored = false;
    // Curve motion.
    int32_t curveDuration = 0;
    int32_t curveElapsed = 0;
    bool curveActive = false;
    engine::AnimationCurve curveX;
    engine::AnimationCurve curveY;
    // Push.
    bool pushActive = false;
    int32_t pushElapsed = 0;
    float pushSeconds = 0.2f;
    int32_t pushDuration = 0;
    int32_t pushStartSpeed = 0;
    int32_t pushSpeed = 600;
    int32_t pushCurrent = 0;
    // Tumble.
    int32_t bouncesLeft = 0;
    bool tumbling = false;
    FixInt2 tumbleVelocity;
    bool tumbleStartGrounded = false;
    bool tumbleLeftStart = false;
    engine::Ref<engine::GameObject> bounceEffect;
    std::string bounceSound;
    std::string lastBounceSound;
    engine::Vector2 bodyReferenceDirection{1.0f, 0.0f};
    int32_t tumbleSpeedScale = 300;
    int32_t tumbleStartY = 0;
    float bounceCooldownSeconds = 1.0f;
    int32_t bounceReadyLeft = 0;
    int32_t bounceReadyRight = 0;
    int32_t bounceReadyTop = 0;
    int32_t bounceReadyBottom = 0;
    bool collisionsEnabled = true;
    engine::Coroutine deathBlink;
    engine::Ref<CurveMotionState> curveRunner;
    std::map<std::string, bool, engine::OrdinalLessCompare> blockedMoves;
    std::map<std::string, bool, engine::OrdinalLessCompare> blockedUntilLanding;
    float escapeCost = 10.0f;
    float boostCost = 40.0f;
    float boostDrainPerSecond = 4.0f;
    float boostSpeedBonus = 0.2f;
    engine::Ref<AfterimageTrail> afterimage;
    int32_t afterimageElapsed = 0;
    int32_t afterimageDuration = 0;
    bool initialBoolA = false;
    bool initialBoolB = false;
    float baseSpeedMultiplier = 1.0f;
    float speedMultiplier = 1.0f;
    std::vector<StateSpeed> stateSpeedTable;
    engine::Vector2 specialRange{4.0f, 2.0f};
    std::vector<engine::Ref<Character>> nearbyCandidates;
    bool powerUpActive = false;
    int32_t powerUpElapsed = 0;
    int32_t powerUpDuration = 0;
    bool keepFacingInActions = false;
    TickAction escapeCallback;
    TickAction groundCallback;
    TickAction moveCallback;
    TickAction primaryCallback;
    TickAction secondaryCallback;
    bool deathProcessed = false;
    std::vector<engine::Ref<engine::GameObject>> hiddenWhileReset;
    std::unique_ptr<StatusEffectList> statusEffects;
    std::string objectKey;
    std::vector<engine::Ref<engine::Component>> interactables;
    engine::Ref<UiTextSetter> marker;
    /// Portraits the HUD and the dialogue panel show: normal, hurt, alternate.
    engine::Ref<engine::Sprite> portraitNormal;
    engine::Ref<engine::Sprite> portraitHurt;
    engine::Ref<engine::Sprite> portraitAlternate;

    /// Characters found by the last search, and the tick it ran at (-1: none).
    static std::vector<engine::Ref<Character>> AllCharacters;
    static int32_t AllCharactersTick;

    Character();
    ~Character() override;

    static void Reflect(engine::Reflector<Character>& v);

    /// Forgets the shared search cache; the clock calls it when it restarts.
    static void ResetStaticState();
    /// The character on `object` or its nearest active parent, or null.
    static engine::Ref<Character> FromGameObject(const engine::Ref<engine::GameObject>& object);

    // Lifecycle.
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Runs the initialization again (a character taken back into play).
    void Reinitialize();
    /// The full state reset of pool reuse and release; the position is re-read from the transform.
    void Reset();
    void ResetAndRelease();
    /// Gives every state behaviour of the animator the character as its owner and sets the speed
    /// factors and start bools (also after an animator-controller swap).
    void InitStateBehaviours();
    /// speedMultiplier = base x (1 + speed bonus, + the boost bonus while boosting); the walk states'
    /// speed behaviours follow it, the others are cleared.
    void RefreshSpeed();

    // Overridable operations, in slot order.
    virtual void ResetExtras() {}
    /// The tick handler: movement, then the afterimage, push and power-up timers, the marker and the
    /// status regeneration, all scaled by the governing slow-motion factor.
    virtual void OnTick(float seconds);
    virtual void OnDeath(const engine::AnimationCurve& deathCurveX, const engine::AnimationCurve& deathCurveY,
                         bool pushRight, float curveSeconds);
    /// False lets a player slot use any move without an unlock test.
    virtual bool RequiresUnlock(std::string_view moveName);
    /// Back to the pool: out of the player registry, reset, despawned through the spawn registry, dropped
    /// by the HUD. Nothing while the game root's owner fallback is off (the application is quitting).
    virtual void Release();

    // Position and facing.
    /// Both fixed-point positions at (x, y, z), truncated to thousandths; the transform at (x, y, z).
    void SetPosition(float x, float y, float z);
    /// Faces right or left: `facingLeft` and the transform's turn of 180 degrees about y.
    void ApplyFacing(bool faceRight);
    /// Moves only the transform (its local position when `local`), keeping its z, then faces; the next
    /// tick takes the position from it. Nothing while attached.
    void PlaceAt(bool faceLeft, bool local, float x, float y);
    /// Ignored while dead; while movement-locked only with `force`; while busy only with `force`.
    void SetFacing(bool faceRight, bool force);
    /// Ignored while movement-locked, dead or busy.
    void SetMoving(bool value);
    /// The walking bool and `moving`, unguarded.
    void ApplyMoving(bool value);
    /// While movement-locked or dead only with `force`; while busy only with `force`.
    void SetBackingAway(bool value, bool force);
    void ApplyBackingAway(bool value);
    void SetVerticalVelocity(float v);
    /// Re-parents keeping the world position; a running local scripted motion's points follow into the
    /// new parent's space.
    void SetParent(const engine::Ref<engine::Transform>& parent);
    void SetCollisionsEnabled(bool value) noexcept { collisionsEnabled = value; }
    /// Switches the character's `GroundShadow` (required).
    void SetComponentEnabled(bool value);
    /// Keeps the character inside the camera range (or not); with `notify`, a registered player makes the
    /// game root's running level script apply its per-player step.
    void SetControllable(bool value, bool notify);

    // Movement.
    /// One movement step: `tickFraction` thousandths of a tick, `stepMs` milliseconds and `scaledSeconds`
    /// of slowed time. Nothing at all when `scaledSeconds` is 0.
    void Move(int32_t tickFraction, int32_t stepMs, float scaledSeconds);
    /// Walking, the fading push and gravity (wrapping 32-bit products, left to right).
    void UpdateVelocity(int32_t stepMs);
    /// `zoneVelocity` = the sum of the velocity zones (under the game root and the stage) containing the
    /// character's (x, y).
    void SumZoneVelocity();
    /// Starts a short horizontal shove that fades linearly to 0 over `pushDuration`.
    void StartPush(bool toRight);

    // Probes and collisions (positions in world units through `FixInt3::ToVector3`).
    /// Whether segment a-b, or the sweep of it by d (a to a + d, b to b + d, a + d to b + d), meets a
    /// collider of `mask`; the first hit lands in `buffer`.
    static bool SweptSegmentHit(const engine::Vector2& a, const engine::Vector2& b,
                                std::vector<engine::RaycastHit2D>& buffer, int32_t mask,
                                const engine::Vector2& d);
    /// The wall probes (horizontal) or the ground and ceiling probes of the proposed `proposed` against
    /// `previousPosition`; on ground, the proposed depth becomes the ground's.
    void Probe(FixInt3& proposed, bool horizontal);
    /// Stops at walls, lands on ground, bumps ceilings; nothing in a boxed stage or with collisions off.
    void ResolveCollisions(FixInt2& moveVelocity, FixInt3& proposed, bool full);
    /// Puts a character that crossed thin ground back on top of it; picks up carrier platforms.
    void CheckGroundCrossing(FixInt3& proposed, FixInt2& moveVelocity);
    /// The stage's horizontal limits and the camera range (players always, others only once inside).
    void ClampToRange(FixInt3& proposed, const FixInt3& previous);
    /// A boxed stage's box; below its floor counts as grounded.
    void ClampToArena(FixInt3& proposed);
    /// At a landing: the moves blocked until landing are freed; landing carriers pick the character up.
    void CheckLanding();
    void ClearAirMoves() { blockedUntilLanding.clear(); }
    /// Takes the depth of the ground straight below (and its carrier).
    void AdoptGroundBelow();

    // Scripted motion, curves and tumbling.
    /// Interpolates to (x, y, z) over `seconds` (in the parent's space when `local`; without a parent that
    /// is the world) in place of walking and gravity, and stays there until `EndScriptedMotion`.
    void GlideTo(bool local, float x, float y, float z, float seconds);
    /// Holds the character where it is relative to its parent; curve offsets move it from there.
    void PinInPlace();
    /// One scripted step in place of walking and gravity: the 1024ths interpolation (walking shifts the
    /// destination), curve and motion offsets (mirrored when the motion started facing left), zones,
    /// then the collisions and clamps.
    void StepScriptedMotion(int32_t tickFraction, int32_t stepMs);
    /// The character keeps the speed of its last scripted step; walking and gravity take over.
    void EndScriptedMotion();
    /// Offsets read from `x` and `y` over `seconds`, added to the scripted motion.
    void StartCurveMotion(const engine::AnimationCurve& x, const engine::AnimationCurve& y, float seconds);
    /// Nothing unless a curve motion runs; with `playFollowUp` the curve runner plays its follow-up state.
    void StopCurveMotion(bool playFollowUp);
    /// Launched at `v` (thousandths per second): with `bounces` left it bounces inside the view without
    /// gravity (at (40, 40) units per second when `v` is zero); with none it falls at 0.3 of `v` and ends on
    /// landing.
    void StartTumble(int32_t bounces, const FixInt2& v);
    /// With no bounces left the tumble velocity is cut to `tumbleSpeedScale` thousandths.
    void ScaleTumbleVelocity();
    /// Turns the body sprite along the tumble velocity about the sprite's centre.
    void OrientBodyToVelocity();
    /// Reverses the tumble at the view's (or the boxed stage's) edges and at walls, ground and ceiling,
    /// each side at most once per `bounceCooldownSeconds` unless another side bounced meanwhile.
    void BounceInView();
    /// One bounce spent: effect, sound, the new velocity and a camera shake.
    void OnTumbleBounce(const FixInt2& newVelocity);
    /// Back to the body's rest pose; nothing unless tumbling.
    void EndTumble();

    // Hits, boost and status effects, as the vitals drive them.
    /// The reaction to a hit that went through (`kind` 0 light, 1 launch, 2 heavy, 3 knock-down, 4 push
    /// without stagger); `pushRight`: the attacker is on the left. Nothing while invulnerable or dead.
    void HitReaction(bool pushRight, int32_t kind, int32_t bounces, float launchX, float launchY,
                     float curveSeconds, const engine::AnimationCurve& curveX,
                     const engine::AnimationCurve& curveY);
    /// The reaction to a blocked hit: no push; an attached character keeps its facing and plays no block.
    void BlockReaction(bool pushRight);
    /// Once per death, after it played out: a blink, then the player-down handling and the release. In
    /// mode A a player's roster switches to its next character instead (all players are announced out when
    /// there is none); in mode B a player is announced out.
    void FinishDeath();
    /// With a stage: player `playerId` is out (broadcast over the stage), then the HUD's scoreboard.
    static void AnnouncePlayerOut(int32_t playerId);
    static void AnnounceAllPlayersOut();
    void ReleaseVirtual() { Release(); }
    /// Alive again at (x, y, z) with full health or the vitals' revive fraction.
    void Respawn(bool fullHealth, float x, float y, float z);
    /// The boost's speed factor is dropped (the vitals end the boost).
    void EndBoost();
    void AddStatusEffect(int32_t typeCode, float value);
    void CopyStatusEffects(const StatusEffectList& other);
    // Being held.
    /// Held at `holder` (`holderOnLeft`: facing it to the left) at a random offset of up to `kHoldOffset`
    /// (x drawn first), without gravity, drawn behind; what this character held itself is dropped. A
    /// second grab keeps the parent saved by the first.
    void AttachTo(bool holderOnLeft, const engine::Ref<engine::Transform>& holder, bool playTrigger);
    void AttachToIfAlive(bool holderOnLeft, const engine::Ref<engine::Transform>& holder, bool playTrigger);
    /// Lets go: back under the parent it had before the first grab (when that still lives), the release
    /// trigger, vertical speed `releaseY` (world units per second; `releaseX` is not used, walking rebuilds
    /// the horizontal speed), gravity and drawing order restored, the position re-read from the transform.
    /// Nothing unless attached.
    void Detach(float releaseX, float releaseY);
    void DetachIfAliveAndAttached(float releaseX, float releaseY);

    // Death without a hit, and the online world-state record.
    /// Dead at once (network reads, scripted kills): curve motion stopped with its follow-up, under the
    /// game root, tumble, triggers, walking, power-up and scripted motion ended, the dead bool, let go
    /// when held, the vitals emptied without their death sequence. Nothing when already dead.
    void Die();
    /// The most status effects a received record may carry.
    static constexpr int32_t kMaxNetEffects = 64;
    /// The record: positions, velocity, the vitals' health and energy, the status effects in order, the
    /// first layer's state hash and normalized time, dead (53 + 8 bytes per effect, little-endian).
    void WriteNetState(engine::BinaryWriter& writer) const;
    /// Reads a whole record, then applies it (effects before health and energy; facing, state flags and
    /// tumble untouched). A record that ends early, counts effects below 0 or beyond what is left or
    /// `kMaxNetEffects`, or holds a float that is not finite is refused with one warning and nothing
    /// applied: false, and the message carrying it is to be dropped.
    bool ReadNetState(engine::BinaryReader& reader);

    // Actions. Every action is refused silently while the animation-driven flags forbid it; a move
    // plays only when the override controller maps its clip (the airborne variant while not grounded).
    // A callback stored by a `...WithCallback` entry runs once, when its action next passes its guards.
    void PrimaryActionWithCallback(TickAction callback);
    void PrimaryAction();
    void SecondaryActionWithCallback(TickAction callback);
    void SecondaryAction();
    void PlayMoveWithCallback(const std::string& name, TickAction callback);
    /// A named move: refused while dead, busy or blocked and without its clip; a player pays the
    /// unlockable's energy cost.
    void PlayMove(const std::string& name);
    void GroundActionWithCallback(TickAction callback);
    /// Only while grounded and free to move and attack.
    void GroundAction();
    void EscapeActionWithCallback(TickAction callback);
    /// Only while busy and able to pay the (reduced) escape cost; true when the escape started.
    bool TryEscape();
    // The player slots' entry points.
    void InputSetMoving(bool value) { SetMoving(value); }
    void InputSetFacing(bool faceRight, bool force) { SetFacing(faceRight, force); }
    void InputJump() { Jump(); }
    void InputActivateBoost() { TryActivateBoost(); }
    /// Fires `trigger` when its clip is mapped; otherwise nothing.
    void PlayMoveTrigger(const std::string& trigger);
    void PrimaryAttack();
    /// The special attack on the first exposed character in range (any live non-friendly one while
    /// powered up), else the primary attack.
    void PlayerPrimaryAttack();
    /// A registered player collects the first pickup its body overlaps; true when it did.
    bool TryInteract();
    /// `list` = the characters within `specialRange` (plus the range bonus), self and the dead included,
    /// in the order of the world cache (rebuilt once per tick); true when any.
    bool FindNearbyCharacters(std::vector<engine::Ref<Character>>& list);
    void Jump();
    /// The extra trigger, unguarded.
    void FireExtraTrigger();
    /// Pays the escape cost, then a one-second afterimage and the escape trigger.
    void Escape();
    /// Nothing while dead, boosting or short of `boostCost`.
    void TryActivateBoost();
    void ActivateBoost();
    bool IsMoveBlocked(std::string_view name) const;
    void BlockMove(const std::string& name);
    void UnblockMove(const std::string& name);
    void BlockMoveUntilLanding(const std::string& name);
    /// Every active move restriction of the animator frees the moves outside its own list.
    void LiftMoveRestrictions();
    /// Spawns the `transformTable` entry `key` in this character's place, then releases this one.
    void TransformInto(std::string_view key);
    /// Plays animator state `state` (on the first layer that has it) from the animator's next step; a
    /// state already playing keeps its time.
    void PlayAnimation(const std::string& state);
    /// Resets every trigger of the animator, so one set earlier does not fire after a new move.
    void ResetAnimatorTriggers();

    // State flags, switched by the animator's state behaviours and by animation events.
    void LockMovement();
    void UnlockMovement();
    void LockAttack() { attackLocked = true; }
    void UnlockAttack() { attackLocked = false; }
    void LockJump() { jumpLocked = true; }
    void UnlockJump() { jumpLocked = false; }
    void SetInvulnerable() { invulnerable = true; }
    void ClearInvulnerable() { invulnerable = false; }
    /// A registered player stays invulnerable.
    void ClearInvulnerableUnlessPlayer();
    void SetExposed() { exposed = true; }
    void ClearExposed() { exposed = false; }
    void SetHitImmune() { hitImmune = true; }
    void ClearHitImmune() { hitImmune = false; }
    void SetBusy() { busy = true; }
    void ClearBusy() { busy = false; }
    void SetHitTurnLock();
    void ClearHitTurnLock();
    void RaiseExtraBool() { SetAnimatorBool(kExtraBool, true); }
    void LowerExtraBool() { SetAnimatorBool(kExtraBool, false); }
    void SetQueuedAnimation(const std::string& value) { queuedPrimaryAnimation = value; }
    void SetQueuedSecondaryAnimation(const std::string& value) { queuedSecondaryAnimation = value; }

    // Power-up, afterimage, layers, marker.
    /// A timed power-up of `seconds` (thousandths of ticks, advanced by the scaled tick amount).
    void StartPowerUp(float seconds);
    void CancelPowerUp();
    /// The camera's power-up bool and the power-up mix follow whether any registered player has one.
    void UpdatePowerUpEffects();
    /// The afterimage trail for `seconds` (thousandths of ticks, advanced by the scaled tick amount).
    void StartAfterimage(float seconds);
    void StopAfterimage();
    bool IsAfterimageOn() const;
    /// The hurtbox (the object of the first `Vitals` in the children) goes to layer `layerName`; an
    /// unknown name keeps its layer (logged once per name).
    void PushLayer(const std::string& layerName);
    /// Back to the layer below the top, or to the default layer when none is left.
    void PopLayer();
    /// Empties the layer stack; the hurtbox goes back to the default layer.
    void ResetLayers();
    /// Whether the entrance layer is on top of the stack.
    bool IsTopLayerSpecial() const;
    /// For a registered player: the name marker (spawned once, under the panel manager's marker root)
    /// shows the session's name of that player.
    void SpawnPlayerMarker();

    // Accessors.
    bool get_IsMoving() const noexcept { return moving; }
    bool get_IsGrounded() const noexcept { return grounded; }
    bool get_FacingLeft() const noexcept { return facingLeft; }
    bool get_IsDead() const noexcept { return dead; }
    bool get_IsBusy() const noexcept { return busy; }
    bool get_IsAttackLocked() const noexcept { return attackLocked; }
    bool get_IsJumpLocked() const noexcept { return jumpLocked; }
    bool get_IsExposed() const noexcept { return exposed; }
    bool get_IsHitImmune() const noexcept { return hitImmune; }
    bool get_HitTurnLock() const noexcept { return hitTurnLock; }
    bool get_IsBackingAway() const noexcept { return backingAway; }
    bool get_IsControllable() const noexcept { return controllable; }
    const FixInt3& get_FixedPosition() const noexcept { return position; }
    void set_ZoneVelocity(const FixInt2& value) noexcept { zoneVelocity = value; }
    StatusEffectList& get_StatusEffects() const;
    /// 0 while alive, 1 while dead.
    int32_t get_StateCode() const noexcept { return dead ? 1 : 0; }
    bool IsHittable() const noexcept { return !invulnerable && !dead; }

private:
    void Initialize();
    void StepTumble(int32_t stepMs);
    /// The body blinks out, then `completion` runs; `deathBlink` while it runs.
    engine::Routine DeathBlink(std::function<void()> completion);
    void SetAnimatorBool(const char* name, bool value);
    /// The hurtbox's layer = `layerName`'s (kept, logged once per name, when the project lacks it).
    void ApplyHurtboxLayer(const std::string& layerName);
    /// The escape's energy cost after the status reduction, never below 0.
    float EscapeCost() const;
    /// The primary (secondary) action's steps: guards, pickups, the stored callback, the queued move,
    /// else the attack.
    void AttackAction(TickAction& callback, std::string& queued, bool primary);
    /// Whether the override controller maps a clip for `name` (its airborne variant while not grounded).
    bool IsMoveMapped(std::string_view name) const;
    /// The first required part the prefab lacks ("" when complete).
    std::string missingPart;
};

}  // namespace game
