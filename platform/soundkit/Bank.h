// Bank: the events of one bank file, as the bank loader makes them.
#pragma once

#include <memory>
#include <vector>

#include "engine/object/Object.h"
#include "platform/soundkit/EventDefinition.h"

namespace soundkit {

class Bank final : public engine::Object {
    ENGINE_TYPE(Bank, engine::Object, "Soundkit.Bank")

public:
    Bank() = default;

    /// The events in file order.
    const std::vector<std::shared_ptr<const EventDefinition>>& get_events() const noexcept { return events_; }
    void set_events(std::vector<std::shared_ptr<const EventDefinition>> value) { events_ = std::move(value); }

private:
    std::vector<std::shared_ptr<const EventDefinition>> events_;
};

}  // namespace soundkit
