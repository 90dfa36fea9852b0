// The animation event receiver's events and the spawning they share.
#include "game/characters/AnimEventReceiver.h"

#include <cstddef>
#include <optional>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameObjectPool.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/input/GameInput.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelScriptRunner.h"
#include "game/levels/StageController.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"
#include "game/objects/CameraShake.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"
#include "game/objects/UiEffectSpawner.h"

namespace game {
namespace {

/// An event's text cut at every comma, with the parsers that refuse what does not parse.
class EventArgs {
public:
    // Keeps views into `text`, which must outlive this object. Empty parts count: "a,,b" gives
    // three parts, and empty text gives one empty part, so size() is at least 1. Nothing is
    // trimmed.
    explicit EventArgs(std::string_view text) {
        for (size_t start = 0;;) {
            const size_t comma = text.find(',', start);
            parts_.emplace_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (comma == std::string_view::npos) {
                break;
            }
            start = comma + 1;
        }
    }

    size_t size() const noexcept { return parts_.size(); }
    // An index past the end gives empty text, so callers may read a part before they check size().
    std::string_view Text(size_t index) const noexcept { return index < parts_.size() ? parts_[index] : ""; }

    // A missing part and one that does not parse look the same, an empty optional, so an event can
    // refuse both with one test.
    std::optional<float> Number(size_t index) const noexcept {
        float value = 0.0f;
        if (index >= parts_.size() || !engine::NumberText::TryParseFloat(parts_[index], value)) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<bool> Flag(size_t index) const noexcept {
        bool value = false;
        if (index >= parts_.size() || !engine::NumberText::TryParseBool(parts_[index], value)) {
            return std::nullopt;
        }
        return value;
    }

private:
    std::vector<std::string_view> parts_;
};

// The first entry with the name wins, so a later duplicate is never reached. An unknown name gives
// an empty reference.
template <typename T>
engine::Ref<T> Lookup(const std::vector<NamedObject>& entries, std::string_view name) {
    for (const NamedObject& entry : entries) {
        if (entry.name == name) {
            return entry.value.As<T>();
        }
    }
    return {};
}

// The optional tells an unknown name from an entry whose text is empty.
std::optional<std::string> LookupText(const std::vector<NamedText>& entries, std::string_view name) {
    for (const NamedText& entry : entries) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

engine::Ref<engine::Camera> CameraOf(const engine::Ref<engine::GameObject>& object) {
    const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(object);
    engine::CheckNotNull(camera, "Camera");
    return camera;
}

void Shake(const engine::Ref<CameraShake>& shake, float duration, float magnitude) {
    engine::CheckNotNull(shake, "CameraShake");
    shake->Shake(duration, magnitude);
}

}  // namespace

// A replaceable function pointer; ShakeCamera calls through it without a null test, so it must
// always point to a function.
void (*AnimEventReceiver::VibrationHook)(float, float) = &GameInput::Vibrate;

// Fields and events are registered under these texts. Renaming a C++ member does not change its
// registered name.
void AnimEventReceiver::Reflect(engine::Reflector<AnimEventReceiver>& v) {
    v.field("Effects", &AnimEventReceiver::Effects)
        .field("Projectiles", &AnimEventReceiver::Projectiles)
        .field("Units", &AnimEventReceiver::Units)
        .field("Spawnables", &AnimEventReceiver::Spawnables)
        .field("Clips", &AnimEventReceiver::Clips)
        .field("FmodEvents", &AnimEventReceiver::FmodEvents)
        .method("SetCameraTrigger", &AnimEventReceiver::SetCameraTrigger)
        .method("ShakeCamera", &AnimEventReceiver::ShakeCamera)
        .method("ShakeSelf", &AnimEventReceiver::ShakeSelf)
        .method("SpawnEffect", &AnimEventReceiver::SpawnEffect)
        .method("SpawnEffectOnChild", &AnimEventReceiver::SpawnEffectOnChild)
        .method("SpawnProjectileEvent", &AnimEventReceiver::SpawnProjectileEvent)
        .method("SpawnUnit", &AnimEventReceiver::SpawnUnit)
        .method("SpawnObject", &AnimEventReceiver::SpawnObject)
        .method("BroadcastToSelf", &AnimEventReceiver::BroadcastToSelf)
        .method("BroadcastToLevel", &AnimEventReceiver::BroadcastToLevel)
        .method("PlaySound", &AnimEventReceiver::PlaySound)
        .method("DespawnWhenAnimationEnds", &AnimEventReceiver::DespawnWhenAnimationEnds)
        .method("DespawnSelf", &AnimEventReceiver::DespawnSelf)
        .method("RunScriptSteps", &AnimEventReceiver::RunScriptSteps)
        .method("ShowUiEffect", &AnimEventReceiver::ShowUiEffect);
}

// Gives the ground ray in SpawnUnit a buffer of one hit, which that method reads as GroundHits[0].
void AnimEventReceiver::Awake() {
    GroundHits.assign(1, engine::RaycastHit2D());
}

void AnimEventReceiver::SetCameraTrigger(const std::string& trigger) {
    const engine::Ref<engine::Animator> animator =
        CameraOf(get_gameObject())->GetComponent<engine::Animator>();
    engine::CheckNotNull(animator, "Animator of the camera");
    animator->SetTrigger(trigger);
}

void AnimEventReceiver::ShakeCamera(const std::string& text) {
    const EventArgs args(text);
    const std::optional<float> duration = args.Number(0);
    const std::optional<float> magnitude = args.Number(1);
    // Tested before the camera is looked up, so text that does not parse does nothing even where
    // there is no camera.
    if (!duration || !magnitude) {
        return;
    }
    Shake(CameraOf(get_gameObject())->GetComponentInChildren<CameraShake>(), *duration, *magnitude);
    VibrationHook(*duration, 10.0f * *magnitude);
}

// Shakes a CameraShake found on this object or its children, and unlike ShakeCamera calls no
// vibration.
void AnimEventReceiver::ShakeSelf(const std::string& text) {
    const EventArgs args(text);
    const std::optional<float> duration = args.Number(0);
    const std::optional<float> magnitude = args.Number(1);
    if (duration && magnitude) {
        Shake(GetComponentInChildren<CameraShake>(), *duration, *magnitude);
    }
}

// Text is "name,lifetime,dx,dy,flip", exactly five parts; one bad part or an unknown name spawns
// nothing. With "dust,1.5,0.4,0,true" on a left-facing character at x = 10, the effect is turned
// by 180 degrees about y and placed at x = 9.6.
void AnimEventReceiver::SpawnEffect(const std::string& text) {
    const EventArgs args(text);
    if (args.size() != 5) {
        return;
    }
    const std::optional<float> lifetime = args.Number(1);
    std::optional<float> dx = args.Number(2);
    const std::optional<float> dy = args.Number(3);
    const std::optional<bool> flip = args.Flag(4);
    const engine::Ref<engine::GameObject> prefab = Lookup<engine::GameObject>(Effects, args.Text(0));
    if (!lifetime || !dx || !dy || !flip || !prefab) {
        return;
    }
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<engine::GameObject> effect = GameObjectPool::Instance->Spawn(prefab, nullptr, true);
    const engine::Ref<engine::Transform> placed = effect->get_transform();
    placed->SetParent(GameRoot::Instance->FindOwnerTransform(get_transform()), true);
    // Rotation and offset are mirrored together; changing one alone would show the effect turned
    // but on the wrong side.
    if (*flip && FacesLeft()) {
        engine::Vector3 euler = placed->get_eulerAngles();
        euler.y += 180.0f;
        placed->set_eulerAngles(euler);
        dx = -*dx;
    }
    const engine::Vector3 at = get_transform()->get_position();
    // Set after parenting and as a world position, so the owner's own placement does not shift the
    // effect.
    placed->set_position({at.x + *dx, at.y + *dy, at.z});
    GameRoot::Instance->DespawnAfter(effect, *lifetime);
}

// Text is "name,lifetime,child". The effect is parented to the named child of this object, so it
// moves with it; a child that is not found spawns nothing.
void AnimEventReceiver::SpawnEffectOnChild(const std::string& text) {
    const EventArgs args(text);
    if (args.size() != 3) {
        return;
    }
    const std::optional<float> lifetime = args.Number(1);
    const engine::Ref<engine::GameObject> prefab = Lookup<engine::GameObject>(Effects, args.Text(0));
    const engine::Ref<engine::Transform> child = get_transform()->Find(args.Text(2));
    if (!lifetime || !prefab || !child) {
        return;
    }
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<engine::GameObject> effect = GameObjectPool::Instance->Spawn(prefab, child, true);
    // Position and rotation are set explicitly, so values left on a pooled instance by an earlier
    // use do not carry over. The rotation comes from the prefab.
    effect->get_transform()->set_localPosition({});
    effect->get_transform()->set_localRotation(prefab->get_transform()->get_localRotation());
    GameRoot::Instance->DespawnAfter(effect, *lifetime);
}

// Text is "name,dx,dy,flip,vx,vy", exactly six parts. The parts are checked here, and
// SpawnProjectile does the work with its offset mode on.
void AnimEventReceiver::SpawnProjectileEvent(const std::string& text) {
    const EventArgs args(text);
    if (args.size() != 6) {
        return;
    }
    const std::optional<float> dx = args.Number(1);
    const std::optional<float> dy = args.Number(2);
    const std::optional<bool> flip = args.Flag(3);
    const std::optional<float> vx = args.Number(4);
    const std::optional<float> vy = args.Number(5);
    const engine::Ref<engine::GameObject> prefab = Lookup<engine::GameObject>(Projectiles, args.Text(0));
    if (!dx || !dy || !flip || !vx || !vy || !prefab) {
        return;
    }
    SpawnProjectile(prefab, true, *flip, *dx, *dy, *vx, *vy);
}

engine::Ref<BallisticBody> AnimEventReceiver::SpawnProjectile(const engine::Ref<engine::GameObject>& prefab,
                                                              bool useOffset, bool flip, float dx, float dy,
                                                              float vx, float vy) {
    // Without useOffset, dx and dy are world coordinates, not distances, and the z of this object
    // is kept.
    const engine::Vector3 at =
        useOffset ? OffsetPosition(flip, dx, dy) : engine::Vector3(dx, dy, get_transform()->get_position().z);
    // With flip off the projectile is set to face right, whichever way the character looks.
    const bool facingLeft = flip && FacesLeft();
    const engine::Ref<engine::GameObject> spawned = SpawnChild(prefab, GetSpawnGroup(), at.x, at.y, at.z);
    const engine::Ref<BallisticBody> body = spawned->GetComponent<BallisticBody>();
    engine::CheckNotNull(body, "BallisticBody of the projectile");
    // The facing is set before the velocity. vx is handed over as given, with no mirroring done
    // here.
    body->set_FacingLeft(facingLeft);
    body->SetVelocity({vx, vy});
    return body;
}

// Text is "name,fraction,dy,faceRight", exactly four parts. The unit is placed across the camera's
// visible width and dropped onto the ground, so its x does not depend on where this object stands.
void AnimEventReceiver::SpawnUnit(const std::string& text) {
    const EventArgs args(text);
    if (args.size() != 4) {
        return;
    }
    const std::optional<float> fraction = args.Number(1);
    const std::optional<float> dy = args.Number(2);
    const std::optional<bool> faceRight = args.Flag(3);
    const engine::Ref<engine::GameObject> prefab = Lookup<engine::GameObject>(Units, args.Text(0));
    // The prefab itself must carry a Character; testing it here, before spawning, is what lets the
    // facing be applied below without another check.
    if (!fraction || !dy || !faceRight || !prefab || !prefab->GetComponent<Character>()) {
        return;
    }
    const engine::Vector3 self = get_transform()->get_position();
    const engine::Ref<CameraController> rig =
        CameraOf(get_gameObject())->GetComponentInParent<CameraController>(true);
    engine::CheckNotNull(rig, "CameraController");
    float left = 0.0f;
    float right = 0.0f;
    rig->GetVisibleRangeX(left, right, true, false, self.z);
    // Two units are added on both sides, so the fractions 0 and 1 lie outside the view. A visible
    // range of 0 to 20 becomes -2 to 22: fraction 0 gives x = -2, 0.5 gives 10 and 1 gives 22. The
    // fraction is not clamped.
    left -= 2.0f;
    right += 2.0f;
    const float x = left + *fraction * (right - left);
    float y = self.y + *dy;
    // The ray starts one unit above the wanted height, so ground slightly higher than y is found
    // too. Without a hit the unit keeps y.
    if (engine::Physics2D::RaycastNonAlloc({x, y + 1.0f}, {0.0f, -1.0f}, GroundHits, engine::Mathf::Infinity,
                                           engine::LayerMask::GetMask(kGroundLayer)) > 0) {
        y = GroundHits[0].get_point().y;
    }
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    const engine::Ref<engine::GameObject> unit =
        SpawnRegistry::Instance->Spawn(prefab, GetSpawnGroup(), x, y, self.z);
    unit->GetComponent<Character>()->ApplyFacing(*faceRight);
    // The behaviour controller is optional; a unit without one is just placed and turned.
    if (const engine::Ref<BehaviourController> behaviours = unit->GetComponent<BehaviourController>()) {
        behaviours->SwitchToDefaultBehaviour();
    }
}

// Text is "name,dx,dy,flip" with an optional fifth part, the chance of spawning. A fifth part that
// does not parse cancels the event and does not count as 1.
void AnimEventReceiver::SpawnObject(const std::string& text) {
    const EventArgs args(text);
    if (args.size() != 4 && args.size() != 5) {
        return;
    }
    const std::optional<float> dx = args.Number(1);
    const std::optional<float> dy = args.Number(2);
    const std::optional<bool> flip = args.Flag(3);
    const std::optional<float> chance = args.size() == 5 ? args.Number(4) : std::optional<float>(1.0f);
    if (!dx || !dy || !flip || !chance) {
        return;
    }
    // With a chance of 0.25, a draw of 0.6 spawns nothing and a draw of 0.2 spawns. Four-part
    // events draw no random number, while five-part ones draw before the name is looked up, so an
    // unknown name uses up a draw as well.
    if (args.size() == 5 && *chance < FixedMath::RandomRange(0.0f, 1.0f)) {
        return;
    }
    if (const engine::Ref<engine::GameObject> prefab = Lookup<engine::GameObject>(Spawnables, args.Text(0))) {
        SpawnAtOffset(prefab, *flip, *dx, *dy);
    }
}

// Returns the spawned object, so callers in code can go on working with it; the animation event
// ignores the result.
engine::Ref<engine::GameObject> AnimEventReceiver::SpawnAtOffset(
    const engine::Ref<engine::GameObject>& prefab, bool flip, float dx, float dy) {
    const engine::Vector3 at = OffsetPosition(flip, dx, dy);
    return SpawnChild(prefab, GetSpawnGroup(), at.x, at.y, at.z);
}

void AnimEventReceiver::BroadcastToSelf(const std::string& argument) {
    Broadcast(get_gameObject(), argument);
}

// GameRoot must exist, whereas a missing level manager or stage just means the second broadcast is
// left out.
void AnimEventReceiver::BroadcastToLevel(const std::string& argument) {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    Broadcast(GameRoot::Instance->get_gameObject(), argument);
    if (LevelManager::Instance && LevelManager::Instance->currentStage) {
        Broadcast(LevelManager::Instance->currentStage->get_gameObject(), argument);
    }
}

// Text is "name,seconds,delayed", and a delayed sound needs two more parts, "loopSeconds,fade".
// Parts beyond those are ignored.
void AnimEventReceiver::PlaySound(const std::string& text) {
    const EventArgs args(text);
    const std::optional<float> seconds = args.Number(1);
    const std::optional<bool> delayed = args.Flag(2);
    if (args.size() < 3 || !seconds || !delayed) {
        return;
    }
    const engine::Ref<engine::AudioClip> clip = Lookup<engine::AudioClip>(Clips, args.Text(0));
    // Clips are searched first, so a name found in both lists plays the clip and the FMOD entry is
    // not looked up.
    const std::optional<std::string> path =
        clip ? std::optional<std::string>() : LookupText(FmodEvents, args.Text(0));
    if (!clip && !path) {
        return;
    }
    if (*delayed) {
        const std::optional<float> loopSeconds = args.Number(3);
        const std::optional<bool> fade = args.Flag(4);
        // Only a clip can be delayed: an FMOD name with the delayed flag set plays nothing.
        if (args.size() < 5 || !loopSeconds || !fade || !clip) {
            return;
        }
        engine::CheckNotNull(SoundPlayer::Instance, "SoundPlayer.Instance");
        SoundPlayer::Instance->PlayClipDelayed(clip, *fade, *loopSeconds, *seconds);
    } else if (clip) {
        engine::CheckNotNull(SoundPlayer::Instance, "SoundPlayer.Instance");
        SoundPlayer::Instance->PlayClip(clip, {}, *seconds);
    } else {
        // The seconds value has no effect on an FMOD event, though it still has to parse for the
        // event to get this far.
        FmodSoundPlayer::PlayOneShotAt(*path, get_transform()->get_position());
    }
}

// Returns at once; the coroutine does the waiting and then calls DespawnSelf.
void AnimEventReceiver::DespawnWhenAnimationEnds() {
    StartCoroutine(DespawnAtAnimationEnd());
}

// An object with a SpawnTag goes back through the registry, one without it straight to the pool.
void AnimEventReceiver::DespawnSelf() {
    if (const engine::Ref<SpawnTag> tag = GetComponent<SpawnTag>()) {
        engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
        SpawnRegistry::Instance->Despawn(tag);
    } else {
        engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
        GameObjectPool::Instance->Despawn(get_gameObject());
    }
}

// Does nothing when no script is active, so the event may sit in animations used outside scripted
// levels.
void AnimEventReceiver::RunScriptSteps() {
    if (GameRoot::Instance && GameRoot::Instance->activeScript) {
        GameRoot::Instance->activeScript->RunDueSteps();
    }
}

// Text is "name,keyword". The keyword picks the overlay or the plain effect call; another keyword
// is ignored before the spawner is even required.
void AnimEventReceiver::ShowUiEffect(const std::string& text) {
    const EventArgs args(text);
    const std::string_view keyword = args.Text(1);
    if (args.size() < 2 || (keyword != kOverlayKeyword && keyword != kEffectKeyword)) {
        return;
    }
    engine::CheckNotNull(UiEffectSpawner::Instance, "UiEffectSpawner.Instance");
    if (keyword == kOverlayKeyword) {
        UiEffectSpawner::Instance->ShowNamedOnOverlay(args.Text(0));
    } else {
        UiEffectSpawner::Instance->ShowNamed(args.Text(0));
    }
}

// Spawned objects are given this group. An object with a tag but no group passes its own spawn
// name, so what it spawns is grouped under that name; without a tag the group is empty.
std::string AnimEventReceiver::GetSpawnGroup() const {
    const engine::Ref<SpawnTag> tag = GetComponent<SpawnTag>();
    if (!tag) {
        return {};
    }
    return tag->group.empty() ? tag->spawnName : tag->group;
}

// Mirrors dx only when flip is set and the character faces left: from x = 10 with dx = 2 the
// result is 8, otherwise 12. Height and depth are never mirrored.
engine::Vector3 AnimEventReceiver::OffsetPosition(bool flip, float dx, float dy) const {
    const engine::Vector3 at = get_transform()->get_position();
    return {at.x + (flip && FacesLeft() ? -dx : dx), at.y + dy, at.z};
}

// Shared last step of projectiles and spawned objects: spawn through the registry, parent to the
// owner transform, copy this object's tag to the whole hierarchy, and record the owner.
engine::Ref<engine::GameObject> AnimEventReceiver::SpawnChild(const engine::Ref<engine::GameObject>& prefab,
                                                              const std::string& group, float x, float y,
                                                              float z) {
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<engine::GameObject> spawned = SpawnRegistry::Instance->Spawn(prefab, group, x, y, z);
    spawned->get_transform()->SetParent(GameRoot::Instance->FindOwnerTransform(get_transform()), true);
    CommonUtils::SetTagRecursive(spawned, get_gameObject()->get_tag());
    const engine::Ref<SpawnTag> own = GetComponent<SpawnTag>();
    // An ownerId of 0 marks a spawner that has no SpawnTag. The spawned object itself must have
    // one, as it is used without a test.
    spawned->GetComponent<SpawnTag>()->ownerId = own ? own->id : 0;
    return spawned;
}

// An object without a Character counts as facing right, so its offsets are never mirrored.
bool AnimEventReceiver::FacesLeft() const {
    const engine::Ref<Character> character = GetComponent<Character>();
    return character && character->facingLeft;
}

// The text is passed on whole and unsplit, as the single argument of the message.
void AnimEventReceiver::Broadcast(const engine::Ref<engine::GameObject>& from,
                                  const std::string& argument) const {
    const engine::Variant args[] = {engine::Variant(argument)};
    CommonUtils::BroadcastRecursive(from, kEventMessage, args);
}

engine::Routine AnimEventReceiver::DespawnAtAnimationEnd() {
    const engine::Ref<engine::Animator> animator = GetComponent<engine::Animator>();
    engine::CheckNotNull(animator, "Animator");
    // Looks at whichever state layer 0 is in at each step, so a change of state restarts the wait
    // with the new state's time. A value of 1 is one full pass, which means a looping state also
    // ends after its first round.
    while (animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f) {
        co_yield nullptr;
    }
    DespawnSelf();
}

}  // namespace game
