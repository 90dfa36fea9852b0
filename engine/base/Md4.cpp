// One-shot MD4 digest over mbed TLS.
#include "engine/base/Md4.h"

#include <mbedtls/md4.h>

#include "engine/base/Exception.h"

namespace engine {

// Computes an MD4 digest in one library call and turns a non-zero result into
// `CryptographicError`; the string form views its bytes in place and forwards them.
Md4::Digest Md4::Hash(std::span<const uint8_t> data) {
    Digest digest{};
    if (mbedtls_md4_ret(data.data(), data.size(), digest.data()) != 0) {
        throw CryptographicError("Md4::Hash: the digest failed");
    }
    return digest;
}

Md4::Digest Md4::Hash(std::string_view bytes) {
    return Hash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace engine
