// DES (FIPS 46-3) in CBC mode with PKCS #7 padding, computed by mbed TLS.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Keys and IVs are 8 bytes (other sizes raise `ArgumentError`); key parity bits are ignored.
/// No key, IV or plain byte ever appears in an error text.
class DesCbc {
public:
    /// `plain` padded with PKCS #7 to a whole number of 8-byte blocks (a full block when already
    /// whole), then encrypted: the result has 8 * (n / 8 + 1) bytes.
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                        std::span<const uint8_t> plain);
    /// Decrypts and removes the padding. An empty input, a length that is not a multiple of 8 or
    /// padding that does not check out raises `CryptographicError`.
    static std::vector<uint8_t> Decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                        std::span<const uint8_t> cipher);
};

}  // namespace engine
