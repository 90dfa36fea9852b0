// HMAC-SHA1 over mbed TLS's message-digest layer; the key is never part of an error text.
#include "engine/base/HmacSha1.h"

#include <mbedtls/md.h>

#include "engine/base/Exception.h"

namespace engine {

std::array<uint8_t, 20> HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    std::array<uint8_t, 20> mac{};
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(MBEDTLS_MD_SHA1);
    if (info == nullptr ||
        mbedtls_md_hmac(info, key.data(), key.size(), data.data(), data.size(), mac.data()) != 0) {
        throw CryptographicError("HmacSha1: the MAC failed");
    }
    return mac;
}

}  // namespace engine
