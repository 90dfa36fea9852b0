// The SHA-1 digest (FIPS 180-4) of a byte sequence, computed by mbed TLS.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

class Sha1 {
public:
    using Digest = std::array<uint8_t, 20>;
    /// The digest of `data`.
    static Digest Hash(std::span<const uint8_t> data);
    /// The digest of the bytes of `bytes` (UTF-8 text as it is stored).
    static Digest Hash(std::string_view bytes);
};

}  // namespace engine
