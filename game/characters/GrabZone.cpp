// The grab zone's catch and release.
#include "game/characters/GrabZone.h"

#include <algorithm>

#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"
#include "game/objects/AttackHitbox.h"

namespace game {

// Catches characters that touch a trigger collider and holds them under a holder transform until
// they are let go. Each tick updates the contact helper, whose enter callback decides whether a
// target is caught, and then looks for the collider having been switched off. Grabbed remembers
// colliders already handled, while the release walks the holder's children instead, so the two can
// differ. Awake has to come first, since it creates the helper and the key that the tick
// registration uses.
GrabZone::GrabZone() = default;

GrabZone::~GrabZone() = default;

void GrabZone::Reflect(engine::Reflector<GrabZone>& v) {
    v.field("Holder", &GrabZone::Holder)
        .field("PlayAttachTrigger", &GrabZone::PlayAttachTrigger)
        .method("ReleaseAllIdle", &GrabZone::ReleaseAllIdle)
        .method("ReleaseOnEvent", &GrabZone::ReleaseOnEvent);
}

void GrabZone::Awake() {
    collider = GetComponent<engine::Collider2D>();
    engine::CheckNotNull(collider, "Collider2D");
    Contacts = std::make_unique<TriggerContactHelper>(collider);
    Contacts->SetOnEnter([this](const engine::Ref<engine::Collider2D>& other) { OnContactEnter(other); });
    Grabbed.clear();
    ColliderWasEnabled = collider->get_enabled();
    ObjectKey = ObjectUtil::ObjectKey(this);
}

void GrabZone::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(ObjectKey, engine::MakeDelegate(this, &GrabZone::OnTick));
}

void GrabZone::OnDisable() {
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(ObjectKey, engine::MakeDelegate(this, &GrabZone::OnTick));
    }
    // Only the contacts are dropped here; held characters and the Grabbed list stay as they are
    // when the component is disabled.
    if (Contacts) {
        Contacts->ClearContacts();
    }
}

void GrabZone::OnTick(float) {
    // Runs ahead of the switch-off check, so a collider remembered in this very tick is still
    // forgotten if the zone has just been switched off.
    Contacts->Update();
    const bool enabled = collider->get_enabled();
    // Acts on the change from on to off, so a collider that stays off releases nothing again on
    // later ticks.
    if (ColliderWasEnabled && !enabled) {
        ReleaseAll(false, 0.0f, 0.0f);
        Grabbed.clear();
    }
    ColliderWasEnabled = enabled;
}

void GrabZone::OnContactEnter(const engine::Ref<engine::Collider2D>& other) {
    // A character that was let go and touches the zone again is ignored until the list is cleared.
    if (std::find(Grabbed.begin(), Grabbed.end(), other) != Grabbed.end()) {
        return;
    }
    const engine::Ref<engine::GameObject> target = other->get_gameObject();
    if (AttackHitbox::IsFriendly(get_gameObject(), target)) {
        return;
    }
    const engine::Ref<Vitals> vitals = target->GetComponent<Vitals>();
    if (!vitals || !vitals->CanBeHit()) {
        return;
    }
    const engine::Ref<Character> character = Character::FromGameObject(target);
    if (!character || character->get_IsHitImmune()) {
        return;
    }
    // A guard reduction of 0 serves as a question: a true answer counts as guarding. Returning
    // before the push at the end keeps the target catchable later.
    if (vitals->ReduceGuard(0.0f) || vitals->SuperArmor || vitals->ArmorActive) {
        return;
    }
    if (!character->get_IsDead()) {
        // A target at x 3.5 and a zone at x 2 give 1.5, so the flag is true; equal positions give
        // false.
        const float dx = other->get_transform()->get_position().x - get_transform()->get_position().x;
        character->AttachTo(dx > 0.0f, Holder, PlayAttachTrigger);
    }
    Grabbed.push_back(other);
}

void GrabZone::ReleaseAll(bool force, float speedX, float speedY) {
    engine::CheckNotNull(Holder, "GrabZone.Holder");
    // A copy: each detach re-parents its character, which would make a live walk skip the next one.
    std::vector<engine::Ref<engine::Transform>> held;
    for (int32_t i = 0; i < Holder->get_childCount(); ++i) {
        held.push_back(Holder->GetChild(i));
    }
    for (const engine::Ref<engine::Transform>& child : held) {
        const engine::Ref<Character> character = child ? child->GetComponent<Character>() : nullptr;
        // With force, neither death nor the attached flag matters; children without a Character
        // are skipped either way.
        if (character && (force || (!character->get_IsDead() && character->attached))) {
            character->Detach(speedX, speedY);
        }
    }
}

void GrabZone::ReleaseAllIdle() {
    ReleaseAll(false, 0.0f, 0.0f);
}

void GrabZone::ReleaseOnEvent(const std::string& text) {
    // An event's text is content: a part that is not a number lets nothing go instead of failing.
    const std::vector<std::string> parts = engine::Split(text, ',');
    float x = 0.0f;
    float y = 0.0f;
    // "release,2,-1.5" releases at (2, -1.5), while "release,2" has too few parts. Parts after the
    // third are ignored, and the first word has to match exactly.
    if (parts.size() < 3 || parts[0] != kReleaseWord || !engine::NumberText::TryParseFloat(parts[1], x) ||
        !engine::NumberText::TryParseFloat(parts[2], y)) {
        return;
    }
    ReleaseAll(false, x, y);
}

}  // namespace game
