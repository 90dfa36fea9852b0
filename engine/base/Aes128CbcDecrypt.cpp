// AES-128-CBC decryption over mbed TLS.
#include "engine/base/Aes128CbcDecrypt.h"

#include <mbedtls/aes.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/base/Exception.h"
#include "engine/base/MbedTlsContext.h"

namespace engine {
namespace {

// Decrypts whole 16-byte blocks in one call and returns as many bytes as it was given. Sizes are
// checked before any cipher work, and the context's wrapper releases the key schedule on return or
// throw.
constexpr size_t kBlock = 16;

// Freeing wipes the key schedule.
using AesContext = MbedTlsContext<mbedtls_aes_context, mbedtls_aes_init, mbedtls_aes_free>;

}  // namespace

std::vector<uint8_t> Aes128CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                      std::span<const uint8_t> cipher) {
    if (key.size() != kBlock || iv.size() != kBlock) {
        throw ArgumentError("Aes128CbcDecrypt: the key and the IV must be 16 bytes (got " +
                            std::to_string(key.size()) + " and " + std::to_string(iv.size()) + ")");
    }
    if (cipher.size() % kBlock != 0) {
        throw CryptographicError("Aes128CbcDecrypt: " + std::to_string(cipher.size()) +
                                 " bytes are not a whole number of blocks");
    }
    std::vector<uint8_t> out(cipher.size());
    // An empty input still needs a valid key and IV, but skips the library calls.
    if (cipher.empty()) {
        return out;
    }
    AesContext aes;
    std::array<uint8_t, kBlock> chain{};
    // mbed TLS overwrites the IV it is given with the last cipher block, so it works on a copy and
    // the caller's IV stays unchanged.
    std::memcpy(chain.data(), iv.data(), kBlock);
    // The key length is in bits. If key setup fails, the second call is not made.
    if (mbedtls_aes_setkey_dec(&aes.context, key.data(), 128) != 0 ||
        mbedtls_aes_crypt_cbc(&aes.context, MBEDTLS_AES_DECRYPT, cipher.size(), chain.data(), cipher.data(),
                              out.data()) != 0) {
        throw CryptographicError("Aes128CbcDecrypt: the cipher failed");
    }
    return out;
}

}  // namespace engine
