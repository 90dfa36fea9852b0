// AES-128 (FIPS 197) decryption in CBC mode without padding, computed by mbed TLS.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Decrypts `cipher` under a 16-byte `key` and 16-byte `iv` (other sizes raise `ArgumentError`);
/// a length that is not a multiple of 16 raises `CryptographicError`. No padding is removed, and no
/// key or IV byte ever appears in an error text.
std::vector<uint8_t> Aes128CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                      std::span<const uint8_t> cipher);

}  // namespace engine
