// RemoteParamSet: the answer's JSON, the set's Base64 and cipher, and the set's own JSON.
#include "game/analytics/RemoteParamSet.h"

#include <mbedtls/aes.h>

#include <algorithm>
#include <string_view>

#include "engine/base/MbedTlsContext.h"
#include "game/analytics/Base64Codec.h"
#include "game/analytics/JsonValue.h"
#include "game/analytics/LogFacility.h"

namespace game {
namespace {

// Turns a service answer into a parameter set. Decode parses the outer JSON and passes its "data"
// text to DecodeSet, which undoes the Base64 and the cipher, parses the inner JSON object and
// appends its members as pairs. When any of those steps fails, DecodeSet returns false and the
// result keeps its initial kind, Unreadable.
constexpr size_t kCipherBlock = 16;

using AesContext = engine::MbedTlsContext<mbedtls_aes_context, mbedtls_aes_init, mbedtls_aes_free>;

// The parameters of a decrypted set, in their order; false when the answer cannot be decoded.
bool DecodeSet(const std::string& data, const std::string& keyText, const std::string& iv,
               std::vector<std::pair<std::string, std::string>>& parameters) {
    std::vector<uint8_t> cipher;
    if (Base64Decode(cipher, data) < 0) {
        LogError("AES cbc decryption error, code=%x",
                 static_cast<unsigned>(MBEDTLS_ERR_AES_INVALID_INPUT_LENGTH));
        return false;
    }
    AesContext aes;
    // A longer key is accepted and its first 16 bytes are used, but the vector must be exactly 16
    // bytes because it is copied whole into the fixed chain array.
    if (keyText.size() < kCipherBlock || iv.size() != kCipherBlock) {
        LogError("AES key to decryption error, code=%x",
                 static_cast<unsigned>(MBEDTLS_ERR_AES_INVALID_KEY_LENGTH));
        return false;
    }
    const int keyResult =
        mbedtls_aes_setkey_dec(&aes.context, reinterpret_cast<const unsigned char*>(keyText.data()), 128);
    if (keyResult != 0) {
        LogError("AES key to decryption error, code=%x", static_cast<unsigned>(keyResult));
        return false;
    }
    // CBC decryption overwrites its vector as it goes, so it works on a copy.
    unsigned char chain[kCipherBlock];
    std::copy(iv.begin(), iv.end(), chain);
    // The extra zero byte ends the text when the plaintext has none: 32 cipher bytes give a
    // 33-byte buffer, and the view below stops at the first zero.
    std::vector<unsigned char> plain(cipher.size() + 1, 0);
    const int cbcResult = cipher.empty()
                              ? 0
                              : mbedtls_aes_crypt_cbc(&aes.context, MBEDTLS_AES_DECRYPT, cipher.size(), chain,
                                                      cipher.data(), plain.data());
    if (cbcResult != 0) {
        LogError("AES cbc decryption error, code=%x", static_cast<unsigned>(cbcResult));
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(plain.data()));
    JsonValue set;
    if (!JsonValue::TryParse(text, set) || !set.IsObject()) {
        LogWarn("RemoteParamSet::Decode: the parameter set is not a JSON object");
        return false;
    }
    for (JsonValue::MemberIterator member = set.FirstMember(); !member.AtEnd(); set.NextMember(member)) {
        parameters.emplace_back(member.Key(), member.Value().GetString());
    }
    return true;
}

}  // namespace

RemoteParamSet RemoteParamSet::Decode(const std::string& body, const std::string& keyText,
                                      const std::string& iv) {
    RemoteParamSet set;
    JsonValue answer;
    if (!JsonValue::TryParse(body, answer) || !answer.IsObject()) {
        return set;
    }
    if (answer.MemberCount() == 0) {
        set.kind = Kind::Empty;
        return set;
    }
    if (DecodeSet(answer.GetMember("data").GetString(), keyText, iv, set.parameters)) {
        set.kind = Kind::Parameters;
        // Set only after a successful decode, so an unreadable set never carries a hash.
        set.hash = answer.GetMember("dHash").GetString();
    } else {
        // Keeps the rule that an unreadable set holds no parameters, whatever step of DecodeSet
        // failed.
        set.parameters.clear();
    }
    return set;
}

}  // namespace game
