// 128-bit random identifiers and their 36-character text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {

class Guid {
public:
    /// The all-zero identifier.
    Guid() = default;
    /// A new random (version 4) identifier from the system's secure source; thread-safe.
    static Guid NewGuid();
    /// 32 lower-case hex digits in groups of 8-4-4-4-12 joined by hyphens.
    std::string ToString() const;
    /// The 16 bytes in text order.
    const std::array<uint8_t, 16>& get_Bytes() const { return bytes; }
    bool operator==(const Guid&) const = default;

private:
    std::array<uint8_t, 16> bytes{};
};

}  // namespace engine
