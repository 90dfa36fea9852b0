// ResolutionWatcher: notices a change of the screen size or of full screen and calls one callback.
#pragma once

#include <functional>
#include <utility>

#include "engine/object/MonoBehaviour.h"
#include "engine/system/Screen.h"

namespace game {

/// Compares width, height and full screen each frame against what it saw last; the refresh rate is
/// kept but not compared. Start records the screen, so nothing is called at start-up.
class ResolutionWatcher : public engine::MonoBehaviour {
    ENGINE_TYPE(ResolutionWatcher, engine::MonoBehaviour, "Game.ResolutionWatcher")

public:
    /// Installs the change callback, replacing any earlier one (an empty one: changes are recorded
    /// silently).
    void set_OnChanged(std::function<void()> value) { onChanged = std::move(value); }
    /// Calls the callback now when one is installed.
    void NotifyNow();

    void Start() override;
    void Update() override;

private:
    engine::Resolution lastResolution;
    bool lastFullScreen = false;
    std::function<void()> onChanged;
};

}  // namespace game
