// PBKDF2-HMAC-SHA1 over mbed TLS; neither the password nor the key reaches an error text.
#include "engine/base/Pbkdf2HmacSha1.h"

#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/base/MbedTlsContext.h"

namespace engine {
namespace {

// Derives a key with one mbed TLS call: the arguments are checked, the output buffer gets the
// requested length, and an HMAC context over SHA-1 drives the rounds. A failure of any library
// step ends in the same CryptographicError.
constexpr int32_t kMaxLength = 1 << 20;

using MdContext = MbedTlsContext<mbedtls_md_context_t, mbedtls_md_init, mbedtls_md_free>;

}  // namespace

std::vector<uint8_t> Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                    int32_t iterations, int32_t length) {
    // Both range checks must precede the unsigned casts below, where a negative number would turn
    // into a huge one.
    if (iterations < 1) {
        throw ArgumentOutOfRangeError("Pbkdf2HmacSha1: iterations " + std::to_string(iterations) +
                                      " below 1");
    }
    if (length < 1 || length > kMaxLength) {
        throw ArgumentOutOfRangeError("Pbkdf2HmacSha1: length " + std::to_string(length) +
                                      " outside [1, 2^20]");
    }
    std::vector<uint8_t> key(static_cast<size_t>(length));
    MdContext md;
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(MBEDTLS_MD_SHA1);
    // The order matters: setup needs the digest description, and the derivation needs a context
    // set up with 1, which asks for HMAC. The first failing step skips the rest.
    if (info == nullptr || mbedtls_md_setup(&md.context, info, 1) != 0 ||
        mbedtls_pkcs5_pbkdf2_hmac(&md.context, password.data(), password.size(), salt.data(), salt.size(),
                                  static_cast<unsigned int>(iterations), static_cast<uint32_t>(length),
                                  key.data()) != 0) {
        throw CryptographicError("Pbkdf2HmacSha1: the derivation failed");
    }
    return key;
}

}  // namespace engine
