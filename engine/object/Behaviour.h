// Behaviour: a component that can be switched on and off.
#pragma once

#include "engine/object/Component.h"

namespace engine {

/// A component with an `enabled` switch; `OnEnable`/`OnDisable` follow it while the object is active.
class Behaviour : public Component {
    ENGINE_TYPE(Behaviour, Component, "Engine.Behaviour")

public:
    bool get_enabled() const noexcept { return enabled_; }
    /// Enabling an awake component of an active object calls `OnEnable` at once; disabling a live one
    /// calls `OnDisable` at once.
    void set_enabled(bool value);
    /// Enabled and its game object active in the hierarchy.
    bool get_isActiveAndEnabled() const;

protected:
    Behaviour() = default;
    bool IsEnabledSelf() const noexcept override { return enabled_; }

private:
    bool enabled_ = true;
};

}  // namespace engine
