// HMAC with SHA-1 (RFC 2104), computed by mbed TLS.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace engine {

/// The 20-byte HMAC-SHA1 of `data` under `key` (any key length; longer than 64 bytes is hashed first).
std::array<uint8_t, 20> HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> data);

}  // namespace engine
