// The trigger base: contact tests, trigger modes and cooldowns on the tick clock.
#include "game/levels/TriggerBase.h"

#include "engine/animation/Animator.h"
#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/physics/Collider2D.h"
#include "game/characters/TriggerContactHelper.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SharedNames.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"

namespace game {
namespace {

// Decides when a trigger reacts to a collider and limits how often it may do so. Awake builds the
// contact tracker, whose enter and stay callbacks both lead to OnContact, and TickUpdate updates
// that tracker while the component is registered with the scheduler. OnContact asks ShouldFire,
// which begins with the CanFire gate; Fire then runs the subclass hook and records the ticks and
// the flag that CanFire reads next time. Reset clears those records.
bool SameId(int32_t a, int32_t b) noexcept {
    // Zero and negative ids stand for no link, so two objects that both hold 0 are not taken as
    // related.
    return a > 0 && b > 0 && a == b;
}

int32_t CurrentTick() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return TickScheduler::Instance->get_CurrentTick();
}

}  // namespace

TriggerBase::TriggerBase() = default;

TriggerBase::~TriggerBase() = default;

void TriggerBase::Reflect(engine::Reflector<TriggerBase>& v) {
    v.field("triggerMode", &TriggerBase::triggerMode)
        .field("cooldownSeconds", &TriggerBase::cooldownSeconds)
        .field("activation", &TriggerBase::activation)
        .runtimeField("nextAllowedTick", &TriggerBase::nextAllowedTick)
        .runtimeField("fired", &TriggerBase::fired)
        .runtimeField("objectKey", &TriggerBase::objectKey)
        .method("Rearm", &TriggerBase::Rearm);
}

void TriggerBase::Awake() {
    for (const engine::Ref<engine::Animator>& animator :
         CommonUtils::GetComponentsInChildrenList<engine::Animator>(get_gameObject(), true)) {
        animator->set_enabled(false);
    }
    if (const engine::Ref<engine::Collider2D> collider = GetComponent<engine::Collider2D>()) {
        contacts = std::make_unique<TriggerContactHelper>(collider);
        const TriggerContactHelper::Callback onContact =
            [this](const engine::Ref<engine::Collider2D>& other) { OnContact(other); };
        // Stay shares the enter callback, so an object that remains inside is tested again and can
        // fire once its cooldown has run out.
        contacts->SetOnEnter(onContact).SetOnStay(onContact);
    }
    nextTickByObject.clear();
    // This first Reset comes before OnAwake and before the key is taken, so an OnReset override
    // must not rely on either here.
    Reset();
    OnAwake();
    objectKey = ObjectUtil::ObjectKey(this);
}

void TriggerBase::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    // Needs the key that Awake stores; OnDisable passes the same key and handler to undo this.
    TickScheduler::Instance->Register(objectKey, engine::MakeDelegate(this, &TriggerBase::TickUpdate));
    OnEnabled();
}

void TriggerBase::OnDisable() {
    if (contacts) {
        contacts->Reset();
    }
    // A scheduler that is already gone is tolerated here, unlike in OnEnable, so OnDisabled is
    // still reached.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(objectKey, engine::MakeDelegate(this, &TriggerBase::TickUpdate));
    }
    OnDisabled();
}

void TriggerBase::Reset() {
    fired = false;
    nextTickByObject.clear();
    nextAllowedTick = 0;
    OnReset();
}

void TriggerBase::Fire(const engine::Ref<engine::GameObject>& obj) {
    // The hook runs before anything is recorded: CanFire called inside it still sees the old
    // state, and a Reset made inside it is followed by the records below.
    OnFire(obj);
    fired = true;
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    const int32_t now = TickScheduler::Instance->get_CurrentTick();
    const int32_t ticks = TickScheduler::Instance->SecondsToTicks(cooldownSeconds);
    // With 30 cooldown ticks, firing at tick 100 stores 130, so mode 3 refuses the object through
    // tick 129. A null object leaves no entry and is therefore not limited in modes 1 and 3.
    if ((triggerMode == 1 || triggerMode == 3) && obj) {
        nextTickByObject[obj.get_id()] = now + ticks;
    } else if (triggerMode == 2) {
        nextAllowedTick = now + ticks;
    }
}

bool TriggerBase::CanFire(const engine::Ref<engine::GameObject>& obj) const {
    const auto entry = obj ? nextTickByObject.find(obj.get_id()) : nextTickByObject.end();
    switch (triggerMode) {
        case 0:
            return !fired;
        case 1:
            // The entry's presence alone blocks the object; its tick is not read, so only clearing
            // the map lets it fire again.
            return entry == nextTickByObject.end();
        case 2:
            return CurrentTick() >= nextAllowedTick;
        case 3:
            return entry == nextTickByObject.end() || CurrentTick() >= entry->second;
        default:
            return true;
    }
}

bool TriggerBase::ShouldFire(const engine::Ref<engine::Collider2D>& other) {
    const engine::Ref<engine::GameObject> otherObject = other->get_gameObject();
    if (!CanFire(otherObject)) {
        return false;
    }
    const engine::Ref<SpawnTag> a = other->GetComponentInParent<SpawnTag>(true);
    const engine::Ref<SpawnTag> b = GetComponentInParent<SpawnTag>(true);
    if (a == b || activation == 5) {  // one tree, or both untagged
        return false;
    }
    // The tag's owner id doubles as its link to related objects.
    if (a && b &&
        (SameId(a->id, b->ownerId) || SameId(a->ownerId, b->id) || SameId(a->ownerId, b->ownerId))) {
        // Ids 7 and 9 are linked when the second one's ownerId is 7, and so are two objects both
        // owned by 7.
        return false;
    }
    const std::string& otherTag = otherObject->get_tag();
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    // This shortcut skips the activation tags and Accepts, but not the gate or the spawn-tag links
    // above.
    if (GameRoot::Instance->modeFlagB && get_gameObject()->get_tag() == SharedNames::kPlayerTag) {
        return true;
    }
    if ((activation == 1 && otherTag != SharedNames::kEnemyTag) ||
        (activation == 0 && otherTag != SharedNames::kPlayerTag) ||
        (activation == 3 && otherTag == get_gameObject()->get_tag())) {
        return false;
    }
    if (!Accepts(other)) {
        return false;
    }
    return activation != 4;
}

void TriggerBase::OnContact(const engine::Ref<engine::Collider2D>& other) {
    if (ShouldFire(other)) {
        Fire(other->get_gameObject());
    }
}

void TriggerBase::TickUpdate(float seconds) {
    if (contacts) {
        contacts->Update();
    }
    OnTick(seconds);
}

}  // namespace game
