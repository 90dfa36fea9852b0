// ActionLineSettings: the settings of a behaviour that plays random lines of actions with a cooldown.
#pragma once

#include <string>
#include <vector>

#include "game/characters/ai/BehaviourSettings.h"

namespace game {

struct ActionLineSettings : BehaviourSettings {
    static constexpr const char* kRecordName = "ActionLineSettings";

    /// The cooldown after a start is drawn from [cooldownMin, cooldownMax] seconds.
    float cooldownMin = 0.0f;
    float cooldownMax = 0.0f;
    /// Each line is a comma-separated list of action names (nothing trimmed).
    std::vector<std::string> lines;

    static void Reflect(engine::Reflector<ActionLineSettings>& v) {
        ReflectFields(v);
        v.field("cooldownMin", &ActionLineSettings::cooldownMin)
            .field("cooldownMax", &ActionLineSettings::cooldownMax)
            .field("lines", &ActionLineSettings::lines);
    }
};

}  // namespace game
