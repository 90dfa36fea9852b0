// The component through which the lifecycle observer hears the engine's application messages.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Lives on the observer's kept object and hands pause and quit messages to `AppObserver`.
class AppLifecycleRelay : public engine::MonoBehaviour {
    ENGINE_TYPE(AppLifecycleRelay, engine::MonoBehaviour, "Analytics.AppLifecycleRelay")

public:
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};

}  // namespace game
