// Switching the character in play for another roster entry.
#include <cstdlib>

#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/TickScheduler.h"
#include "game/input/PlayerRoster.h"
#include "game/input/PlayerSlot.h"
#include "game/objects/CameraController.h"
#include "game/objects/CarrierPlatform.h"
#include "game/objects/FmodSoundPlayer.h"

namespace game {

namespace {

/// Landing candidates at old x, +1, -1, +2, -2, ... up to +-9 world units.
constexpr int32_t kLandingReach = 9;

// The controller is looked up from the main camera through its parents on each call, so no
// reference to an earlier camera is kept.
CameraController& Rig() {
    const engine::Ref<engine::Camera> camera = engine::Camera::get_main();
    engine::CheckNotNull(camera, "Camera.main");
    const engine::Ref<CameraController> rig = camera->GetComponentInParent<CameraController>();
    engine::CheckNotNull(rig, "CameraController of the main camera");
    return *rig;
}

TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

void SetBodyVisible(const Character& character, bool visible) {
    engine::CheckNotNull(character.bodyObject, "Character.bodyObject");
    const engine::Ref<engine::Renderer> body = character.bodyObject->GetComponent<engine::Renderer>();
    engine::CheckNotNull(body, "Renderer of the body object");
    body->set_enabled(visible);
}

/// Out of the camera's group and back to the pool.
void Retire(const engine::Ref<Character>& old) {
    // This can run long after the switch began, once the outgoing animation has ended, so the
    // reference is tested again.
    if (!old) {
        return;
    }
    Rig().RemoveTarget(old->get_transform());
    old->Release();
}

}  // namespace

// Works in a fixed order: save the outgoing character's values and state, send it away, spawn and
// place its successor, then hand over the stored values and control. The rest happens in scheduled
// callbacks, so the switch is still under way when this returns.
void PlayerRoster::StartSwitch(int32_t entry) {
    engine::CheckNotNull(FmodSoundPlayer::Instance, "FmodSoundPlayer.Instance");
    FmodSoundPlayer::PlayOneShotAt(FmodSoundPlayer::Instance->switchEventPath, engine::Vector3::zero);
    // Must come before `currentIndex` changes, or the outgoing character's health and energy would
    // be stored under the arriving entry.
    StoreStats();

    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    GameRoot& root = *GameRoot::Instance;
    const engine::Ref<Character> old = root.GetPlayer(playerIndex);
    engine::CheckNotNull(old, "the player character");
    // What the successor inherits is read here, ahead of `Retire`, because a dead character goes
    // back to the pool at once and its state can't be relied on after that. The status effects are
    // copied into a separate list for the same reason.
    const engine::Ref<engine::Transform> oldTransform = old->get_transform();
    const engine::Vector3 oldPosition = oldTransform->get_position();
    const bool wasControllable = old->get_IsControllable();
    const bool wasFacingLeft = old->get_FacingLeft();
    const engine::Ref<engine::Transform> oldParent = oldTransform->get_parent();
    StatusEffectList effects(old);
    effects.CopyFrom(old->get_StatusEffects());

    TickScheduler& clock = Clock();
    if (old->get_IsDead()) {
        Retire(old);
    } else {
        // Anchors the camera at the spot being left, given as parent and local position, while the
        // outgoing character plays its animation. The last callback below clears the anchor.
        Rig().SetAnchor(oldParent, oldTransform->get_localPosition());
        old->PlayAnimation(switchOutAnimation);
        clock.StartCoroutineOn(
            TickScheduler::AfterCurrentAnimation(old->animator,
                                                 engine::MakeDelegate<void()>([old] { Retire(old); }), false),
            nullptr);
    }

    // From here on the index means the arriving entry, so the `GetStoredStats` call below reads
    // the newcomer's values and not those just saved.
    currentIndex = entry;
    const engine::Ref<Character> arriving = Character::FromGameObject(root.SpawnPlayer(playerIndex));
    engine::CheckNotNull(arriving, "Character of the arriving player");
    arriving->CopyStatusEffects(effects);

    // The old position remains the landing spot, with no ground object, if none of the probes
    // finds ground.
    engine::Vector3 spot = oldPosition;
    engine::Ref<engine::GameObject> ground;
    // Makes 19 probes, i from 0 to 18. Integer division gives the distance and the parity of i the
    // side: i = 3 gives 4 / 2 = 2, i = 4 gives 5 / 2 = 2 negated to -2, and i = 18 gives -9. The
    // nearest ground wins, with the positive x side tried first at equal distance.
    for (int32_t i = 0; i <= 2 * kLandingReach; ++i) {
        // 0, +1, -1, +2, -2, ...
        const int32_t step = (i + 1) / 2 * (i % 2 == 1 ? 1 : -1);
        const engine::Vector3 probe(oldPosition.x + static_cast<float>(step), oldPosition.y, oldPosition.z);
        engine::Vector3 hit;
        if (const engine::Ref<engine::GameObject> found = CommonUtils::ProbeGround(probe, true, hit)) {
            // The probe supplies x and the ground hit supplies the height; z stays on the old
            // character's depth.
            spot = engine::Vector3(probe.x, hit.y, oldPosition.z);
            ground = found;
            break;
        }
    }
    GameRoot::PlaceCharacter(arriving, spot);
    // The old parent takes precedence. A carrier platform under the landing spot is considered
    // only when the outgoing character had no parent, and then only with `carryMode` 0.
    if (oldParent) {
        arriving->get_transform()->SetParent(oldParent);
    } else if (ground) {
        const engine::Ref<CarrierPlatform> carrier = ground->GetComponent<CarrierPlatform>();
        if (carrier && carrier->carryMode == 0) {
            arriving->SetParent(carrier->get_transform());
        }
    }
    // The flag is inverted because the argument stands for facing right, while the saved value
    // stands for facing left.
    arriving->ApplyFacing(!wasFacingLeft);
    arriving->AdoptGroundBelow();

    float health = 0.0f;
    float energy = 0.0f;
    // Without a stored record the newcomer keeps the vitals it was spawned with.
    if (GetStoredStats(currentIndex, health, energy)) {
        const engine::Ref<Vitals> vitals = arriving->get_gameObject()->GetComponentInChildren<Vitals>();
        engine::CheckNotNull(vitals, "Vitals of the arriving player");
        vitals->SetHealth(health);
        vitals->SetEnergy(energy);
    }

    arriving->PlayAnimation(appearAnimation);
    // The appear animation has been started, but the body stays hidden and the character component
    // disabled until the next tick, when the callback below turns both back on.
    SetBodyVisible(*arriving, false);
    arriving->SetComponentEnabled(false);
    // Paired with `PopLayer` in the final callback; the character stays on the entrance layer for
    // the whole appear animation.
    arriving->PushLayer(Character::kEntranceLayerName);
    clock.StartCoroutineOn(TickScheduler::InvokeNextTick(engine::MakeDelegate<void()>([arriving] {
                               if (arriving) {
                                   SetBodyVisible(*arriving, true);
                                   arriving->SetComponentEnabled(true);
                               }
                           })),
                           nullptr);

    root.AttachPlayer(arriving);
    arriving->SetControllable(wasControllable, true);
    // Ends the switch. The anchor and `switching` are cleared even if the newcomer is gone by
    // then; otherwise `SwitchTo` would go on refusing requests.
    clock.StartCoroutineOn(TickScheduler::AfterCurrentAnimation(
                               arriving->animator, engine::MakeDelegate<void()>([this, arriving] {
                                   if (arriving) {
                                       arriving->PlayAnimation(PlayerSlot::kIdleState);
                                   }
                                   Rig().ClearAnchor();
                                   switching = false;
                                   if (arriving) {
                                       arriving->PopLayer();
                                   }
                               }),
                               false),
                           nullptr);
}

}  // namespace game
