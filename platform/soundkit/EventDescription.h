// EventDescription: what an event is (one-shot, 3D, snapshot, its path and parameters).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/soundkit/EventDefinition.h"
#include "platform/soundkit/Result.h"

namespace soundkit {

/// A handle to a loaded event; a default one is invalid and answers `InvalidHandle`. Outputs are set only
/// when the call answers `Ok`.
class EventDescription {
public:
    EventDescription() = default;
    explicit EventDescription(std::shared_ptr<const EventDefinition> event) : event_(std::move(event)) {}

    /// Whether the event ends by itself.
    Result isOneshot(bool& oneshot) const;
    Result is3D(bool& is3D) const;
    Result isSnapshot(bool& snapshot) const;
    Result getPath(std::string& path) const;
    /// The parameter declared as `name`; `InvalidParameter` when there is none.
    Result getParameter(std::string_view name, ParameterDefinition& parameter) const;
    bool isValid() const noexcept { return event_ != nullptr; }

    /// The event behind the handle (null when invalid).
    const std::shared_ptr<const EventDefinition>& get_definition() const noexcept { return event_; }

private:
    std::shared_ptr<const EventDefinition> event_;
};

}  // namespace soundkit
