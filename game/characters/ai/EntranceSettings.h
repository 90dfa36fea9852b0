// EntranceSettings: the settings of an entrance behaviour: its script and an optional hidden glide in.
#pragma once

#include <string>

#include "engine/object/Transform.h"
#include "game/characters/ai/BehaviourSettings.h"

namespace game {

struct EntranceSettings : BehaviourSettings {
    static constexpr const char* kRecordName = "EntranceSettings";

    /// One start until the controller is reset.
    bool once = true;
    /// The unit glides to `startPoint` with its character and collisions off until the script shows it.
    bool hiddenStart = false;
    engine::Ref<engine::Transform> startPoint;
    /// Length of the glide to `startPoint`.
    float moveSeconds = 0.0f;
    /// Comma-separated steps.
    std::string script;

    static void Reflect(engine::Reflector<EntranceSettings>& v) {
        ReflectFields(v);
        v.field("once", &EntranceSettings::once)
            .field("hiddenStart", &EntranceSettings::hiddenStart)
            .field("startPoint", &EntranceSettings::startPoint)
            .field("moveSeconds", &EntranceSettings::moveSeconds)
            .field("script", &EntranceSettings::script);
    }
};

}  // namespace game
