// Hashed keys and encrypted values over the engine's preference store.
#include "game/data/SecurePrefs.h"

#include "engine/system/PlayerPrefs.h"
#include "game/core/CommonUtils.h"
#include "game/data/StringCipher.h"

namespace game {

// Turns each name into a digest and each value into a cipher text before the engine's preference
// store sees them. Writing, reading and the presence test reach the same entry because they all
// derive the key through this method. The password takes no part in the key, so storing a name
// under a second password replaces the first entry.
std::string SecurePrefs::StoredKey(std::string_view key) {
    return CommonUtils::Md5Hex(key);
}

void SecurePrefs::SetString(std::string_view key, std::string_view value, std::string_view password) {
    const std::string storedKey = StoredKey(key);
    // Encryption runs before the store is touched, so an empty password raises while the older
    // value is still in place.
    const std::string cipherText = StringCipher().Encrypt(value, password);
    engine::PlayerPrefs::SetString(storedKey, cipherText);
}

std::string SecurePrefs::GetString(std::string_view key, std::string_view password) {
    const std::string storedKey = StoredKey(key);
    if (!engine::PlayerPrefs::HasKey(storedKey)) {
        return {};
    }
    std::string plainText;
    // The returned flag can be dropped because a failed decryption leaves plainText empty.
    StringCipher().Decrypt(engine::PlayerPrefs::GetString(storedKey), password, plainText);
    return plainText;
}

std::string SecurePrefs::GetString(std::string_view key, std::string_view defaultValue,
                                   std::string_view password) {
    if (HasKey(key)) {
        return GetString(key, password);
    }
    return std::string(defaultValue);
}

bool SecurePrefs::HasKey(std::string_view key) {
    return engine::PlayerPrefs::HasKey(StoredKey(key));
}

}  // namespace game
