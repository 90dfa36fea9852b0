// DES-CBC over mbed TLS's block function; padding is added and checked here.
#include "engine/base/DesCbc.h"

#include <mbedtls/des.h>
#include <mbedtls/platform_util.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/base/Exception.h"
#include "engine/base/MbedTlsContext.h"

namespace engine {
namespace {

// Encrypts and decrypts whole buffers with DES-CBC, handling the padding around the library call.
// Both directions check sizes first, copy the input into the result vector, set up the key for
// their direction and let `Run` transform that vector in place. `Decrypt` then verifies the
// padding before cutting it off.
constexpr size_t kBlock = 8;

// Freeing wipes the key schedule.
using DesContext = MbedTlsContext<mbedtls_des_context, mbedtls_des_init, mbedtls_des_free>;

// Must come before any use of the key or IV: the library and `Run` read 8 bytes through bare
// pointers.
void CheckSizes(const char* what, std::span<const uint8_t> key, std::span<const uint8_t> iv) {
    if (key.size() != kBlock || iv.size() != kBlock) {
        throw ArgumentError(std::string("DesCbc::") + what + ": the key and the IV must be 8 bytes (got " +
                            std::to_string(key.size()) + " and " + std::to_string(iv.size()) + ")");
    }
}

void Run(DesContext& des, int direction, std::span<const uint8_t> iv, uint8_t* data, size_t size) {
    // The library updates the IV it is given as it chains blocks, so it gets a copy.
    std::array<uint8_t, kBlock> chain{};
    std::memcpy(chain.data(), iv.data(), kBlock);
    if (mbedtls_des_crypt_cbc(&des.context, direction, size, chain.data(), data, data) != 0) {
        throw CryptographicError("DesCbc: the cipher failed");
    }
}

}  // namespace

std::vector<uint8_t> DesCbc::Encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                     std::span<const uint8_t> plain) {
    CheckSizes("Encrypt", key, iv);
    // Ranges from 1 to 8, never 0: 13 bytes get 3 more, 16 get 8.
    const size_t pad = kBlock - plain.size() % kBlock;
    // Filling everything with the pad value leaves the padding in place once the plain bytes
    // overwrite the front.
    std::vector<uint8_t> out(plain.size() + pad, static_cast<uint8_t>(pad));
    if (!plain.empty()) {
        std::memcpy(out.data(), plain.data(), plain.size());
    }
    DesContext des;
    if (mbedtls_des_setkey_enc(&des.context, key.data()) != 0) {
        throw CryptographicError("DesCbc::Encrypt: the key was refused");
    }
    Run(des, MBEDTLS_DES_ENCRYPT, iv, out.data(), out.size());
    return out;
}

std::vector<uint8_t> DesCbc::Decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                     std::span<const uint8_t> cipher) {
    CheckSizes("Decrypt", key, iv);
    // Also guarantees the 8 bytes that `back` and the padding loop read.
    if (cipher.empty() || cipher.size() % kBlock != 0) {
        throw CryptographicError("DesCbc::Decrypt: " + std::to_string(cipher.size()) +
                                 " bytes are not a whole number of blocks");
    }
    std::vector<uint8_t> out(cipher.begin(), cipher.end());
    DesContext des;
    if (mbedtls_des_setkey_dec(&des.context, key.data()) != 0) {
        throw CryptographicError("DesCbc::Decrypt: the key was refused");
    }
    Run(des, MBEDTLS_DES_DECRYPT, iv, out.data(), out.size());
    // Checked without early exit, so the time taken does not tell where the padding went wrong.
    const uint8_t pad = out.back();
    unsigned bad = (pad == 0 || pad > kBlock) ? 1u : 0u;
    for (size_t i = 0; i < kBlock; ++i) {
        // The mask selects the last `pad` bytes while the loop still visits all 8. With `pad` 3,
        // the last three bytes must equal 3 and the rest are ignored.
        const unsigned inPadding = i < pad ? 0xFFu : 0u;
        bad |= inPadding & static_cast<unsigned>(out[out.size() - 1 - i] ^ pad);
    }
    if (bad != 0) {
        // The vector would release its memory without clearing the decrypted bytes.
        mbedtls_platform_zeroize(out.data(), out.size());
        throw CryptographicError("DesCbc::Decrypt: the padding is invalid");
    }
    out.resize(out.size() - pad);
    return out;
}

}  // namespace engine
