// The slow-motion factor's pause and resume.
#include "game/core/SlowMotionController.h"

#include "engine/base/Exception.h"
#include "game/core/GameRoot.h"

namespace game {

namespace {

bool InNetSession() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return GameRoot::Instance->inNetSession;
}

}  // namespace

void SlowMotionController::Awake() {
    entries.clear();
}

void SlowMotionController::Pause() {
    if (InNetSession()) {
        return;
    }
    isPaused = true;
    entries.clear();
    UpdateFactor();
}

void SlowMotionController::Resume() {
    if (InNetSession()) {
        return;
    }
    isPaused = false;
    entries.clear();
    UpdateFactor();
}

void SlowMotionController::UpdateFactor() {
    if (isPaused) {
        currentFactor = 0.0f;
    } else if (globalSlow) {
        currentFactor = globalSlowFactor;
    } else if (!entries.empty()) {
        currentFactor = entries.back().factor;
    } else {
        currentFactor = 1.0f;
    }
}

}  // namespace game
