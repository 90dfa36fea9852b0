// ScriptedInputSource: plays an input script back, one script frame per frame asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/input/InputSource.h"

namespace engine {

/// The first frame that takes events is script frame 1. Events may be added while it plays, also for the
/// frame about to run.
class ScriptedInputSource : public InputSource {
public:
    ScriptedInputSource() = default;
    explicit ScriptedInputSource(InputScript script) : script_(std::move(script)) {}

    /// The script being played (add events to it through `Add` and the shorthands).
    const InputScript& get_script() const noexcept { return script_; }
    /// Script frames handed out so far; the next frame takes frame `get_framesPlayed() + 1`.
    int64_t get_framesPlayed() const noexcept { return played_; }

    /// Adds `event` to script frame `frame`.
    ScriptedInputSource& Add(int64_t frame, InputEvent event);
    /// Adds `event` to the frame that runs next.
    ScriptedInputSource& AddNext(InputEvent event) { return Add(played_ + 1, std::move(event)); }
    /// A key press (or release) in frame `frame`.
    ScriptedInputSource& Press(int64_t frame, KeyCode key) { return Add(frame, InputEvent::Key(key, true)); }
    ScriptedInputSource& Release(int64_t frame, KeyCode key) {
        return Add(frame, InputEvent::Key(key, false));
    }

    void TakeFrameEvents(std::vector<InputEvent>& events) override;

private:
    InputScript script_;
    int64_t played_ = 0;
};

}  // namespace engine
