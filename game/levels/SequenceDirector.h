// SequenceDirector: drives an animated sequence whose animation events call its operations by name;
// here, the named steps that code registers callbacks for.
#pragma once

#include <map>
#include <string>

#include "engine/base/Text.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/TickHandlerOp.h"

namespace game {

/// A component of a sequence (a UI effect or a scene object). Main thread only.
class SequenceDirector : public engine::MonoBehaviour {
    ENGINE_TYPE(SequenceDirector, engine::MonoBehaviour, "Levels.SequenceDirector")

public:
    /// Callbacks by step name.
    std::map<std::string, TickAction, engine::OrdinalLessCompare> stepCallbacks;

    static void Reflect(engine::Reflector<SequenceDirector>& v);

    void Awake() override;

    /// Replaces the callback of `stepName`.
    void RegisterStepCallback(const std::string& stepName, TickAction callback);
    /// Runs the callback of `stepName`; nothing when none is registered. Animation events call it.
    void InvokeStep(const std::string& stepName);
};

}  // namespace game
