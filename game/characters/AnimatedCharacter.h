// AnimatedCharacter: a character that switches its whole animator controller between a default and an
// alternative one (a transformed look with its own moves) without leaving the states it is in.
#pragma once

#include "game/characters/AnimatorControllerSwapper.h"
#include "game/characters/Character.h"

namespace game {

/// The swapping boost of its vitals switches to the alternative controller when the boost starts and
/// back when it ends; a reset returns it to the default one.
class AnimatedCharacter : public Character {
    ENGINE_TYPE(AnimatedCharacter, Character, "Characters.AnimatedCharacter")

public:
    AnimatorControllerSwapper swapper;

    static void Reflect(engine::Reflector<AnimatedCharacter>& v);

    /// Switches to the alternative controller (`on`) or back, keeping every layer's state and time;
    /// nothing when that controller is already wanted. As soon as the new controller is in, before the
    /// states resume, its state behaviours get the character and the animator bools the character keeps
    /// are set again (a new controller starts from its parameter defaults).
    void SetAlternate(bool on);
    /// A neutral state for a controller change: the scripted motion ends, a held character is let go, the
    /// attack hit boxes stop hitting and the hurtbox (the first vitals' collider) is on.
    void RefreshAfterSwap();

    /// Back to the default controller (or the current one when it is kept), states not kept.
    void ResetExtras() override;
    /// The base tick; then a registered player with an attack in progress refreshes its HUD portrait.
    void OnTick(float seconds) override;

private:
    /// The animator bools the character holds in its own fields, written again after a swap.
    void ReapplyAnimatorBools();
};

}  // namespace game
