// StepSettings: the start tests of a step-script behaviour beyond distance and chance.
#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "game/characters/ai/BehaviourSettings.h"

namespace game {

struct StepSettings : BehaviourSettings {
    static constexpr const char* kRecordName = "StepSettings";

    /// Health fractions (min, max), both ends inclusive, of the unit and of its target.
    engine::Vector2 ownHealthRange;
    engine::Vector2 targetHealthRange;
    /// Seconds (min, max) drawn after a start before the next one.
    engine::Vector2 cooldownRange;
    /// 0 only on the ground, 1 only in the air, anything else either.
    int32_t groundMode = 2;
    /// One start until the controller is reset.
    bool once = false;
    bool allowWhileBusy = false;

    static void Reflect(engine::Reflector<StepSettings>& v) {
        ReflectFields(v);
        ReflectStepFields(v);
    }
    template <typename R>
    static void ReflectStepFields(engine::Reflector<R>& v) {
        v.field("ownHealthRange", &StepSettings::ownHealthRange)
            .field("targetHealthRange", &StepSettings::targetHealthRange)
            .field("cooldownRange", &StepSettings::cooldownRange)
            .field("groundMode", &StepSettings::groundMode)
            .field("once", &StepSettings::once)
            .field("allowWhileBusy", &StepSettings::allowWhileBusy);
    }
};

}  // namespace game
