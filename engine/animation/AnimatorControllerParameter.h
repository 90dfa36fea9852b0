// AnimatorControllerParameter: a named float, int, bool or trigger that transitions test and code sets.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/EnumTable.h"

namespace engine {

/// Parameter kinds, with the runtime's numbers.
ENUM_TABLE(AnimatorControllerParameterType, (Float, 1), (Int, 3), (Bool, 4), (Trigger, 9))

/// One parameter of a controller: its name, kind, name hash and the value an animator starts with.
struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    /// `Animator::StringToHash(name)`, filled in when the parameter is added to a controller.
    int32_t nameHash = 0;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

}  // namespace engine
