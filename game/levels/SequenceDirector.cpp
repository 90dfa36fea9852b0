// The sequence's named steps.
#include "game/levels/SequenceDirector.h"

#include <utility>

namespace game {

void SequenceDirector::Reflect(engine::Reflector<SequenceDirector>& v) {
    v.method("InvokeStep", &SequenceDirector::InvokeStep);
}

void SequenceDirector::Awake() {
    stepCallbacks.clear();
}

void SequenceDirector::RegisterStepCallback(const std::string& stepName, TickAction callback) {
    stepCallbacks[stepName] = std::move(callback);
}

void SequenceDirector::InvokeStep(const std::string& stepName) {
    const auto found = stepCallbacks.find(stepName);
    if (found != stepCallbacks.end() && found->second) {
        // A copy: the callback may register steps of its own.
        const TickAction callback = found->second;
        callback();
    }
}

}  // namespace game
