// The character's power-up, afterimage trail, hurtbox layer stack and online name marker.
#include <algorithm>
#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Text.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/system/Debug.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameObjectPool.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"
#include "game/core/UiTextSetter.h"
#include "game/data/GameDatabase.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/online/NetSessionManager.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

/// Layer names already reported as unknown, so content naming one in a looping state logs once.
std::set<std::string>& ReportedLayerNames() {
    static std::set<std::string> names;
    // Registers the reset once, on the first call. The reset empties the set in place, after which
    // an unknown name can be reported again.
    static const bool registered = [] {
        engine::StaticsRegistry::Register("game.Character.ReportedLayerNames", [] { names.clear(); });
        return true;
    }();
    (void)registered;
    return names;
}

}  // namespace

// Starting again during a power-up restarts the time from zero with the new duration; the
// remainder isn't added.
void Character::StartPowerUp(float seconds) {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    powerUpActive = true;
    // Same unit as the fraction OnTick adds: 2 seconds of 20 ms ticks are 100 ticks, held as
    // 100000. Slow motion therefore stretches the power-up.
    powerUpDuration = TickScheduler::Instance->SecondsToFixedTicks(seconds);
    powerUpElapsed = 0;
    UpdatePowerUpEffects();
}

// Ends the power-up early. The camera and sound effects stay on if another player is still powered
// up.
void Character::CancelPowerUp() {
    powerUpActive = false;
    powerUpElapsed = 0;
    powerUpDuration = 0;
    UpdatePowerUpEffects();
}

// Derives the shared look from the flags of all players, not from this character alone. Call it
// after every change to powerUpActive, or the camera and sound keep the old state.
void Character::UpdatePowerUpEffects() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    bool anyPowered = false;
    GameRoot::Instance->ForEachPlayer([&anyPowered](int32_t, const engine::Ref<Character>& player) {
        anyPowered = anyPowered || player->powerUpActive;
    });
    // A character without a camera skips this step, but a camera that lacks an Animator raises.
    if (const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(get_gameObject())) {
        const engine::Ref<engine::Animator> cameraAnimator = camera->GetComponent<engine::Animator>();
        engine::CheckNotNull(cameraAnimator, "camera Animator");
        cameraAnimator->SetBool(kPowerUpCameraBool, anyPowered);
    }
    if (FmodSoundPlayer::Instance) {
        FmodSoundPlayer::Instance->SetFirstSnapshotActive(anyPowered);
    }
}

// Calling this while a trail is running restarts its time. OnTick switches the trail off once the
// elapsed time reaches the duration.
void Character::StartAfterimage(float seconds) {
    // The trail is required for starting and stopping, whereas OnTick and IsAfterimageOn accept a
    // character that has none.
    engine::CheckNotNull(afterimage, "Character.afterimage");
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    afterimage->SetTrailEnabled(true);
    afterimageDuration = TickScheduler::Instance->SecondsToFixedTicks(seconds);
    afterimageElapsed = 0;
}

void Character::StopAfterimage() {
    engine::CheckNotNull(afterimage, "Character.afterimage");
    afterimage->SetTrailEnabled(false);
    afterimageElapsed = 0;
}

// Asks the trail itself, not the timer, so the answer holds however the trail was switched.
bool Character::IsAfterimageOn() const {
    return afterimage && afterimage->get_TrailEnabled();
}

// Changes the layer of the object that carries the Vitals. Probe works with the character's own
// object, whose layer decides what counts as solid.
void Character::ApplyHurtboxLayer(const std::string& layerName) {
    const engine::Ref<Vitals> vitals = get_gameObject()->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    const int32_t layer = engine::LayerMask::NameToLayer(layerName);
    if (layer < 0) {
        // Setting layer -1 would raise and end the state's enter steps halfway.
        if (ReportedLayerNames().insert(layerName).second) {
            engine::Debug::LogWarning("Character::ApplyHurtboxLayer: the project has no layer '" + layerName +
                                      "'; '" + get_gameObject()->get_name() + "' keeps its hurtbox layer");
        }
        return;
    }
    vitals->get_gameObject()->set_layer(layer);
}

void Character::PushLayer(const std::string& layerName) {
    // Pushed even if the name turns out to be unknown, so that the matching PopLayer removes this
    // entry and not an older one.
    layerStack.push_back(layerName);
    ApplyHurtboxLayer(layerName);
}

// Returns to the layer below: after pushing A and then B, one pop applies A and the next the
// default. A further pop on the empty stack applies the default again.
void Character::PopLayer() {
    if (!layerStack.empty()) {
        layerStack.pop_back();
    }
    ApplyHurtboxLayer(layerStack.empty() ? defaultLayerName : layerStack.back());
}

// Drops all pushed names at once, so pops still to come from running states find an empty stack
// and just reapply the default.
void Character::ResetLayers() {
    layerStack.clear();
    ApplyHurtboxLayer(defaultLayerName);
}

// Looks at the top entry only; an entrance layer covered by a later push doesn't count.
bool Character::IsTopLayerSpecial() const {
    return !layerStack.empty() && layerStack.back() == kEntranceLayerName;
}

// Creates the marker on the first call and only refreshes its text on later ones. A character
// without a player id gets none.
void Character::SpawnPlayerMarker() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const int32_t id = GameRoot::Instance->GetPlayerId(get_gameObject());
    if (id == -1) {
        return;
    }
    if (!marker) {
        engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
        engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
        engine::CheckNotNull(PanelManager::Instance->markerRoot, "PanelManager.markerRoot");
        engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
        const engine::Ref<engine::GameObject> spawned =
            GameObjectPool::Instance->Spawn(GameDatabase::Instance->playerMarkerPrefab,
                                            PanelManager::Instance->markerRoot->get_transform(), true);
        const engine::Vector3 at = position.ToVector3();
        engine::CheckNotNull(bodyCollider, "Character.bodyCollider");
        const float height = bodyCollider->get_bounds().get_size().y;
        // First placement only; from then on OnTick moves the marker with the character.
        spawned->get_transform()->set_position({at.x, at.y + 1.2f * height, 0.0f});
        marker = spawned->GetComponent<UiTextSetter>();
        engine::CheckNotNull(marker, "UiTextSetter of the player marker");
    }
    engine::CheckNotNull(NetSessionManager::Instance, "NetSessionManager.Instance");
    // The name comes from another device: shown as plain text (the interface has no markup) and cut
    // so a long one cannot cover the screen.
    const std::string name = NetSessionManager::Instance->GetMemberName(static_cast<uint64_t>(id));
    // Counted in UTF-16 units, so a character outside the basic plane uses two of the limit. A
    // shorter name is shown whole.
    const int32_t length = std::min(engine::Utf16Length(name), kMarkerNameLimit);
    marker->SetText(engine::Utf16Substring(name, 0, length));
}

}  // namespace game
