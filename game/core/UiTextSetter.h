// UiTextSetter: a text shown on a world-space canvas; here, the component a player's name marker carries.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

class UiTextSetter : public engine::MonoBehaviour {
    ENGINE_TYPE(UiTextSetter, engine::MonoBehaviour, "Core.UiTextSetter")
};

}  // namespace game
