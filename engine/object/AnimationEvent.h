// AnimationEvent: a named call a clip makes at a time, with its one argument of each kind.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object/Ref.h"

namespace engine {

class Object;

/// Whether an event or message without a receiver is an error.
enum class SendMessageOptions : int32_t { RequireReceiver = 0, DontRequireReceiver = 1 };

/// One clip event; the receiver's parameter kind picks which argument it gets.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    Ref<Object> objectReferenceParameter;
    SendMessageOptions messageOptions = SendMessageOptions::RequireReceiver;
};

}  // namespace engine
