// The vitals' lifecycle, tick, queries and changes with their HUD pushes, and the boost.
#include "game/characters/Vitals.h"

#include "engine/animation/Animator.h"
#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/CameraShake.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

// Holds what an object has left between hits and keeps the HUD in step with it. Awake derives the
// base values and ObjectKey, the key under which OnEnable registers OnTick, so Awake has to run
// first. Start and the spawn message both lead to Init, and ResetVitals opens the way for another
// Init. The setters clamp first and then push to the HUD when PlayerIndex finds a registered
// player. A boost runs from StartBoost to EndBoost through BoostActive, and OnTick drains energy
// meanwhile and ends the boost when none is left.
engine::Ref<engine::BoxCollider2D> RequiredBox(const engine::Ref<engine::GameObject>& object) {
    const engine::Ref<engine::BoxCollider2D> box = object->GetComponent<engine::BoxCollider2D>();
    engine::CheckNotNull(box, "Vitals: BoxCollider2D");
    return box;
}

}  // namespace

// The strings at the end bind message names to differently named methods: OnSpawned runs Init and
// OnDespawned runs ResetVitals, so a search for callers must include them. MaxEnergy is not bound,
// because Awake sets it from the game mode.
void Vitals::Reflect(engine::Reflector<Vitals>& v) {
    v.field("MaxHealth", &Vitals::MaxHealth)
        .field("Energy", &Vitals::Energy)
        .field("AttackerEnergyPerDamage", &Vitals::AttackerEnergyPerDamage)
        .field("VictimEnergyPerDamage", &Vitals::VictimEnergyPerDamage)
        .field("Invulnerable", &Vitals::Invulnerable)
        .field("ShowsEnemyHealthBar", &Vitals::ShowsEnemyHealthBar)
        .field("SlowMotionOnDeath", &Vitals::SlowMotionOnDeath)
        .field("ExtraDamageFactor", &Vitals::ExtraDamageFactor)
        .field("GuardRegenRate", &Vitals::GuardRegenRate)
        .field("GuardMax", &Vitals::GuardMax)
        .field("GuardRegenEnabled", &Vitals::GuardRegenEnabled)
        .field("ArmorRegenRate", &Vitals::ArmorRegenRate)
        .field("ArmorMax", &Vitals::ArmorMax)
        .field("Armor", &Vitals::Armor)
        .field("ArmorActive", &Vitals::ArmorActive)
        .field("BoostAnimationSpeed", &Vitals::BoostAnimationSpeed)
        .field("Trail", &Vitals::Trail)
        .field("DeathLaunchSeconds", &Vitals::DeathLaunchSeconds)
        .field("DeathCurveX", &Vitals::DeathCurveX)
        .field("DeathCurveY", &Vitals::DeathCurveY)
        .field("SuperArmor", &Vitals::SuperArmor)
        .field("DeathDirectionFromFacing", &Vitals::DeathDirectionFromFacing)
        .field("CoopDamageFactor", &Vitals::CoopDamageFactor)
        .field("RestoreFraction", &Vitals::RestoreFraction)
        .field("ReviveFraction", &Vitals::ReviveFraction)
        .runtimeField("Health", &Vitals::Health)
        .runtimeField("BaseMaxHealth", &Vitals::BaseMaxHealth)
        .runtimeField("BaseMaxEnergy", &Vitals::BaseMaxEnergy)
        .runtimeField("Guard", &Vitals::Guard)
        .runtimeField("BoostActive", &Vitals::BoostActive)
        .runtimeField("Initialized", &Vitals::Initialized)
        .runtimeField("Dead", &Vitals::Dead)
        .method("OnSpawned", &Vitals::Init)
        .method("OnDespawned", &Vitals::ResetVitals)
        .method("RestoreDefaults", &Vitals::RestoreDefaults);
}

void Vitals::Awake() {
    const bool modeB = Root().modeFlagB;
    // In mode B a MaxHealth of 100 becomes a base of 80. The scaled value is written back to
    // MaxHealth below, and RestoreDefaults copies the base, so the factor is not applied a second
    // time.
    BaseMaxHealth = modeB ? MaxHealth * ModeBHealthFactor : MaxHealth;
    MaxEnergy = modeB ? ModeBMaxEnergy : DefaultMaxEnergy;
    BaseMaxEnergy = MaxEnergy;
    MaxHealth = BaseMaxHealth;
    Health = MaxHealth;
    Energy = 0.0f;

    // A root object has no parent, so the reference stays empty and the animator is looked up on
    // this object instead. The same fallback serves a parent character whose animator is null.
    const engine::Ref<engine::Transform> parent = get_transform()->get_parent();
    const engine::Ref<Character> character =
        parent ? Character::FromGameObject(parent->get_gameObject()) : engine::Ref<Character>();
    if (character) {
        Animator = character->animator;
    }
    if (!Animator) {
        Animator = GetComponent<engine::Animator>();
    }

    // The box is recorded before play can resize it; ResetVitals writes exactly these two values
    // back.
    const engine::Ref<engine::BoxCollider2D> box = RequiredBox(get_gameObject());
    SavedColliderSize = box->get_size();
    SavedColliderOffset = box->get_offset();

    const engine::Ref<Character> owner = Character::FromGameObject(get_gameObject());
    // A Trail that is already assigned wins over the one on the character's body.
    if (!Trail && owner && owner->bodyObject) {
        Trail = owner->bodyObject->GetComponent<AfterimageTrail>();
    }

    ObjectKey = ObjectUtil::ObjectKey(this);
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    // The first HUD push waits a tick, and RefreshHud looks up the player slot when it runs, not
    // here.
    TickScheduler::Instance->RunNextTick(ObjectKey, engine::MakeDelegate(this, &Vitals::RefreshHud));
}

void Vitals::Start() {
    Init();
}

void Vitals::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(ObjectKey, engine::MakeDelegate(this, &Vitals::OnTick));
}

// A missing scheduler is tolerated here, unlike in OnEnable, so disabling still works when the
// scheduler has gone first. The key and the delegate must match those given to Register.
void Vitals::OnDisable() {
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(ObjectKey, engine::MakeDelegate(this, &Vitals::OnTick));
    }
}

// The early return comes before the random draw, so a repeated call neither changes the guard nor
// advances the generator.
void Vitals::Init() {
    if (Initialized) {
        return;
    }
    Guard = FixedMath::RandomRange(0.0f, GuardMax);
    OnInitialized();
    // Set last, so an OnInitialized override still sees false; calling Init from such an override
    // would draw again.
    Initialized = true;
}

// Health, energy, guard and armour keep their values here. Clearing Initialized is what lets the
// next Init draw a new guard.
void Vitals::ResetVitals() {
    EndBoost();
    const engine::Ref<engine::BoxCollider2D> box = RequiredBox(get_gameObject());
    box->set_size(SavedColliderSize);
    box->set_offset(SavedColliderOffset);
    Initialized = false;
    Dead = false;
}

// The health base is the one Awake computed, while the energy base is chosen again from the
// current mode. Maxima set through SetMaxHealth or SetMaxEnergy are discarded.
void Vitals::RestoreDefaults() {
    MaxHealth = BaseMaxHealth;
    BaseMaxEnergy = Root().modeFlagB ? ModeBMaxEnergy : DefaultMaxEnergy;
    Energy = 0.0f;
    MaxEnergy = BaseMaxEnergy;
    Health = MaxHealth;
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    // The queued Init has an effect only if ResetVitals has cleared Initialized by then.
    TickScheduler::Instance->RunNextTick(ObjectKey, engine::MakeDelegate(this, &Vitals::Init));
}

void Vitals::OnTick(float seconds) {
    const engine::Ref<SlowMotionController> slowMotion = ObjectUtil::GetSlowMotionFor(get_gameObject());
    engine::CheckNotNull(slowMotion, "SlowMotionController");
    // Drain and regeneration share this scaled time: a factor of 0.2 turns a tick of 0.05 seconds
    // into 0.01, so a rate of 20 per second moves a value by 0.2.
    const float scaled = slowMotion->get_CurrentFactor() * seconds;
    const engine::Ref<Character> character = Character::FromGameObject(get_gameObject());

    if (BoostActive) {
        // Without a character the drain is 0, so a boost with energy left goes on until something
        // else ends it.
        Energy -= scaled * (character ? character->boostDrainPerSecond : 0.0f);
        if (Energy <= 0.0f) {
            // Set to 0 before the HUD push below, so the bar does not receive a negative amount.
            Energy = 0.0f;
            EndBoost();
        }
        if (const int32_t index = PlayerIndex(); index != -1) {
            Hud().UpdateResource(index, Energy, MaxEnergy);
        }
    }

    if (!character) {
        return;
    }
    const StatusEffectList& list = character->get_StatusEffects();
    const bool busy = character->busy;
    // Tested before adding: the last step may end above the limit.
    if (!busy && Armor < ArmorMax + list.armorMaxBonus) {
        Armor += scaled * (ArmorRegenRate + list.armorRegenBonus);
        // The first regenerated step already makes armour count again after a hit has broken it.
        ArmorActive = true;
    }
    // Guard waits until armour has reached ArmorMax, without the status bonus. With ArmorMax and
    // Armor both 0 the wait is over at once.
    if (GuardRegenEnabled && !busy && Armor >= ArmorMax && Guard < GuardMax) {
        Guard += scaled * GuardRegenRate;
    }
}

// The character's own flags decide when there is one, and Dead is then ignored. Invulnerable plays
// no part: such a hit goes through and ReceiveHit merely leaves health alone.
bool Vitals::CanBeHit() const {
    if (const engine::Ref<Character> character = Character::FromGameObject(get_gameObject())) {
        return !character->invulnerable && !character->dead;
    }
    return !Dead;
}

GameRoot& Vitals::Root() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return *GameRoot::Instance;
}

// Both checks fail hard, so callers first establish that a player is involved; objects without a
// HUD entry then work in scenes that have no panel.
HudPanel& Vitals::Hud() {
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    const engine::Ref<HudPanel>& hud = PanelManager::Instance->hudPanel;
    engine::CheckNotNull(hud, "PanelManager.hudPanel");
    return *hud;
}

int32_t Vitals::PlayerIndex() const {
    return Root().GetPlayerId(get_gameObject());
}

void Vitals::UpdateStageMusic() {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    if (const engine::Ref<StageController> stage = LevelManager::Instance->currentStage) {
        stage->UpdateHealthMusic();
    }
}

// Reaching 0 here neither sets Dead nor starts the death sequence. With MaxHealth 80, a value of
// 95 is stored as 80 and -5 as 0.
void Vitals::SetHealth(float value) {
    Health = engine::Mathf::Clamp(value, 0.0f, MaxHealth);
    if (const int32_t index = PlayerIndex(); index != -1) {
        Hud().UpdateHealth(index, Health, MaxHealth);
        UpdateStageMusic();
    }
}

void Vitals::Heal(float amount) {
    Health = engine::Mathf::Min(Health + amount, MaxHealth);
    if (const int32_t index = PlayerIndex(); index != -1) {
        Hud().UpdateHealth(index, Health, MaxHealth);
        UpdateStageMusic();
        // A player is shown by its own bar, so the enemy bar below is not considered.
        return;
    }
    // Without a HUD no enemy bar can be tracking this character.
    const engine::Ref<Character> character = Character::FromGameObject(get_gameObject());
    if (character && PanelManager::Instance && PanelManager::Instance->hudPanel &&
        PanelManager::Instance->hudPanel->get_TrackedEnemy() == character) {
        PanelManager::Instance->hudPanel->UpdateTrackedEnemyHealth(character, Health, MaxHealth);
    }
}

void Vitals::SetEnergy(float value) {
    Energy = engine::Mathf::Clamp(value, 0.0f, MaxEnergy);
    if (const int32_t index = PlayerIndex(); index != -1) {
        Hud().UpdateResource(index, Energy, MaxEnergy);
    }
}

// Going through SetEnergy gives one clamp and one HUD push; a negative amount stops at 0.
void Vitals::AddEnergy(float amount) {
    SetEnergy(Energy + amount);
}

bool Vitals::TrySpendEnergy(float cost) {
    // A cost equal to the energy is accepted: 30 out of 30 leaves 0.
    if (cost > Energy) {
        return false;
    }
    SetEnergy(Energy - cost);
    return true;
}

// Without fill, Health keeps its value, and a later SetHealth or Heal applies the new limit.
// BaseMaxHealth is untouched, so RestoreDefaults undoes the change.
void Vitals::SetMaxHealth(bool fill, float max) {
    MaxHealth = max;
    if (fill) {
        Health = max;
    }
    if (const int32_t index = PlayerIndex(); index != -1) {
        HudPanel& hud = Hud();
        hud.UpdateHealth(index, Health, MaxHealth);
        hud.SetHealthFill(index, MaxHealth);
        UpdateStageMusic();
    }
}

void Vitals::SetMaxEnergy(bool fill, float max) {
    MaxEnergy = max;
    if (fill) {
        Energy = max;
    }
    if (const int32_t index = PlayerIndex(); index != -1) {
        HudPanel& hud = Hud();
        hud.UpdateResource(index, Energy, MaxEnergy);
        hud.SetResourceFill(index, MaxEnergy);
    }
}

// Using up the guard exactly counts as broken: 10 minus 10 gives 0 and returns false. GuardHolds
// asks the same question without spending anything.
bool Vitals::ReduceGuard(float amount) {
    Guard = engine::Mathf::Max(Guard - amount, 0.0f);
    return Guard > 0.0f;
}

void Vitals::RestoreHealthFraction() {
    if (PlayerIndex() != -1) {
        return;
    }
    Heal(RestoreFraction * MaxHealth);
}

void Vitals::Revive(bool full) {
    // With MaxHealth 100 and a ReviveFraction of 0.2 this gives 20. Health is replaced, not added
    // to.
    SetHealth(full ? MaxHealth : MaxHealth * ReviveFraction);
    Dead = false;
}

void Vitals::KillSilently() {
    EndBoost();
    SetHealth(0.0f);
    // With Dead set, a later Die returns at once, so no death message, statistic or report
    // follows.
    Dead = true;
}

void Vitals::RefreshHud() {
    const int32_t index = PlayerIndex();
    if (index == -1) {
        return;
    }
    HudPanel& hud = Hud();
    hud.UpdateHealth(index, Health, MaxHealth);
    hud.UpdateResource(index, Energy, MaxEnergy);
    UpdateStageMusic();
}

// Energy is not tested here; a boost started with none is ended by the next OnTick.
void Vitals::StartBoost() {
    if (BoostActive) {
        return;
    }
    // The shake is optional: without a main camera or a CameraShake below it the boost still
    // starts.
    if (const engine::Ref<engine::Camera> camera = engine::Camera::get_main()) {
        if (const engine::Ref<CameraShake> shake = camera->GetComponentInChildren<CameraShake>()) {
            shake->Shake(0.2f, 0.1f);
        }
    }
    // Must be set before UpdateBoostSnapshot, which reads this flag back through the player list.
    BoostActive = true;
    if (const engine::Ref<Character> character = Character::FromGameObject(get_gameObject())) {
        const engine::Ref<AnimatorSpeedModifiers> speeds = character->GetComponent<AnimatorSpeedModifiers>();
        engine::CheckNotNull(speeds, "AnimatorSpeedModifiers");
        speeds->AddModifier(Character::kBoostTrigger, BoostAnimationSpeed);
        character->RefreshSpeed();
    }
    if (Trail) {
        Trail->SetTrailEnabled(true);
    }
    UpdateBoostSnapshot();
}

// OnTick, ResetVitals, KillSilently and Die call this without asking whether a boost runs; the
// early return makes that harmless and avoids a needless recount.
void Vitals::EndBoost() {
    if (!BoostActive) {
        return;
    }
    if (Trail) {
        Trail->SetTrailEnabled(false);
    }
    // Cleared before the recount below, which would otherwise still find this object boosting.
    BoostActive = false;
    if (const engine::Ref<Character> character = Character::FromGameObject(get_gameObject())) {
        character->EndBoost();
        character->RefreshSpeed();
    }
    UpdateBoostSnapshot();
}

// The players are counted afresh, so when one of two boosting players stops, the other still keeps
// the mix on. The search includes children because the vitals may sit on a hurtbox below the
// character.
void Vitals::UpdateBoostSnapshot() {
    bool any = false;
    Root().ForEachPlayer([&any](int32_t, const engine::Ref<Character>& player) {
        const engine::Ref<Vitals> vitals = player->get_gameObject()->GetComponentInChildren<Vitals>();
        any = any || (vitals && vitals->BoostActive);
    });
    // The mix is presentation only; a scene without the sound player simply has none.
    if (FmodSoundPlayer::Instance) {
        FmodSoundPlayer::Instance->SetSecondSnapshotActive(any);
    }
}

}  // namespace game
