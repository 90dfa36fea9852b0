// AsyncOperation: work finishing over frames (scene loads); a routine yielding one resumes once it is done.
#pragma once

#include <cstdint>

namespace engine {

/// Implemented by the module doing the work; yielded as a `std::shared_ptr<AsyncOperation>`. A waiting
/// routine is resumed in the coroutine phase of the first frame after the yield in which `get_isDone()`
/// is true.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    /// True once the work is complete.
    virtual bool get_isDone() const = 0;
    /// Progress from 0 to 1.
    virtual float get_progress() const = 0;
    /// Whether the work may finish (a loaded scene may activate); true by default.
    bool get_allowSceneActivation() const noexcept { return allowSceneActivation_; }
    void set_allowSceneActivation(bool value) noexcept { allowSceneActivation_ = value; }
    /// Stored for the implementation; 0 by default.
    int32_t get_priority() const noexcept { return priority_; }
    void set_priority(int32_t value) noexcept { priority_ = value; }

private:
    bool allowSceneActivation_ = true;
    int32_t priority_ = 0;
};

}  // namespace engine
