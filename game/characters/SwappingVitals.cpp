// The swapping boost.
#include "game/characters/SwappingVitals.h"

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "game/characters/AnimatedCharacter.h"

namespace game {

namespace {

// Ties a character's controller swap to its boost, around the base class's own start and end. The
// character is looked up through the animator on every call.
AnimatedCharacter& AnimatedOwner(const engine::Ref<engine::Animator>& animator) {
    engine::CheckNotNull(animator, "Vitals.Animator");
    const engine::Ref<AnimatedCharacter> character = animator->GetComponent<AnimatedCharacter>();
    engine::CheckNotNull(character, "AnimatedCharacter");
    return *character;
}

}  // namespace

void SwappingVitals::StartBoost() {
    // Checked before the swap, so a repeated start leaves the character untouched.
    if (BoostActive) {
        return;
    }
    AnimatedOwner(Animator).SetAlternate(true);
    Vitals::StartBoost();
}

void SwappingVitals::EndBoost() {
    Vitals::EndBoost();
    AnimatedOwner(Animator).SetAlternate(false);
}

}  // namespace game
