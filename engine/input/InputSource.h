// InputSource: where `Input` takes each frame's events from (SDL2, a script, a test).
#pragma once

#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class InputSource {
public:
    virtual ~InputSource() = default;

    /// Appends the events that happened since the last call, in the order they happened; called once
    /// per frame by the input phase (main thread).
    virtual void TakeFrameEvents(std::vector<InputEvent>& events) = 0;
};

}  // namespace engine
