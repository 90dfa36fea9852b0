// HiddenEntranceBehaviour: an entrance that keeps the unit invisible and unhittable until its first
// animation step begins.
#pragma once

#include <string>

#include "game/characters/ai/EntranceBehaviour.h"

namespace game {

/// Hidden: the body's renderer, the character component, the unit's `Vitals` and the collider on the
/// vitals' object are off. `Start` hides after the entrance's start; the first animation step and `Stop`
/// show again.
class HiddenEntranceBehaviour : public EntranceBehaviour {
public:
    HiddenEntranceBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);

    void Start() override;
    void Stop() override;
    void OnAnimationStepStarted() override;

private:
    /// Switches the four parts off (`visible` false) or on.
    void SetVisible(bool visible);
};

}  // namespace game
