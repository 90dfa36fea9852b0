// The cipher text format: IV first, then DES-CBC blocks, all in Base64.
#include "game/data/StringCipher.h"

#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/Console.h"
#include "engine/base/DesCbc.h"
#include "engine/base/Exception.h"
#include "engine/base/Pbkdf2HmacSha1.h"
#include "engine/base/SecureRandom.h"
#include "engine/base/Text.h"
#include "game/data/Md4Hasher.h"

namespace game {

namespace {

// Encryption draws a fresh random IV, uses it both as the PBKDF2 salt and as the CBC start vector,
// and puts it in front of the encrypted blocks. Decryption cuts the IV off the same place and
// derives the same key from it, so the password is all a reader has to supply. The sizes and the
// iteration count are thereby part of the stored format: changing one makes existing texts
// unreadable. SaltedHash stands apart and shares only the byte view helper.
constexpr size_t kIvSize = 8;
constexpr size_t kBlockSize = 8;
constexpr int kIterations = 1000;
constexpr std::string_view kSaltedHashSalt = "sb.StringCipher.SaltedHash";

// The span only views the characters, so the text must outlive it.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::vector<uint8_t> DeriveKey(std::string_view password, std::span<const uint8_t> iv) {
    // The block size doubles as the key length, since a DES key also takes 8 bytes.
    return engine::Pbkdf2HmacSha1(Bytes(password), iv, kIterations, kBlockSize);
}

}  // namespace

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view password) const {
    if (password.empty()) {
        throw engine::ArgumentNullError("StringCipher::Encrypt: password is missing");
    }
    const std::vector<uint8_t> iv = engine::SecureRandom::Bytes(kIvSize);
    const std::vector<uint8_t> key = DeriveKey(password, iv);
    const std::vector<uint8_t> encrypted = engine::DesCbc::Encrypt(key, iv, Bytes(plainText));
    std::vector<uint8_t> output;
    output.reserve(iv.size() + encrypted.size());
    output.insert(output.end(), iv.begin(), iv.end());
    output.insert(output.end(), encrypted.begin(), encrypted.end());
    return engine::Base64::Encode(output);
}

bool StringCipher::Decrypt(std::string_view cipherText, std::string_view password,
                           std::string& plainText) const {
    plainText.clear();
    if (cipherText.empty() || password.empty()) {
        return false;
    }
    try {
        const std::vector<uint8_t> bytes = engine::Base64::Decode(cipherText);
        // Padding adds at least one byte, so even an empty text fills a block and 16 bytes is the
        // shortest valid input. A length of 20 fails, because the 12 bytes after the IV leave a
        // remainder of 4.
        if (bytes.size() < kIvSize + kBlockSize || (bytes.size() - kIvSize) % kBlockSize != 0) {
            throw engine::CryptographicError("the cipher text holds " + std::to_string(bytes.size()) +
                                             " bytes, not an IV and whole blocks");
        }
        const std::span<const uint8_t> all(bytes);
        const std::span<const uint8_t> iv = all.first(kIvSize);
        const std::vector<uint8_t> key = DeriveKey(password, iv);
        const std::vector<uint8_t> decrypted = engine::DesCbc::Decrypt(key, iv, all.subspan(kIvSize));
        plainText = engine::DecodeText(std::span<const uint8_t>(decrypted));
        return true;
    } catch (const std::exception& e) {
        engine::Console::WriteLine(std::string("StringCipher::Decrypt: ") + engine::ExceptionTypeName(e) +
                                   ": " + e.what());
        plainText.clear();
        return false;
    }
}

uint32_t StringCipher::SaltedHash(std::string_view a, std::string_view b) {
    std::string text(kSaltedHashSalt);
    text.append(a);
    text.append(b);
    Md4Hasher hasher;
    const Md4Hasher::Digest digest = hasher.ComputeHash(Bytes(text));
    // Joining the bytes by shifts gives the same number on any machine: 01 02 03 04 becomes
    // 0x04030201. The casts come first so that a high last byte is not shifted into the sign bit
    // of an int.
    return static_cast<uint32_t>(digest[0]) | static_cast<uint32_t>(digest[1]) << 8 |
           static_cast<uint32_t>(digest[2]) << 16 | static_cast<uint32_t>(digest[3]) << 24;
}

}  // namespace game
