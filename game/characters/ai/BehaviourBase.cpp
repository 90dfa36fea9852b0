// The behaviour base: the chance saved at construction and the distance helpers.
#include "game/characters/ai/BehaviourBase.h"

#include <utility>

#include "engine/base/Arithmetic.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"

namespace game {

// Gives behaviours their defaults and shared helpers: component access, distances to a target and
// the common start test. The default hooks never start, finish at once and ignore events, so a
// subclass overrides what it needs. The chance saved at construction is what Reset later writes
// back, which undoes changes made to the controller's entry in between. The owner must already
// carry a BehaviourController, since the constructor looks it up.
BehaviourBase::BehaviourBase(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : owner(std::move(unit)), name(std::move(settingsName)) {
    const BehaviourController& controller = GetController();
    // Only baseSettings is searched. A name found solely in another list, such as lineSettings,
    // leaves savedChance at its initial value, and Reset then has no entry to restore.
    if (const BehaviourSettings* entry = CommonUtils::FindByNameInList(controller.baseSettings, name)) {
        savedChance = entry->chance;
    }
}

BehaviourBase::~BehaviourBase() = default;

bool BehaviourBase::CanStart() {
    return false;
}

void BehaviourBase::Start() {}

void BehaviourBase::Tick(float) {}

bool BehaviourBase::IsFinished() {
    return true;
}

void BehaviourBase::Stop() {}

void BehaviourBase::Reset() {
    BehaviourController& controller = GetController();
    for (BehaviourSettings& entry : controller.baseSettings) {
        if (entry.name == name) {
            entry.chance = savedChance;
            // Both forms of the chance are written together, so the fixed-point value keeps
            // matching the float one.
            entry.chanceFixed = FixedMath::ToFixed(savedChance);
            return;
        }
    }
}

void BehaviourBase::HandleEvent(const std::string&) {}

void BehaviourBase::HandleEventAsCurrent(const std::string&) {}

BehaviourController& BehaviourBase::GetController() const {
    engine::CheckNotNull(owner, "BehaviourBase.owner");
    const engine::Ref<BehaviourController> controller = owner->GetComponent<BehaviourController>();
    engine::CheckNotNull(controller, "BehaviourController");
    // The local handle is released on return, so the reference is good only while the owner keeps
    // the component; GetCharacter works the same way.
    return *controller;
}

Character& BehaviourBase::GetCharacter() const {
    engine::CheckNotNull(owner, "BehaviourBase.owner");
    const engine::Ref<Character> character = owner->GetComponent<Character>();
    engine::CheckNotNull(character, "Character");
    return *character;
}

void BehaviourBase::FixedDistances(const engine::Ref<engine::GameObject>& target, int32_t& dx,
                                   int32_t& dy) const {
    engine::CheckNotNull(target, "target");
    const engine::Ref<Character> other = target->GetComponent<Character>();
    engine::CheckNotNull(other, "target Character");
    // Both sides need a Character here, as the fixed-point position lives there. A target at x 200
    // and a unit at x 500 give -300, reported as 300, so callers learn the distance but not the
    // side.
    const FixInt3 d = other->get_FixedPosition() - GetCharacter().get_FixedPosition();
    dx = engine::WrapAbs(d.x);
    dy = engine::WrapAbs(d.y);
}

void BehaviourBase::FloatDistances(const engine::Ref<engine::GameObject>& target, float& dx,
                                   float& dy) const {
    engine::CheckNotNull(target, "target");
    engine::CheckNotNull(owner, "BehaviourBase.owner");
    // Uses transforms alone, so the target needs no Character, unlike in FixedDistances.
    const engine::Vector3 d =
        target->get_transform()->get_position() - owner->get_transform()->get_position();
    dx = engine::Mathf::Abs(d.x);
    dy = engine::Mathf::Abs(d.y);
}

bool BehaviourBase::PassesConditionAndRange(const BehaviourSettings& settings,
                                            const engine::Ref<engine::GameObject>& target) const {
    // An unset condition counts as passed. A failing one returns before the distances are taken,
    // so the target's Character isn't needed then.
    if (settings.condition && !settings.condition->Check(owner, target)) {
        return false;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    FixedDistances(target, dx, dy);
    return settings.TestFixed(dx, dy);
}

bool BehaviourBase::IsOwnerDead() const {
    // The search includes children, so Vitals may sit on a child object; a unit without one raises
    // an error instead of counting as alive.
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    return vitals->Dead;
}

}  // namespace game
