// Playing an input script back frame by frame.
#include "engine/input/ScriptedInputSource.h"

#include <utility>

namespace engine {

ScriptedInputSource& ScriptedInputSource::Add(int64_t frame, InputEvent event) {
    script_.Add(frame, std::move(event));
    return *this;
}

void ScriptedInputSource::TakeFrameEvents(std::vector<InputEvent>& events) {
    ++played_;
    const std::vector<InputEvent>& due = script_.EventsOf(played_);
    events.insert(events.end(), due.begin(), due.end());
}

}  // namespace engine
