// The per-frame comparison against the last screen seen.
#include "game/core/ResolutionWatcher.h"

namespace game {

// Polls the screen each frame and reports a difference from the recorded state through one
// optional callback.
void ResolutionWatcher::NotifyNow() {
    if (onChanged) {
        onChanged();
    }
}

void ResolutionWatcher::Start() {
    lastResolution = engine::Screen::get_currentResolution();
    lastFullScreen = engine::Screen::get_fullScreen();
}

void ResolutionWatcher::Update() {
    const engine::Resolution current = engine::Screen::get_currentResolution();
    const bool fullScreen = engine::Screen::get_fullScreen();
    if (current.height == lastResolution.height && current.width == lastResolution.width &&
        fullScreen == lastFullScreen) {
        return;
    }
    // Called before the new state is recorded, so if the callback throws, the change still counts
    // as new next frame.
    NotifyNow();
    lastResolution = current;
    lastFullScreen = fullScreen;
}

}  // namespace game
