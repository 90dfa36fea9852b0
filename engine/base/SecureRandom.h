// Cryptographically secure random bytes from the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class SecureRandom {
public:
    /// `count` fresh random bytes; thread-safe and fork-safe. Raises `CryptographicError` when the
    /// system source fails.
    static std::vector<uint8_t> Bytes(size_t count);
    /// Fills `destination` with fresh random bytes (same rules).
    static void Fill(std::span<uint8_t> destination);
};

}  // namespace engine
