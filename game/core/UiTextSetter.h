// UiTextSetter: sets the interface text on its own object for code that only holds the spawned object.
#pragma once

#include <string>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Needs an engine `Text` on the same object (a player's name marker carries one).
class UiTextSetter : public engine::MonoBehaviour {
    ENGINE_TYPE(UiTextSetter, engine::MonoBehaviour, "Core.UiTextSetter")

public:
    static void Reflect(engine::Reflector<UiTextSetter>& v);

    /// The `Text` on this object shows `value`; `NullReferenceError` without one.
    void SetText(const std::string& value);
};

}  // namespace game
