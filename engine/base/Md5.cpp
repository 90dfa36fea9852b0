// One-shot MD5 digest over mbed TLS.
#include "engine/base/Md5.h"

#include <mbedtls/md5.h>

#include "engine/base/Exception.h"

namespace engine {

// Computes an MD5 digest in one library call and turns a non-zero result into
// `CryptographicError`; the string form views its bytes in place and forwards them.
Md5::Digest Md5::Hash(std::span<const uint8_t> data) {
    Digest digest{};
    if (mbedtls_md5_ret(data.data(), data.size(), digest.data()) != 0) {
        throw CryptographicError("Md5::Hash: the digest failed");
    }
    return digest;
}

Md5::Digest Md5::Hash(std::string_view bytes) {
    return Hash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace engine
