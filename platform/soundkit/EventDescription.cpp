// Event descriptions: flag queries on a shared definition.
#include "platform/soundkit/EventDescription.h"

namespace soundkit {

// Copies single facts out of the shared, const definition behind the handle. Each query tests for
// an empty handle first and returns before it touches its output, so the caller's variable keeps
// its old value on failure.
Result EventDescription::isOneshot(bool& oneshot) const {
    if (!event_) {
        return Result::InvalidHandle;
    }
    oneshot = event_->oneShot;
    return Result::Ok;
}

Result EventDescription::is3D(bool& is3D) const {
    if (!event_) {
        return Result::InvalidHandle;
    }
    is3D = event_->is3D;
    return Result::Ok;
}

Result EventDescription::isSnapshot(bool& snapshot) const {
    if (!event_) {
        return Result::InvalidHandle;
    }
    snapshot = event_->snapshot;
    return Result::Ok;
}

Result EventDescription::getPath(std::string& path) const {
    if (!event_) {
        return Result::InvalidHandle;
    }
    path = event_->path;
    return Result::Ok;
}

Result EventDescription::getParameter(std::string_view name, ParameterDefinition& parameter) const {
    if (!event_) {
        return Result::InvalidHandle;
    }
    // A negative index means the name is undeclared. It must be caught before the cast to
    // `size_t`, which would turn -1 into a huge index.
    const int32_t index = event_->FindParameter(name);
    if (index < 0) {
        return Result::InvalidParameter;
    }
    parameter = event_->parameters[static_cast<size_t>(index)];
    return Result::Ok;
}

}  // namespace soundkit
