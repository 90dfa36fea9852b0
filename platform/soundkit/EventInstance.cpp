// Event instance calls: each finds its slot by handle and answers `InvalidHandle` once it is gone.
#include "platform/soundkit/EventInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/base/NumberText.h"
#include "platform/soundkit/InstanceTable.h"

namespace soundkit {
namespace {

using Slot = InstanceTable::Slot;

// Turns calls on a value handle into changes of the table slot it names. Each call looks the slot
// up afresh, refuses a bad argument, records itself for the call log, and only then writes the
// slot and, where sound is affected, has the table pass the change to the mixer. The slot pointer
// goes into the table's vector, which may move when an instance is created, so it is used within
// one call and not kept.
Slot* Find(const EventInstance& handle) {
    return InstanceTable::Get().Find(handle);
}

std::string Number(float value) {
    return engine::NumberText::FormatG7(value);
}

}  // namespace

Result EventInstance::getDescription(EventDescription& description) const {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    // The description shares ownership of the definition, so it stays usable after this instance
    // has been freed.
    description = EventDescription(slot->event);
    return Result::Ok;
}

Result EventInstance::start() {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    // Recorded before the table acts, as in the other changing calls, so the log follows the order
    // of the calls.
    InstanceTable::Record(*slot, "start");
    InstanceTable::Get().Start(*slot);
    return Result::Ok;
}

Result EventInstance::stop(StopMode mode) {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    InstanceTable::Record(*slot, "stop", " " + engine::EnumName(mode));
    InstanceTable::Get().Stop(*slot, mode);
    return Result::Ok;
}

Result EventInstance::release() {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    InstanceTable::Record(*slot, "release");
    // Only a mark: even a stopped or never started instance keeps its slot and a working handle
    // until the next `InstanceTable::Update`. Starting it before then keeps it alive until it
    // stops again.
    slot->released = true;
    return Result::Ok;
}

Result EventInstance::setVolume(float volume) {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    // NaN and infinity are refused here, before the call is recorded; the clamp below handles
    // negative values only.
    if (!std::isfinite(volume)) {
        return Result::InvalidParameter;
    }
    // The log gets the value as passed, the slot the clamped one: -0.5 is recorded as -0.5 and
    // stored as 0. There is no upper limit, so 1.5 stays 1.5.
    InstanceTable::Record(*slot, "setVolume", " " + Number(volume));
    slot->volume = std::max(volume, 0.0f);
    // Without a voice this does nothing; the stored volume is then picked up by the next start.
    InstanceTable::Get().ApplyVoice(*slot);
    return Result::Ok;
}

Result EventInstance::getVolume(float& volume) const {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    volume = slot->volume;
    return Result::Ok;
}

Result EventInstance::setPaused(bool paused) {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    InstanceTable::Record(*slot, "setPaused", paused ? " true" : " false");
    // The playback state is left alone, so `getPlaybackState` can answer `Playing` for a paused
    // instance. The flag also outlives a stop: a later start begins paused.
    slot->paused = paused;
    InstanceTable::Get().ApplyVoice(*slot);
    return Result::Ok;
}

Result EventInstance::getPaused(bool& paused) const {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    paused = slot->paused;
    return Result::Ok;
}

Result EventInstance::setParameterValue(std::string_view name, float value) {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    // The index found in the definition is also the index into the slot's own values, because
    // `InstanceTable::Create` fills both lists in the same order.
    const int32_t index = slot->event->FindParameter(name);
    if (index < 0 || !std::isfinite(value)) {
        return Result::InvalidParameter;
    }
    InstanceTable::Record(*slot, "setParameterValue", " " + std::string(name) + " " + Number(value));
    const ParameterDefinition& parameter = slot->event->parameters[static_cast<size_t>(index)];
    // With a range of 0 to 1, a value of 1.5 is stored as 1, and `getParameterValue` then answers
    // 1. The log line above keeps 1.5.
    slot->parameters[static_cast<size_t>(index)] = std::clamp(value, parameter.min, parameter.max);
    return Result::Ok;
}

Result EventInstance::getParameterValue(std::string_view name, float& value) const {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    const int32_t index = slot->event->FindParameter(name);
    if (index < 0) {
        return Result::InvalidParameter;
    }
    value = slot->parameters[static_cast<size_t>(index)];
    return Result::Ok;
}

Result EventInstance::set3DAttributes(const Attributes3D& attributes) {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    // Only the position goes into the log; velocity and the two directions are stored without
    // being recorded.
    InstanceTable::Record(*slot, "set3DAttributes",
                          " (" + Number(attributes.position.x) + ", " + Number(attributes.position.y) + ", " +
                              Number(attributes.position.z) + ")");
    slot->attributes = attributes;
    return Result::Ok;
}

Result EventInstance::get3DAttributes(Attributes3D& attributes) const {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    attributes = slot->attributes;
    return Result::Ok;
}

Result EventInstance::getPlaybackState(PlaybackState& state) const {
    Slot* slot = Find(*this);
    if (slot == nullptr) {
        return Result::InvalidHandle;
    }
    state = slot->state;
    return Result::Ok;
}

bool EventInstance::isValid() const {
    return Find(*this) != nullptr;
}

}  // namespace soundkit
