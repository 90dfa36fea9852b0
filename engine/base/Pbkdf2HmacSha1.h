// PBKDF2 (RFC 8018) with HMAC-SHA1 as the pseudo-random function, computed by mbed TLS.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// `length` bytes of key derived from `password` and `salt` with `iterations` rounds. An iteration
/// count below 1 or a length outside [1, 2^20] raises `ArgumentOutOfRangeError`.
std::vector<uint8_t> Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                    int32_t iterations, int32_t length);

}  // namespace engine
