// EventNotFoundError: what creating an instance of a path no loaded bank holds raises.
#pragma once

#include <string>

#include "engine/base/Exception.h"

namespace soundkit {

class EventNotFoundError : public engine::Exception {
public:
    /// "Event not found: '<path>'".
    explicit EventNotFoundError(const std::string& path)
        : engine::Exception("Event not found: '" + path + "'"), path_(path) {}
    const char* TypeName() const noexcept override { return "EventNotFoundError"; }
    /// The path asked for.
    const std::string& get_path() const noexcept { return path_; }

private:
    std::string path_;
};

}  // namespace soundkit
