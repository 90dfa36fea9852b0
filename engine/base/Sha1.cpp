// One-shot SHA-1 digest over mbed TLS.
#include "engine/base/Sha1.h"

#include <mbedtls/sha1.h>

#include "engine/base/Exception.h"

namespace engine {

// Hashes the whole input in one mbed TLS call and throws on a non-zero status; the text overload
// views its characters as bytes, without a copy, and forwards here.
Sha1::Digest Sha1::Hash(std::span<const uint8_t> data) {
    Digest digest{};
    if (mbedtls_sha1_ret(data.data(), data.size(), digest.data()) != 0) {
        throw CryptographicError("Sha1::Hash: the digest failed");
    }
    return digest;
}

Sha1::Digest Sha1::Hash(std::string_view bytes) {
    return Hash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace engine
