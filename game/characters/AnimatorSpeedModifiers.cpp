// Keyed animator speed factors: newest wins, removal falls back.
#include "game/characters/AnimatorSpeedModifiers.h"

#include "engine/base/Exception.h"

namespace game {

// Turns keyed factors into one animator speed. Additions append to `Modifiers`, while removals and
// base changes end in `ApplyNewest`, which reads only the back of the list, so the order of
// entries decides which factor counts. `Awake` has to come first, since it fetches the `Animator`
// that the other operations check and write to.
void AnimatorSpeedModifiers::Reflect(engine::Reflector<AnimatorSpeedModifiers>& v) {
    v.field("BaseSpeed", &AnimatorSpeedModifiers::BaseSpeed)
        .field("IgnoreNewModifiers", &AnimatorSpeedModifiers::IgnoreNewModifiers)
        .method("ResetModifiers", &AnimatorSpeedModifiers::ResetModifiers);
}

void AnimatorSpeedModifiers::Awake() {
    Animator = GetComponent<engine::Animator>();
    Modifiers.clear();
    CurrentBaseSpeed = BaseSpeed;
    engine::CheckNotNull(Animator, "AnimatorSpeedModifiers.Animator");
    Animator->set_speed(BaseSpeed);
}

void AnimatorSpeedModifiers::ResetModifiers() {
    Modifiers.clear();
    CurrentBaseSpeed = BaseSpeed;
    engine::CheckNotNull(Animator, "AnimatorSpeedModifiers.Animator");
    Animator->set_speed(BaseSpeed);
}

void AnimatorSpeedModifiers::AddModifier(std::string_view key, float factor) {
    if (IgnoreNewModifiers) {
        return;
    }
    // Dropping the key first moves a repeated key to the end, so it is in force again even when
    // its factor is unchanged.
    DropKey(key);
    Modifiers.emplace_back(std::string(key), factor);
    engine::CheckNotNull(Animator, "AnimatorSpeedModifiers.Animator");
    Animator->set_speed(CurrentBaseSpeed * factor);
}

void AnimatorSpeedModifiers::RemoveModifier(std::string_view key) {
    DropKey(key);
    ApplyNewest();
}

void AnimatorSpeedModifiers::AddToBaseSpeed(float delta) {
    CurrentBaseSpeed += delta;
    ApplyNewest();
}

void AnimatorSpeedModifiers::DropKey(std::string_view key) {
    // Walks backwards so that an erase shifts only entries already visited.
    for (size_t i = Modifiers.size(); i > 0; --i) {
        if (Modifiers[i - 1].first == key) {
            Modifiers.erase(Modifiers.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
    }
}

// With base 1.5 and factors 0.5, then 2, the speed is 3; removing the 2 gives 0.75.
void AnimatorSpeedModifiers::ApplyNewest() {
    engine::CheckNotNull(Animator, "AnimatorSpeedModifiers.Animator");
    if (Modifiers.empty()) {
        Animator->set_speed(CurrentBaseSpeed);
    } else {
        Animator->set_speed(Modifiers.back().second * CurrentBaseSpeed);
    }
}

}  // namespace game
