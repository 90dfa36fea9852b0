// The configuration service's side of the remote parameters, for tests: a test key and IV, and sets
// encrypted the way the service sends them.
#pragma once

#include <mbedtls/aes.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/MbedTlsContext.h"
#include "game/analytics/Base64Codec.h"

namespace game::params {

constexpr const char* kParamKey = "k5Vd9QxW2pLm7Rt4Hs8Nc3Bz6Fy1Ja0E";
constexpr const char* kParamIv = "n3Qe8Rt5Wy2Ui7Op";

using AesContext = engine::MbedTlsContext<mbedtls_aes_context, mbedtls_aes_init, mbedtls_aes_free>;

// What the configuration service sends: the set's JSON padded to whole blocks (with zeros, or with the
// count of padding bytes in each), encrypted, Base64.
inline std::string EncryptedSet(const std::string& json, const char* key = kParamKey,
                                bool countPadding = false) {
    std::vector<unsigned char> plain(json.begin(), json.end());
    const size_t padding = 16 - plain.size() % 16;
    plain.resize(plain.size() + padding, countPadding ? static_cast<unsigned char>(padding) : 0);
    std::vector<unsigned char> cipher(plain.size());
    AesContext aes;
    mbedtls_aes_setkey_enc(&aes.context, reinterpret_cast<const unsigned char*>(key), 128);
    unsigned char chain[16];
    std::memcpy(chain, kParamIv, 16);
    mbedtls_aes_crypt_cbc(&aes.context, MBEDTLS_AES_ENCRYPT, plain.size(), chain, plain.data(),
                          cipher.data());
    return Base64Encode(cipher.data(), cipher.size());
}

}  // namespace game::params
